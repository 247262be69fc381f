#!/usr/bin/env bash
# Installs what is missing, builds Lullwick and opens its window. Without a display it
# stops after the install (which brings Xvfb) and says how to run it under Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh run
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "No display found; to run Lullwick without one, use: xvfb-run -a scripts/run.sh" >&2
  exit 1
fi
cmake --preset app >/dev/null
cmake --build --preset app --parallel "$(nproc)"
exec build/app/src/ui/lullwick
