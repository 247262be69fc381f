#!/usr/bin/env bash
# Builds the Debian package from the build tree with CPack and checks its control file
# and contents: the package name, the libraries dpkg-shlibdeps found, the QML modules
# the window imports, every dependency a real package, and exactly the installed files.
# Usage: check-deb.sh SOURCE_DIR BUILD_DIR WORK_DIR QT_QML_DIR MAINTAINER
set -euo pipefail
source_dir=$1 build_dir=$2 work=$3 qml_dir=$4 maintainer=$5
rm -rf "$work"
mkdir -p "$work"
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack --config "$build_dir/CPackConfig.cmake" -G DEB -B "$work" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log" >&2; fail "cpack -G DEB failed"; }
debs=("$work"/lullwick_*.deb)
((${#debs[@]} == 1)) && [[ -f ${debs[0]} ]] || fail "cpack made no single lullwick_*.deb in $work"
deb=${debs[0]}

[[ $(dpkg-deb -f "$deb" Package) == lullwick ]] || fail "the package is not named lullwick"
[[ $(dpkg-deb -f "$deb" Maintainer) == "$maintainer" ]] ||
  fail "Maintainer is '$(dpkg-deb -f "$deb" Maintainer)', not the configured '$maintainer'"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
# The names alone, one a line, without versions.
names=$(tr ',' '\n' <<<"$depends" | sed 's/(.*)//; s/^ *//; s/ *$//' | LC_ALL=C sort -u)
[[ -n $names ]] || fail "the package has no Depends"

needed=(
  # Found by dpkg-shlibdeps from what the programs link.
  libc6 libstdc++6 libicu72 libqt6core6 libqt6gui6 libqt6qml6 libqt6quick6 libqt6quickcontrols2-6
  # Loaded at run time: the modules that the imported ones pull in and the SVG plugin
  # (the icon and the window's own symbols are SVG files).
  qml6-module-qtqml qml6-module-qtqml-models qml6-module-qtqml-workerscript qml6-module-qtquick-templates
  libqt6svg6
)
# And the package of every module the window's QML imports (the macOS menu bar's
# Qt.labs.platform aside, as it is never loaded elsewhere).
for file in "$source_dir"/src/ui/*.qml; do
  [[ $(basename "$file") == MacMenu.qml ]] && continue
  sed -n 's/^import \([A-Za-z.]*\).*/\1/p' "$file"
done | LC_ALL=C sort -u >"$work/imports.txt"
while read -r module; do
  [[ $module == Lullwick ]] && continue
  qmldir=$qml_dir/${module//.//}/qmldir
  owner=$(dpkg-query -S "$qmldir" 2>/dev/null | cut -d: -f1) || fail "no Debian package holds $qmldir (import $module)"
  needed+=("$owner")
done <"$work/imports.txt"

missing=()
for package in "${needed[@]}"; do
  grep -qxF -- "$package" <<<"$names" || missing+=("$package")
done
((${#missing[@]} == 0)) || fail "Depends lacks: ${missing[*]}"
while read -r package; do
  [[ $package != *-dev ]] || fail "Depends names a development package: $package"
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
    fail "Depends names $package, which is not an installed Debian package here"
done <<<"$names"

dpkg-deb -c "$deb" | awk '$1 ~ /^-/ { print $NF }' | sed 's|^\./usr/||' | LC_ALL=C sort >"$work/contents.txt"
LC_ALL=C sort "$source_dir/tests/packaging/installed-files.txt" >"$work/expected.txt"
diff -u "$work/expected.txt" "$work/contents.txt" || fail "the package's files differ from the expected list (- expected, + packaged)"
echo "package $(basename "$deb") as expected"
