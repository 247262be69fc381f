# Takes off what `cmake --install` put on this system, as its record lists it
# (cmake/InstallManifest.cmake): run by `cmake --build BUILD --target uninstall`, or
# `cmake -DMANIFEST=BUILD/lullwick-installed.txt -P cmake/Uninstall.cmake`.
#
# A file is removed only while it is still the one installed (the same SHA-256) and no
# Debian package owns it; a folder only if the install made it and it is empty now.
# Whatever is left is named, with the reason.
cmake_minimum_required(VERSION 3.25)
if(NOT DEFINED MANIFEST)
  message(FATAL_ERROR "Usage: cmake -DMANIFEST=BUILD/lullwick-installed.txt -P Uninstall.cmake")
endif()
if(NOT EXISTS "${MANIFEST}")
  message(STATUS "Nothing to uninstall: ${MANIFEST} is not there (cmake --install writes it)")
  return()
endif()

find_program(_dpkg_query dpkg-query)
# The Debian package that owns `path`, or empty.
function(_package_owning path result)
  set(${result} "" PARENT_SCOPE)
  if(_dpkg_query)
    execute_process(COMMAND ${_dpkg_query} -S "${path}"
      RESULT_VARIABLE status OUTPUT_VARIABLE owners ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(status EQUAL 0)
      # "package: /path", or "package1, package2: /path"
      string(REGEX REPLACE ":[^:]*$" "" owners "${owners}")
      set(${result} "${owners}" PARENT_SCOPE)
    endif()
  endif()
endfunction()

file(STRINGS "${MANIFEST}" lines REGEX "^(file [0-9a-f]+|folder) ")
set(removed 0)
set(kept 0)
set(folders "")
foreach(line IN LISTS lines)
  if(line MATCHES "^folder (.+)$")
    list(APPEND folders "${CMAKE_MATCH_1}")
    continue()
  endif()
  string(REGEX MATCH "^file ([0-9a-f]+) (.+)$" _ "${line}")
  set(hash "${CMAKE_MATCH_1}")
  set(path "${CMAKE_MATCH_2}")
  if(NOT EXISTS "${path}" AND NOT IS_SYMLINK "${path}")
    continue()
  endif()
  _package_owning("${path}" owner)
  if(NOT owner STREQUAL "")
    message(STATUS "Left ${path}: it belongs to the Debian package ${owner} now")
    math(EXPR kept "${kept} + 1")
    continue()
  endif()
  file(SHA256 "${path}" now)
  if(NOT now STREQUAL hash)
    message(STATUS "Left ${path}: it has changed since it was installed")
    math(EXPR kept "${kept} + 1")
    continue()
  endif()
  file(REMOVE "${path}")
  message(STATUS "Removed ${path}")
  math(EXPR removed "${removed} + 1")
endforeach()

# The deepest first, so that a folder emptied by its own folders goes too.
list(SORT folders ORDER DESCENDING)
foreach(folder IN LISTS folders)
  if(IS_DIRECTORY "${folder}" AND NOT IS_SYMLINK "${folder}")
    file(GLOB entries LIST_DIRECTORIES true "${folder}/*" "${folder}/.*")
    if(entries STREQUAL "")
      file(REMOVE_RECURSE "${folder}")
      message(STATUS "Removed the folder ${folder}")
    else()
      message(STATUS "Left the folder ${folder}: it is not empty")
    endif()
  endif()
endforeach()

file(REMOVE "${MANIFEST}")
message(STATUS "Uninstalled: ${removed} files removed, ${kept} left")
