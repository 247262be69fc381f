#!/usr/bin/env bash
# Validates the AppStream metadata as software centres read it, once as built and once
# written with a screenshot address, whose pictures must be the README's own.
# Usage: check-metainfo.sh SOURCE_DIR BUILT_METAINFO WORK_DIR VERSION
set -euo pipefail
source_dir=$1 built=$2 work=$3 version=$4
rm -rf "$work"
mkdir -p "$work"
fail() { echo "FAIL: $*" >&2; exit 1; }

validate() {
  appstreamcli validate --no-net --strict "$1" >"$work/validate.txt" 2>&1 || { cat "$work/validate.txt" >&2; fail "$1 is not valid AppStream metadata"; }
}

validate "$built"
grep -q "<release version=\"$version\"" "$built" || fail "the newest release in $built is not $version"

base=https://lullwick.invalid/screenshots
with_shots=$work/app.lullwick.Lullwick.metainfo.xml
cmake -DTEMPLATE="$source_dir/data/app.lullwick.Lullwick.metainfo.xml.in" -DOUTPUT="$with_shots" \
  -DVERSION="$version" -DDATE=2000-01-01 -DSCREENSHOT_BASE_URL="$base/" -P "$source_dir/cmake/Metainfo.cmake"
validate "$with_shots"
listed=$(sed -n "s|.*<image type=\"source\">$base/\(.*\)</image>.*|\1|p" "$with_shots" | LC_ALL=C sort | paste -sd ' ')
pictures=$(cd "$source_dir/docs/screenshots" && ls -- *.png | LC_ALL=C sort | paste -sd ' ')
[[ $listed == "$pictures" ]] || fail "the screenshots listed ('$listed') are not the README's pictures ('$pictures')"
[[ $(grep -c 'type="default"' "$with_shots") == 1 ]] || fail "not exactly one default screenshot"
echo "valid, with and without screenshots"
