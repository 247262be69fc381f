# Warnings apply to our own targets only; Qt, ICU and other system headers come in
# as SYSTEM includes through their imported targets. LULLWICK_WERROR (CI sets it) makes
# them errors, so a new warning stops the build instead of scrolling past.
function(lullwick_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  if(LULLWICK_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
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

# The tiers a test belongs to, as CTest labels (README, "Run the tests"):
#   unit           runs anywhere, headless, on fixtures, scripted tools or mock services
#   golden         a report against its expected file (tests/golden)
#   real-services  starts the real logind, gnome-session, PowerDevil or journald, or needs
#                  root for the namespaces they run in
#   window         a Qt Quick window (offscreen or under Xvfb): screens, accessibility
#   fuzz           a fuzz target over its corpus
# and `slow` besides, on a test that takes over about five seconds.
set(LULLWICK_TEST_TIERS unit golden real-services window fuzz)

# Labels the cases a GoogleTest binary registers: each case gets TIER (unit unless
# named), or real-services where its name matches one of REAL_SERVICES, and slow
# besides where it matches one of SLOW. The patterns are regular expressions on the
# CTest name ("Suite.Case"). The cases are known only once the binary is built, so the
# labels are set by a file that CTest reads after the discovered cases. A pattern that
# matches no case (a suite renamed) adds a failing test that says so, rather than
# leaving its cases in the wrong tier.
function(lullwick_gtest_tiers target)
  cmake_parse_arguments(PARSE_ARGV 1 _arg "" "TIER" "REAL_SERVICES;SLOW")
  if(NOT _arg_TIER)
    set(_arg_TIER unit)
  endif()
  if(NOT _arg_TIER IN_LIST LULLWICK_TEST_TIERS)
    message(FATAL_ERROR "${target}: TIER is one of ${LULLWICK_TEST_TIERS}, not \"${_arg_TIER}\"")
  endif()
  set(_matches "")
  set(_checks "")
  set(_index 0)
  foreach(_kind REAL_SERVICES SLOW)
    foreach(_pattern IN LISTS _arg_${_kind})
      if(_kind STREQUAL "REAL_SERVICES")
        set(_then "set(_labels real-services)")
      else()
        set(_then "list(APPEND _labels slow)")
      endif()
      string(APPEND _matches "  if(_case MATCHES [==[${_pattern}]==])\n    ${_then}\n    set(_${target}_matched_${_index} TRUE)\n  endif()\n")
      string(APPEND _checks "if(${target}_TESTS AND NOT _${target}_matched_${_index})\n"
        "  add_test(${target}.tiers.unmatched_pattern_${_index} \"${CMAKE_COMMAND}\" -E echo [==[${target}: the ${_kind} pattern \"${_pattern}\" matches no case]==])\n"
        "  set_tests_properties(${target}.tiers.unmatched_pattern_${_index} PROPERTIES WILL_FAIL TRUE LABELS unit)\n"
        "endif()\n")
      math(EXPR _index "${_index} + 1")
    endforeach()
  endforeach()
  set(_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_tiers.cmake)
  file(WRITE ${_file}
    "# The CTest labels of ${target}'s cases (cmake/Warnings.cmake, lullwick_gtest_tiers).\n"
    "foreach(_case IN LISTS ${target}_TESTS)\n"
    "  set(_labels ${_arg_TIER})\n"
    "${_matches}"
    "  set_tests_properties(\"\${_case}\" PROPERTIES LABELS \"\${_labels}\")\n"
    "endforeach()\n"
    "${_checks}")
  # After the discovery's own file, which gtest_discover_tests has already added.
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${_file})
endfunction()

# A GoogleTest binary for one test folder, registered with CTest case by case.
# OWN_MAIN: the folder brings its own main() (to create the Qt application object),
# so gtest_main is not linked. LINUX_SOURCES: files of the folder built only for Linux.
# TIER, REAL_SERVICES, SLOW: the cases' labels (lullwick_gtest_tiers).
# The remaining arguments are the libraries to link.
function(lullwick_gtest target dir)
  cmake_parse_arguments(PARSE_ARGV 2 _arg "OWN_MAIN" "TIER" "LINUX_SOURCES;REAL_SERVICES;SLOW")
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
  lullwick_gtest_tiers(${target} TIER "${_arg_TIER}" REAL_SERVICES ${_arg_REAL_SERVICES} SLOW ${_arg_SLOW})
endfunction()
