# The Debian package, built by CPack from an installed tree:
#   cmake --workflow --preset deb   (or: cpack --config build/app/CPackConfig.cmake -G DEB)
# Library dependencies come from dpkg-shlibdeps; what the window loads by name at run
# time (the QML modules and the SVG image plugin for its icons) is not linked, so it is
# named here. tests/packaging/check-deb.sh runs the packaged window and checks that the
# list is exactly what it loads. No man-db: as in Debian's own packages, the manual page
# is there for whoever installed a man reader (a minimal system has none).

set(CPACK_PACKAGE_NAME lullwick)
set(CPACK_PACKAGE_VENDOR "The Lullwick developers")
# LULLWICK_PACKAGE_MAINTAINER (a setting, beside the feed's) names who answers for it.
if(NOT LULLWICK_PACKAGE_MAINTAINER MATCHES "<[^<>@ ]+@[^<>@ ]+>$")
  message(STATUS "LULLWICK_PACKAGE_MAINTAINER gives no address; set it for a package that is handed out")
endif()
set(CPACK_PACKAGE_CONTACT "${LULLWICK_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${LULLWICK_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "see what keeps the computer awake and what stops it restarting")
# One string per line of the package's long description.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Lullwick is a small single-window utility. It lists every hold on sleep"
  "under the kind of sleep it blocks, with the process it was taken for, and"
  "on request gathers the evidence a stuck restart leaves behind."
  ""
  "Every screen can be copied as plain text; lullwick-report prints the same"
  "text in a terminal.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The QML modules the window imports and those they import in turn (QtQuick brings QtQml,
# its Models and WorkerScript; Controls brings Templates and the Fusion style; the Open
# dialog of QtQuick.Dialogs brings Qt.labs.folderlistmodel). Qt.labs.platform serves only
# the macOS menu bar and is left out.
set(LULLWICK_DEBIAN_RUNTIME_DEPENDS
  qml6-module-qtqml
  qml6-module-qtqml-models
  qml6-module-qtqml-workerscript
  qml6-module-qtquick
  qml6-module-qtquick-controls
  qml6-module-qtquick-layouts
  qml6-module-qtquick-templates
  qml6-module-qtquick-window
  qml6-module-qtquick-dialogs
  qml6-module-qt-labs-folderlistmodel
  libqt6svg6)
list(JOIN LULLWICK_DEBIAN_RUNTIME_DEPENDS ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
# Without it Qt runs through XWayland on a Wayland desktop, which still works.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-wayland)

include(CPack)
