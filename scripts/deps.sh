#!/usr/bin/env bash
# Installs the Debian 12 packages Lullwick needs.
# Usage: scripts/deps.sh [build|run|package|fuzz]
#   run      what building and running the window needs, with Xvfb for machines without
#            a display (scripts/run.sh)
#   package  that and what building the Debian package and trying it out need
#            (cmake --workflow --preset deb, scripts/package-test.sh)
#   build    everything the tests, the benchmarks and the packaging checks need
#            (scripts/test.sh, the default)
#   fuzz     that and clang's libFuzzer and sanitizer runtimes (scripts/fuzz.sh)
# It says in one line what it installs; apt-get's own output goes to build/apt-get.log.
set -euo pipefail
cd "$(dirname "$0")/.."

# Building and running the window and lullwick-report.
app_packages=(
  cmake g++ ninja-build
  libicu-dev
  qt6-base-dev qt6-declarative-dev qt6-qpa-plugins libgl-dev
  qml6-module-qtquick qml6-module-qtqml qml6-module-qtqml-models qml6-module-qtqml-workerscript
  qml6-module-qtquick-controls qml6-module-qtquick-layouts qml6-module-qtquick-templates
  qml6-module-qtquick-window qml6-module-qtquick-dialogs qml6-module-qt-labs-folderlistmodel
  qml6-module-qt-labs-platform
  qcoro-qt6-dev
  nlohmann-json3-dev
  libsystemd-dev pkg-config  # sd-bus, for the Linux readings
  libqt6svg6 fonts-dejavu-core  # the SVG icons; a font for a bare X server
)
# The tests and benchmarks besides.
# appstream, desktop-file-utils, dpkg-dev and file (dpkg-shlibdeps for CPack), groff-base and
# man-db check the desktop files, the Debian package and the manual page.
test_packages=(
  time python3 openssl mawk python3-jsonschema
  qml6-module-qttest
  qt6-declarative-dev-tools  # qmllint, for the check of the screens' QML
  libgtest-dev libgmock-dev libbenchmark-dev
  # The Linux readings' tests: a private dbus-daemon with python3-dbusmock services,
  # journalctl and systemd-inhibit, and journal files made from export text.
  systemd systemd-journal-remote dbus-daemon python3-dbusmock
  # The real gnome-session, run headless for the GNOME list's tests.
  gnome-session-bin
  # The real notification daemon for the history recorder's notices (under Xvfb).
  dunst
  # The real KDE PowerDevil 5.27 for the KDE list's tests (under Xvfb, with upowerd).
  powerdevil upower
  # The real PackageKit (pkcon) installing a package of the tests' own beside the real
  # logind, with polkitd allowing it; apt-get and dpkg-deb come with every Debian.
  polkitd packagekit packagekit-tools
  # The real unattended-upgrades shutdown helper, for its standing delay lock.
  unattended-upgrades
  # The real xdg-screensaver keeping the screen on for a window (xev's, under Xvfb), with
  # the Perl modules it talks to GNOME and X11 with.
  xdg-utils x11-utils libnet-dbus-perl libx11-protocol-perl
  # The window read over AT-SPI as a screen reader reads it, under Xvfb.
  xvfb xauth at-spi2-core python3-pyatspi
  # The window as Orca speaks it: the real screen reader headless, its speech through
  # speech-dispatcher to a silent device, keys pressed through XTEST under a window manager.
  orca speech-dispatcher espeak-ng speech-dispatcher-espeak-ng openbox xdotool
  appstream desktop-file-utils dpkg-dev file groff-base man-db
  # The check of the macOS sources: clang against GNUstep's Foundation and AppKit
  # headers (on GCC's Objective-C runtime), and python3 for the Info.plist check.
  clang gnustep-make libgnustep-base-dev libgnustep-gui-dev libobjc-12-dev
  # The Mac compile check: clang 16 with LLVM's libc++, which stands in for Xcode's.
  clang-16 libc++-16-dev libc++abi-16-dev
  procps  # ps, which the process-group checks read on Linux as on macOS
  librsvg2-bin  # rsvg-convert, for the check of the Mac app icon step
)
# A window on a machine without a display: xvfb-run and the X authority it writes.
xvfb_packages=(xvfb xauth)
# CPack's Debian package: dpkg-shlibdeps (dpkg-dev) and the file utility it runs on the
# programs; the package test validates the installed desktop entry, metadata and manual
# page.
package_packages=(dpkg-dev file desktop-file-utils appstream man-db)
case "${1:-build}" in
  run) packages=("${app_packages[@]}" "${xvfb_packages[@]}") ;;
  package) packages=("${app_packages[@]}" "${xvfb_packages[@]}" "${package_packages[@]}") ;;
  build) packages=("${app_packages[@]}" "${test_packages[@]}") ;;
  fuzz) packages=("${app_packages[@]}" "${test_packages[@]}" clang libclang-rt-14-dev) ;;
  *)
    echo "Usage: scripts/deps.sh [build|run|package|fuzz]" >&2
    exit 2
    ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

log=build/apt-get.log
mkdir -p build
# apt-get's output is long (thousands of lines on a fresh machine): it goes to the log,
# and what is installed is said here, first.
# unattended-upgrades is here for its shutdown helper only: installing it must not switch
# on automatic upgrades of the machine, which its package would otherwise do.
install() {
  {
    echo "unattended-upgrades unattended-upgrades/enable_auto_updates boolean false" | "$@" debconf-set-selections &&
    "$@" apt-get update -q && "$@" DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"
  } >"$log" 2>&1 || {
    tail -n 20 "$log" >&2
    echo "apt-get failed; its whole output is in $log" >&2
    exit 1
  }
}
if [[ $(id -u) -eq 0 ]]; then
  echo "Installing ${#missing[@]} missing Debian packages (apt-get's output: $log): ${missing[*]}"
  install env
elif command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
  echo "Installing ${#missing[@]} missing Debian packages with sudo (apt-get's output: $log): ${missing[*]}"
  install sudo
else
  echo "These Debian packages are missing: ${missing[*]}" >&2
  echo "Please install them first, then run this command again:" >&2
  echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
echo "Installed them."
