# Helpers shared by every folder of the tree.
#
# One library per subsystem folder. The libraries are shared objects: every
# object file of a library is kept, so the meta classes, file types, literals
# and start-up procedures that source files register in their static
# initialisers are never dropped by the linker.

# kestrovan_library(<target> <folder> [LINKS <targets>...] [PACKAGES <libs>...])
# Builds every .cpp/.c below <folder> (recursively) into one shared library.
function(kestrovan_library target folder)
  cmake_parse_arguments(ARG "" "" "LINKS;PACKAGES" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${folder}/*.cpp ${folder}/*.c)
  add_library(${target} SHARED ${sources})
  target_include_directories(${target} PUBLIC
      ${PROJECT_SOURCE_DIR}/frame/source
      ${PROJECT_SOURCE_DIR}/frame/platform
      ${PROJECT_SOURCE_DIR})
  if(ARG_LINKS)
    target_link_libraries(${target} PUBLIC ${ARG_LINKS})
  endif()
  if(ARG_PACKAGES)
    target_link_libraries(${target} PUBLIC ${ARG_PACKAGES})
  endif()
endfunction()

# kestrovan_tests(<name> <folder> LINKS <targets>...)
# One GoogleTest program per test folder; every .cpp in the folder (not below
# it) is a part of it. Its tests carry the program's name as their label.
function(kestrovan_tests name folder)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${folder}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_LINKS} kestrovan_test_support
                        GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "KESTROVAN_TEST=1" LABELS ${name})
endfunction()

# kestrovan_benchmark(<name> <source> LINKS <targets>...)
function(kestrovan_benchmark name source)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  add_executable(${name} ${source})
  target_link_libraries(${name} PRIVATE ${ARG_LINKS} benchmark::benchmark_main)
endfunction()
