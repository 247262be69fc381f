#!/usr/bin/env bash
# Installs the build into a fresh prefix, as the README says (--strip), and checks what
# landed: exactly the expected files, stripped programs that run from there, a desktop
# entry whose program and icon are in the same prefix, metadata that names them, and that
# the launch command's build (the "app" build preset) builds every installed program.
# Then the uninstall: it takes off what the install put there and the folders it made,
# and leaves a folder that was there before, a file changed since and a file a Debian
# package owns, each named with its reason.
# Usage: check-install.sh SOURCE_DIR BUILD_DIR WORK_DIR
set -euo pipefail
source_dir=$1 build_dir=$2 work=$3
prefix=$work/prefix
manifest=$build_dir/lullwick-installed.txt
rm -rf "$work"
mkdir -p "$work"
fail() { echo "FAIL: $*" >&2; exit 1; }

# A folder of the prefix that was there before the install, as /usr/local/share/man is.
mkdir -p "$prefix/share/man"
rm -f "$manifest"
# Twice, as after a rebuild: the second finds every folder there, yet the record keeps
# the folders the first made.
for strip in "" --strip; do
  cmake --install "$build_dir" --prefix "$prefix" $strip >"$work/install.log" || { cat "$work/install.log" >&2; fail "cmake --install $strip failed"; }
done

(cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort) >"$work/landed.txt"
LC_ALL=C sort "$source_dir/tests/packaging/installed-files.txt" >"$work/expected.txt"
diff -u "$work/expected.txt" "$work/landed.txt" || fail "the installed files differ from the expected list (- expected, + installed)"

for program in "$prefix"/bin/*; do
  [[ -x $program ]] || fail "$program is not executable"
  sections=$(readelf --section-headers --wide "$program")
  ! grep -qE '\.(debug_info|symtab) ' <<<"$sections" || fail "$program is installed with its symbols (not stripped)"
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

# The record lists every installed file with its hash, and the folders the install made:
# not the prefix's own share/ and share/man/, which were there before.
[[ -f $manifest ]] || fail "cmake --install wrote no $manifest"
sed -n 's|^file [0-9a-f]\{64\} '"$prefix"'/||p' "$manifest" | LC_ALL=C sort >"$work/recorded.txt"
diff -u "$work/expected.txt" "$work/recorded.txt" || fail "$manifest does not list the installed files (- installed, + recorded)"
sed -n 's|^folder '"$prefix"'/||p' "$manifest" | LC_ALL=C sort >"$work/folders.txt"
printf '%s\n' bin lib lib/systemd lib/systemd/user share/applications share/doc share/doc/lullwick share/icons share/icons/hicolor \
  share/icons/hicolor/scalable share/icons/hicolor/scalable/apps share/man/man1 share/metainfo |
  LC_ALL=C sort >"$work/expected-folders.txt"
diff -u "$work/expected-folders.txt" "$work/folders.txt" || fail "$manifest names other folders as made by the install (- made, + recorded)"

# The uninstall target runs the script below on the build's record.
if [[ -f $build_dir/build.ninja ]]; then
  ninja -C "$build_dir" -t commands uninstall | grep -qF -- "-DMANIFEST=$manifest -P $source_dir/cmake/Uninstall.cmake" ||
    fail "the uninstall target does not run cmake/Uninstall.cmake on $manifest"
fi
# A file changed since the install, and one a Debian package has taken over (a stand-in
# dpkg-query says so of it): both stay.
changed=$prefix/share/applications/app.lullwick.Lullwick.desktop
owned=$prefix/share/man/man1/lullwick-report.1.gz
echo "# changed by hand" >>"$changed"
mkdir -p "$work/stub"
printf '#!/bin/sh\n[ "$2" = "%s" ] && echo "lullwick: $2" && exit 0\nexit 1\n' "$owned" >"$work/stub/dpkg-query"
chmod +x "$work/stub/dpkg-query"
PATH=$work/stub:$PATH cmake -DMANIFEST="$manifest" -P "$source_dir/cmake/Uninstall.cmake" >"$work/uninstall.log" 2>&1 ||
  { cat "$work/uninstall.log" >&2; fail "the uninstall failed"; }
grep -qF "Left $changed: it has changed since it was installed" "$work/uninstall.log" ||
  { cat "$work/uninstall.log" >&2; fail "the uninstall did not say it left the changed $changed"; }
grep -qF "Left $owned: it belongs to the Debian package lullwick now" "$work/uninstall.log" ||
  { cat "$work/uninstall.log" >&2; fail "the uninstall did not say it left $owned, which a package owns"; }
(cd "$prefix" && find . -mindepth 1 | sed 's|^\./||' | LC_ALL=C sort) >"$work/left.txt"
printf '%s\n' share share/applications share/applications/app.lullwick.Lullwick.desktop share/man share/man/man1 \
  share/man/man1/lullwick-report.1.gz | LC_ALL=C sort >"$work/expected-left.txt"
diff -u "$work/expected-left.txt" "$work/left.txt" || fail "the uninstall left other than the changed and owned files in their folders (- expected, + left)"
[[ ! -e $manifest ]] || fail "the uninstall kept its record $manifest"
echo "uninstalled as expected"
