#!/usr/bin/env bash
# Builds the Debian package from the build tree with CPack and checks its control file
# and contents: the package name and maintainer; Depends exactly what the package's own
# programs need (the libraries dpkg-shlibdeps finds in them, the QML modules and the Qt
# plugins the packaged window loads), each missing one named with what needs it; exactly
# the installed files; and that building it leaves the install record alone.
# Usage: check-deb.sh SOURCE_DIR BUILD_DIR WORK_DIR QT_QML_DIR MAINTAINER
set -euo pipefail
source_dir=$1 build_dir=$2 work=$3 qml_dir=$4 maintainer=$5
rm -rf "$work"
mkdir -p "$work"
fail() { echo "FAIL: $*" >&2; exit 1; }

# CPack installs into a staging folder of its own: the record of what an install put on
# this system (cmake/InstallManifest.cmake) must stay as it was, or absent.
record=$build_dir/lullwick-installed.txt
record_before=$(cat "$record" 2>/dev/null || echo absent)
cpack --config "$build_dir/CPackConfig.cmake" -G DEB -B "$work" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log" >&2; fail "cpack -G DEB failed"; }
[[ $(cat "$record" 2>/dev/null || echo absent) == "$record_before" ]] ||
  fail "building the package changed $record, the record of what an install put on this system"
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
while read -r package; do
  [[ $package != *-dev ]] || fail "Depends names a development package: $package"
done <<<"$names"

# What the package's own programs need, each package with why, as "package<TAB>why":
root=$work/root
dpkg-deb -x "$deb" "$root"
needs=$work/needs.txt
: >"$needs"
# - the libraries each program links, as dpkg-shlibdeps finds them (it wants a
#   debian/control where it runs);
mkdir -p "$work/shlibdeps/debian"
: >"$work/shlibdeps/debian/control"
for program in "$root"/usr/bin/*; do
  relative=${program#"$root"/}
  line=$(cd "$work/shlibdeps" && dpkg-shlibdeps -O "$program" 2>"$work/shlibdeps.log") ||
    { cat "$work/shlibdeps.log" >&2; fail "dpkg-shlibdeps failed on $relative"; }
  tr ',' '\n' <<<"${line#shlibs:Depends=}" | sed 's/(.*)//; s/^ *//; s/ *$//' | sed '/^$/d' |
    while read -r package; do printf '%s\t%s links it (dpkg-shlibdeps)\n' "$package" "$relative"; done >>"$needs"
done
# - what the window loads by name: the QML modules it imports (their qmldir files) and
#   the Qt and QML plugins, read from the packaged window itself, run under Xvfb with
#   the Open dialog opened (its QML is loaded only then).
command -v xvfb-run >/dev/null || fail "xvfb-run is not installed (Debian package xvfb): the window cannot be run"
xvfb-run -a -s "-screen 0 1280x800x24" python3 "$source_dir/tests/packaging/window-loads.py" "$root/usr/bin/lullwick" "$work" ||
  fail "the packaged window could not be run (its output: $work/trace.txt)"
owner() { dpkg-query -S "$1" 2>/dev/null | sed -n '1s/: .*//p' | sed 's/:[a-z0-9]*$//'; }
{
  grep -o "${qml_dir}/[^\" ]*/qmldir" "$work/trace.txt" | LC_ALL=C sort -u | while read -r qmldir; do
    module=${qmldir#"$qml_dir"/}
    module=${module%/qmldir}
    printf '%s\t%s\n' "$qmldir" "usr/bin/lullwick imports ${module//\//.} ($qmldir)"
  done
  # The desktop picks a platform theme and an input method; the package needs neither.
  grep -E '/qt6/(plugins|qml)/.*\.so$' "$work/maps.txt" | grep -vE '/plugins/(platformthemes|platforminputcontexts)/' |
    while read -r plugin; do printf '%s\t%s\n' "$plugin" "usr/bin/lullwick loads $plugin"; done
} | while IFS=$'\t' read -r file why; do
  package=$(owner "$file")
  [[ -n $package ]] || fail "no Debian package holds $file, which the window loads"
  printf '%s\t%s\n' "$package" "$why"
done >>"$needs"
grep -q 'imports QtQuick.Dialogs ' "$needs" || fail "the window's import trace names no QtQuick.Dialogs: it did not run as expected (see $work/trace.txt)"

# Exactly these: each needed package in Depends, and nothing else there.
problems=()
while read -r package; do
  grep -qxF -- "$package" <<<"$names" || problems+=("Depends lacks $package: $(awk -F'\t' -v p="$package" '$1 == p { print $2; exit }' "$needs")")
done < <(cut -f1 "$needs" | LC_ALL=C sort -u)
while read -r package; do
  cut -f1 "$needs" | grep -qxF -- "$package" || problems+=("Depends names $package, which neither program links or loads")
done <<<"$names"
if ((${#problems[@]} > 0)); then
  printf '%s\n' "${problems[@]}" >&2
  fail "the package's Depends are not what its programs need (all the needs: $needs)"
fi

dpkg-deb -c "$deb" | awk '$1 ~ /^-/ { print $NF }' | sed 's|^\./usr/||' | LC_ALL=C sort >"$work/contents.txt"
LC_ALL=C sort "$source_dir/tests/packaging/installed-files.txt" >"$work/expected.txt"
diff -u "$work/expected.txt" "$work/contents.txt" || fail "the package's files differ from the expected list (- expected, + packaged)"
echo "package $(basename "$deb") as expected"
