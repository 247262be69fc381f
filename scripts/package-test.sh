#!/usr/bin/env bash
# Builds the Debian package, installs it with apt-get as a user would, checks that the
# installed programs work (lullwick-report --help; the window under Xvfb, with a
# screenshot when ImageMagick is there), then removes it and checks nothing is left.
# Needs root, since it installs system-wide; not part of scripts/test.sh.
# Usage: scripts/package-test.sh
set -euo pipefail
self=$(realpath "$0")
cd "$(dirname "$self")/.."
out=$PWD/build/package

# Run by this script under Xvfb: start the installed window, check it is still running
# after a few seconds and has mapped a window, take a screenshot, stop it.
if [[ ${1:-} == --inside-xvfb ]]; then
  /usr/bin/lullwick >"$out/window.log" 2>&1 &
  pid=$!
  sleep 5
  if ! kill -0 "$pid" 2>/dev/null; then
    wait "$pid" && status=0 || status=$?
    echo "FAIL: the installed lullwick ended within 5 seconds (exit status $status):" >&2
    cat "$out/window.log" >&2
    exit 1
  fi
  result=0
  if command -v xwininfo >/dev/null; then
    if xwininfo -root -tree | grep -q '"Lullwick"'; then
      echo "the installed lullwick is running and shows its window"
    else
      echo "FAIL: the installed lullwick runs but shows no window named Lullwick" >&2
      result=1
    fi
  else
    echo "the installed lullwick is running"
  fi
  if command -v import >/dev/null; then
    import -window root "$out/window.png" && echo "screenshot: $out/window.png"
  fi
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  exit "$result"
fi

if [[ $(id -u) -ne 0 ]]; then
  echo "This installs and removes a package system-wide; run it as root." >&2
  exit 1
fi
fail() { echo "FAIL: $*" >&2; exit 1; }
installed() { dpkg-query -W -f='${Status}' lullwick 2>/dev/null | grep -q "install ok installed"; }
if installed; then
  fail "a lullwick package is installed already; remove it first (apt-get remove lullwick)"
fi

scripts/deps.sh package
rm -f "$out"/lullwick_*.deb "$out"/window.png "$out"/window.log
cmake --workflow --preset deb
debs=("$out"/lullwick_*.deb)
[[ -f ${debs[0]} ]] || fail "no package was built in $out"
deb=${debs[0]}
echo "built $deb"
echo "Depends: $(dpkg-deb -f "$deb" Depends)"
dpkg-deb -c "$deb" | awk '$1 ~ /^-/ { print substr($NF, 2) }' >"$out/files.txt"

export DEBIAN_FRONTEND=noninteractive
apt_get() { apt-get -o DPkg::Lock::Timeout=300 "$@"; }
# What the install brings along (dependencies, recommends), to take off again afterwards.
pulled=$(apt_get install --simulate -q "$deb" | awk '$1 == "Inst" && $2 != "lullwick" { print $2 }' | LC_ALL=C sort)
# From here on the package is on the system: take it off again however this ends.
trap 'installed && apt_get remove -y -q lullwick >/dev/null' EXIT
apt_get install -y -q "$deb"
installed || fail "apt-get did not install lullwick"

[[ $(command -v lullwick-report) == /usr/bin/lullwick-report ]] || fail "lullwick-report is not on the PATH from /usr/bin"
/usr/bin/lullwick-report --help | grep -q '^Usage: lullwick-report' || fail "the installed lullwick-report --help failed"
echo "the installed lullwick-report --help works"
[[ $(man -w lullwick-report) == /usr/share/man/man1/lullwick-report.1* ]] || fail "man does not find lullwick-report(1)"
desktop-file-validate /usr/share/applications/app.lullwick.Lullwick.desktop
appstreamcli validate --no-net /usr/share/metainfo/app.lullwick.Lullwick.metainfo.xml >/dev/null ||
  fail "the installed AppStream metadata is not valid"

xvfb-run -a -s "-screen 0 1280x800x24" "$self" --inside-xvfb

apt_get remove -y -q lullwick
trap - EXIT
! installed || fail "lullwick is still installed after apt-get remove"
left=()
while read -r file; do
  [[ ! -e $file ]] || left+=("$file")
done <"$out/files.txt"
((${#left[@]} == 0)) || fail "apt-get remove left: ${left[*]}"
echo "removed; none of its $(wc -l <"$out/files.txt") files is left"

# Take off what the install brought along, unless something else has come to need it.
if [[ -n $pulled ]]; then
  would=$(apt_get remove --simulate -q $pulled | awk '$1 == "Remv" { print $2 }' | LC_ALL=C sort)
  if [[ $would == "$pulled" ]]; then
    apt_get remove -y -q $pulled >/dev/null
    echo "also removed what the install brought along:" $pulled
  else
    echo "left installed what the install brought along, as other packages need it now:" $pulled
  fi
fi
echo "package test passed"
