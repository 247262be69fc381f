#!/usr/bin/env bash
# Installs what is missing, builds Lullwick and opens its window.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh run
cmake --preset default -DLULLWICK_BUILD_TESTS=OFF -DLULLWICK_BUILD_BENCH=OFF >/dev/null
cmake --build --preset default --parallel "$(nproc)" --target lullwick

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "No display found; to run Lullwick without one, use: xvfb-run -a scripts/run.sh" >&2
  exit 1
fi
exec build/default/src/ui/lullwick
