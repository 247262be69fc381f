# What `cmake --install` put on this system, so that the uninstall target takes off
# exactly that:
#   cmake --install build/app --strip            # writes build/app/lullwick-installed.txt
#   cmake --build build/app --target uninstall   # removes what it lists, then the list
#
# CMake's own install_manifest.txt is no such record: every install of the build tree
# rewrites it, CPack's too, which lists the package's /usr paths there. This one is
# written only by an install onto this system (no DESTDIR, so never by CPack, whose
# staging install sets one), and it holds each file's SHA-256 and the folders the install
# made, so the uninstall leaves alone a file that has changed since or that a Debian
# package owns, and every folder that was there before.
#
# Included once, before the first install rule: its first step runs before every other
# and its last step (deferred to the end of the top folder) after every other.

# The folders the install rules put files in, relative to the prefix. Of these and of
# their parents, those missing before an install are the ones it made. A folder left out
# here is never taken for one the install made: the install-tree test then finds it left
# behind.
set(LULLWICK_INSTALL_FOLDERS
  ${CMAKE_INSTALL_BINDIR}
  lib/systemd/user
  ${CMAKE_INSTALL_MANDIR}/man1
  ${CMAKE_INSTALL_DATADIR}/applications
  ${CMAKE_INSTALL_DATADIR}/doc/lullwick
  ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
  ${CMAKE_INSTALL_DATADIR}/metainfo)
set(LULLWICK_INSTALL_MANIFEST ${PROJECT_BINARY_DIR}/lullwick-installed.txt)
set(_lullwick_manifest_steps ${CMAKE_CURRENT_LIST_DIR}/InstallManifestSteps.cmake)

install(CODE "set(LULLWICK_INSTALL_FOLDERS \"${LULLWICK_INSTALL_FOLDERS}\")
include(\"${_lullwick_manifest_steps}\")
lullwick_manifest_before()" ALL_COMPONENTS)

function(_lullwick_manifest_after)
  install(CODE "lullwick_manifest_after(\"${LULLWICK_INSTALL_MANIFEST}\")" ALL_COMPONENTS)
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL _lullwick_manifest_after)

add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -DMANIFEST=${LULLWICK_INSTALL_MANIFEST} -P ${CMAKE_CURRENT_LIST_DIR}/Uninstall.cmake
  COMMENT "Removing what cmake --install put on this system"
  VERBATIM)
