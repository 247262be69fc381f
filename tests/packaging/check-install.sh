#!/usr/bin/env bash
# Installs the build into a fresh prefix, as the README says, and checks what landed:
# exactly the expected files, programs that run from there, a desktop entry whose
# program and icon are in the same prefix, metadata that names them, and that the
# launch command's build (the "app" build preset) builds every installed program.
# Usage: check-install.sh SOURCE_DIR BUILD_DIR WORK_DIR
set -euo pipefail
source_dir=$1 build_dir=$2 work=$3
prefix=$work/prefix
rm -rf "$work"
mkdir -p "$work"
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build_dir" --prefix "$prefix" >"$work/install.log" || { cat "$work/install.log" >&2; fail "cmake --install failed"; }

(cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort) >"$work/landed.txt"
LC_ALL=C sort "$source_dir/tests/packaging/installed-files.txt" >"$work/expected.txt"
diff -u "$work/expected.txt" "$work/landed.txt" || fail "the installed files differ from the expected list (- expected, + installed)"

for program in "$prefix"/bin/*; do
  [[ -x $program ]] || fail "$program is not executable"
done
"$prefix/bin/lullwick-report" --help >"$work/help.txt" || fail "the installed lullwick-report --help failed"
grep -q '^Usage: lullwick-report' "$work/help.txt" || fail "the installed lullwick-report --help printed no usage"

desktop=$prefix/share/applications/app.lullwick.Lullwick.desktop
exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
icon_name=$(sed -n 's/^Icon=//p' "$desktop")
[[ -x $prefix/bin/$exec_name ]] || fail "the desktop entry starts '$exec_name', which is not installed in bin/"
[[ -f $prefix/share/icons/hicolor/scalable/apps/$icon_name.svg ]] || fail "the desktop entry's icon '$icon_name' is not installed in the icon theme"

metainfo=$prefix/share/metainfo/app.lullwick.Lullwick.metainfo.xml
provided=$(sed -n 's|.*<binary>\(.*\)</binary>.*|\1|p' "$metainfo" | LC_ALL=C sort | paste -sd ' ')
installed=$(ls "$prefix/bin" | LC_ALL=C sort | paste -sd ' ')
[[ $provided == "$installed" ]] || fail "the metadata provides '$provided' but bin/ holds '$installed'"
# The tree as a whole: the metadata's launchable desktop entry must be in it.
appstreamcli validate-tree --no-net "$prefix" >"$work/validate-tree.txt" 2>&1 || { cat "$work/validate-tree.txt" >&2; fail "appstreamcli validate-tree failed"; }

built=$(python3 -c '
import json, sys
presets = json.load(open(sys.argv[1]))
print(" ".join(sorted(next(p for p in presets["buildPresets"] if p["name"] == "app").get("targets", []))))
' "$source_dir/CMakePresets.json")
# No targets means the preset builds everything.
[[ -z $built || $built == "$installed" ]] || fail "the app build preset builds '$built' but the install needs '$installed'"
echo "installed as expected: $installed"
