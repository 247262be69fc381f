# Warnings apply to our own targets only; Qt, ICU and other system headers come in
# as SYSTEM includes through their imported targets.
function(lullwick_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
endfunction()

# One static library per layer, made of every source file in its folder.
function(lullwick_layer target dir)
  file(GLOB _sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT _sources)
    set(_sources ${CMAKE_CURRENT_BINARY_DIR}/${target}_empty.cpp)
    file(WRITE ${_sources} "")
  endif()
  add_library(${target} STATIC ${_sources})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  lullwick_warnings(${target})
endfunction()

# A GoogleTest binary for one test folder, registered with CTest case by case.
# OWN_MAIN: the folder brings its own main() (to create the Qt application object),
# so gtest_main is not linked. LINUX_SOURCES: files of the folder built only for Linux.
# The remaining arguments are the libraries to link.
function(lullwick_gtest target dir)
  cmake_parse_arguments(PARSE_ARGV 2 _arg "OWN_MAIN" "" "LINUX_SOURCES")
  file(GLOB _sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT LULLWICK_PLATFORM STREQUAL "linux")
    foreach(_linux IN LISTS _arg_LINUX_SOURCES)
      list(REMOVE_ITEM _sources ${dir}/${_linux})
    endforeach()
  endif()
  if(NOT _sources)
    return()
  endif()
  add_executable(${target} ${_sources})
  target_link_libraries(${target} PRIVATE ${_arg_UNPARSED_ARGUMENTS} GTest::gtest GTest::gmock)
  if(NOT _arg_OWN_MAIN)
    target_link_libraries(${target} PRIVATE GTest::gtest_main)
  endif()
  target_compile_definitions(${target} PRIVATE LULLWICK_TEST_DATA_DIR="${dir}/data" LULLWICK_TEST_PROGRAM="${target}")
  lullwick_warnings(${target})
  include(GoogleTest)
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8")
endfunction()
