#!/usr/bin/env bash
# Installs what is missing, configures, builds and runs every test through CTest.
# Usage: scripts/test.sh [preset]   (default: "default"; "asan" for the sanitizer build)
# LULLWICK_WERROR=ON in the environment (CI sets it) makes compiler warnings errors;
# left unset, the build folder keeps what it was configured with.
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-default}"

scripts/deps.sh build
configure=(cmake --preset "$preset")
if [[ -n ${LULLWICK_WERROR:-} ]]; then
  configure+=("-DLULLWICK_WERROR=$LULLWICK_WERROR")
fi
"${configure[@]}"
cmake --build --preset "$preset" --parallel "$(nproc)"
export QT_QPA_PLATFORM=offscreen
ctest --preset "$preset"
