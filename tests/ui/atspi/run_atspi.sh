#!/usr/bin/env bash
# Runs check_atspi.py against the real window under Xvfb, on a session bus of its own with
# the at-spi bus launcher. Usage: run_atspi.sh WINDOW_PROGRAM
# Exits 77 (skipped) when Xvfb, at-spi2-core or python3-pyatspi is missing.
set -euo pipefail
window=$1
here=$(cd "$(dirname "$0")" && pwd)
for tool in xvfb-run dbus-run-session /usr/libexec/at-spi-bus-launcher; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || { echo "SKIP: python3-pyatspi is not installed"; exit 77; }
if [[ ${LULLWICK_ATSPI_INNER:-} != 1 ]]; then
  export LULLWICK_ATSPI_INNER=1
  exec xvfb-run -a dbus-run-session -- "$0" "$@"
fi
/usr/libexec/at-spi-bus-launcher --launch-immediately &
launcher=$!
trap 'kill $launcher ${app:-} 2>/dev/null || true; rm -rf "${work:-}"' EXIT
address=""
for _ in $(seq 50); do
  address=$(busctl --user call org.a11y.Bus /org/a11y/bus org.a11y.Bus GetAddress 2>/dev/null | sed -n 's/^s "\(.*\)"$/\1/p') || true
  [[ -n $address ]] && break
  sleep 0.1
done
[[ -n $address ]] || { echo "FAIL: the accessibility bus did not start"; exit 1; }
# The window finds the accessibility bus through the session bus, as on a desktop.
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb
work=$(mktemp -d)
# The window's scratch files go here too, and with it when the test ends.
export XDG_RUNTIME_DIR=$work TMPDIR=$work
"$window" >"$work/window.log" 2>&1 &
app=$!
status=0
/usr/bin/python3 "$here/check_atspi.py" || status=$?
if ((status != 0)); then cat "$work/window.log"; fi
exit $status
