# The Mac app bundle's identity, in one place for the bundle and for its check.
set(LULLWICK_BUNDLE_NAME "Lullwick")
set(LULLWICK_BUNDLE_IDENTIFIER "app.lullwick.Lullwick")
set(LULLWICK_MACOS_MINIMUM "14.0")
set(LULLWICK_COPYRIGHT "Copyright © 2026 The Lullwick authors")
set(LULLWICK_INFO_PLIST_TEMPLATE ${PROJECT_SOURCE_DIR}/src/ui/mac/Info.plist.in)

# Renders the Info.plist template to `output`. `icon_file` is the icon's file name in
# the bundle's Resources folder; empty when the build has no icon.
function(lullwick_render_info_plist output icon_file)
  set(LULLWICK_BUNDLE_VERSION "${PROJECT_VERSION}")
  set(LULLWICK_BUNDLE_ICON_FILE "${icon_file}")
  configure_file(${LULLWICK_INFO_PLIST_TEMPLATE} ${output} @ONLY)
endfunction()

# The .icns icon from the SVG, made at build time with rsvg-convert (Homebrew librsvg)
# and iconutil. Sets `out_var` to the .icns path, or to nothing when it cannot be made.
function(lullwick_app_icon svg out_var)
  set(${out_var} "" PARENT_SCOPE)
  if(NOT EXISTS ${svg})
    message(STATUS "App icon left out: ${svg} does not exist")
    return()
  endif()
  find_program(LULLWICK_RSVG_CONVERT rsvg-convert)
  find_program(LULLWICK_ICONUTIL iconutil)
  if(NOT LULLWICK_RSVG_CONVERT OR NOT LULLWICK_ICONUTIL)
    message(STATUS "App icon left out: needs rsvg-convert (brew install librsvg) and iconutil (part of macOS)")
    return()
  endif()
  set(icns ${CMAKE_CURRENT_BINARY_DIR}/${LULLWICK_BUNDLE_NAME}.icns)
  add_custom_command(OUTPUT ${icns}
    COMMAND ${CMAKE_COMMAND} -DSVG=${svg} -DICNS=${icns}
            -DRSVG_CONVERT=${LULLWICK_RSVG_CONVERT} -DICONUTIL=${LULLWICK_ICONUTIL}
            -P ${PROJECT_SOURCE_DIR}/cmake/MakeIcns.cmake
    DEPENDS ${svg} ${PROJECT_SOURCE_DIR}/cmake/MakeIcns.cmake
    COMMENT "Drawing the app icon"
    VERBATIM)
  set(${out_var} ${icns} PARENT_SCOPE)
endfunction()
