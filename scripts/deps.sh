#!/usr/bin/env bash
# Installs the Debian 12 packages Lullwick needs.
# Usage: scripts/deps.sh [build|run|fuzz]
#   run    what building and running the window needs, with Xvfb for machines without a
#          display (scripts/run.sh)
#   build  that and everything the tests, the benchmarks and the packaging checks need
#          (scripts/test.sh, the default)
#   fuzz   that and clang's libFuzzer and sanitizer runtimes (scripts/fuzz.sh)
set -euo pipefail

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
  appstream desktop-file-utils dpkg-dev file groff-base man-db
  # The check of the macOS sources: clang against GNUstep's Foundation and AppKit
  # headers (on GCC's Objective-C runtime), and python3 for the Info.plist check.
  clang gnustep-make libgnustep-base-dev libgnustep-gui-dev libobjc-12-dev
  # The Mac compile check: clang 16 with LLVM's libc++, which stands in for Xcode's.
  clang-16 libc++-16-dev libc++abi-16-dev
  procps  # ps, which the process-group checks read on Linux as on macOS
  librsvg2-bin  # rsvg-convert, for the check of the Mac app icon step
)
case "${1:-build}" in
  run) packages=("${app_packages[@]}" xvfb xauth) ;;
  fuzz) packages=("${app_packages[@]}" "${test_packages[@]}" clang libclang-rt-14-dev) ;;
  *) packages=("${app_packages[@]}" "${test_packages[@]}") ;;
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

echo "Installing missing Debian packages: ${missing[*]}"
# unattended-upgrades is here for its shutdown helper only: installing it must not switch
# on automatic upgrades of the machine, which its package would otherwise do.
no_auto_upgrades="unattended-upgrades unattended-upgrades/enable_auto_updates boolean false"
if [[ $(id -u) -eq 0 ]]; then
  export DEBIAN_FRONTEND=noninteractive
  echo "$no_auto_upgrades" | debconf-set-selections
  apt-get update -q
  apt-get install -y -q "${missing[@]}"
elif command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
  echo "$no_auto_upgrades" | sudo debconf-set-selections
  sudo apt-get update -q
  sudo DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"
else
  echo "Please install them first, then run this command again:" >&2
  echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
