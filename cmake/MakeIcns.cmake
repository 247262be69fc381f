# cmake -DSVG=… -DICNS=… -DRSVG_CONVERT=… -DICONUTIL=… -P MakeIcns.cmake
# Renders the SVG at every size an .icns holds into an .iconset, then packs it.
get_filename_component(_dir ${ICNS} DIRECTORY)
get_filename_component(_name ${ICNS} NAME_WE)
set(_iconset ${_dir}/${_name}.iconset)
file(REMOVE_RECURSE ${_iconset})
file(MAKE_DIRECTORY ${_iconset})
foreach(_size 16 32 128 256 512)
  math(EXPR _double "${_size} * 2")
  foreach(_pair "${_size};icon_${_size}x${_size}.png" "${_double};icon_${_size}x${_size}@2x.png")
    list(GET _pair 0 _pixels)
    list(GET _pair 1 _file)
    execute_process(COMMAND ${RSVG_CONVERT} --width ${_pixels} --height ${_pixels}
                            --keep-aspect-ratio --output ${_iconset}/${_file} ${SVG}
                    RESULT_VARIABLE _status)
    if(NOT _status EQUAL 0)
      message(FATAL_ERROR "rsvg-convert could not draw ${_file} from ${SVG}")
    endif()
  endforeach()
endforeach()
execute_process(COMMAND ${ICONUTIL} -c icns -o ${ICNS} ${_iconset} RESULT_VARIABLE _status)
if(NOT _status EQUAL 0)
  message(FATAL_ERROR "iconutil could not pack ${_iconset}")
endif()
