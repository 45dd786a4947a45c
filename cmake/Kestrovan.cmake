# Helpers shared by every folder of the tree.
#
# One library per subsystem folder. The libraries are shared objects: every
# object file of a library is kept, so the meta classes, file types, literals
# and start-up procedures that source files register in their static
# initialisers are never dropped by the linker.

# The sanitizer runtime of a clang build. Clang links it statically into
# each program and leaves its symbols (and those of the fuzzer's coverage,
# which the runtime defines as well) undefined in shared libraries, which
# --no-undefined would refuse. Built with clang, every program and library
# links the runtime's shared library instead (-shared-libsan), found in
# clang's runtime folder (KESTROVAN_CLANG_RUNTIME_DIR, which fuzz/ takes
# libFuzzer from), so that a library's references to it are defined at link
# time as any other. GCC links its shared runtime into libraries anyway.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND KESTROVAN_SANITIZE)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-runtime-dir
                  OUTPUT_VARIABLE KESTROVAN_CLANG_RUNTIME_DIR OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_DIRECTORY "${KESTROVAN_CLANG_RUNTIME_DIR}")
    message(FATAL_ERROR "${CMAKE_CXX_COMPILER} names no runtime folder (-print-runtime-dir): "
                        "'${KESTROVAN_CLANG_RUNTIME_DIR}'")
  endif()
  add_link_options(-shared-libsan -Wl,-rpath,${KESTROVAN_CLANG_RUNTIME_DIR})
endif()

# kestrovan_shared_link(<target>)
# How a shared library of the tree links: references to its own functions
# bind within it at link time (no symbol lookup by the dynamic loader for
# them, as in every vtable), and its symbol tables are optimised. Data and
# the functions of other libraries are still found by the loader as before.
# Every symbol a library uses must be defined in it or in a library it links
# (--no-undefined), so a call upward in the library order fails the build;
# the sanitizer builds check so too (their runtime above). Only a fuzz build
# without a sanitizer leaves the fuzzer's coverage undefined until the
# program links libFuzzer, and there the check is off.
function(kestrovan_shared_link target)
  target_link_options(${target} PRIVATE -Wl,-Bsymbolic-functions -Wl,-O1)
  if(NOT (KESTROVAN_FUZZ AND NOT KESTROVAN_SANITIZE))
    target_link_options(${target} PRIVATE -Wl,--no-undefined)
  endif()
endfunction()

# With KESTROVAN_UNITY_LIBRARIES (CI's sanitizer and fuzz builds) a
# library's sources compile eight to a unit, except these, which give a
# file-local name the meaning a neighbouring source gives it too; they compile
# alone.
set(KESTROVAN_UNITY_APART
    frame/mac/cocoachildwindow.cpp
    frame/mac/cocoaplatformmenu.cpp
    frame/mac/cocoaview.cpp
    frame/mac/plugin/uplugview.cpp
    frame/mac/plugin/uplugviewobsolete.cpp
    frame/platform/corefoundation/cfgregoriandate.cpp
    frame/platform/mach/semaphore.cpp
    frame/source/containers/cmvariant.cpp
    frame/source/devices/pmidioutsocket.cpp
    frame/source/devices/pmidiparameternode.cpp
    frame/source/devices/pmidisetupview.cpp
    frame/source/devices/pportregistry.cpp
    frame/source/edit/commands/gcommandmanager.cpp
    frame/source/edit/commands/gmacrocommand.cpp
    frame/source/edit/history/gactionprocessorcontroller.cpp
    frame/source/edit/history/gactionprocessordef.cpp
    frame/source/edit/keycommands/gcommandeditkeysets.cpp
    frame/source/edit/keycommands/gcommandinformer.cpp
    frame/source/edit/preferences/gpreferencemanager.cpp
    frame/source/edit/treeviewer/gtreeviewerdrag.cpp
    frame/source/edit/viewers/gmanipulationhook.cpp
    frame/source/edit/windowsbrowser/gwindowsinformer.cpp
    frame/source/gui/app/ucolumnschooser.cpp
    frame/source/gui/app/ucommondialog.cpp
    frame/source/gui/app/upathselectorview.cpp
    frame/source/gui/app/ustandarddialog.cpp
    frame/source/gui/controls/ubitmapscrollbar.cpp
    frame/source/gui/controls/ubitmapslider.cpp
    frame/source/gui/controls/ubitmaptextdisplay.cpp
    frame/source/gui/controls/uformlayouter.cpp
    frame/source/gui/controls/uhelpbutton.cpp
    frame/source/gui/controls/uknob.cpp
    frame/source/gui/controls/ulinkview.cpp
    frame/source/gui/controls/uslider.cpp
    frame/source/gui/controls/uswitch.cpp
    frame/source/gui/controls/utextbutton.cpp
    frame/source/gui/controls/utextview.cpp
    frame/source/gui/controls/utransparentbutton.cpp
    frame/source/gui/controls/uupdownbox.cpp
    frame/source/gui/controls/uvaluebox.cpp
    frame/source/gui/core/utranslationparserold.cpp
    frame/source/gui/descriptions/fcontrolnodes.cpp
    frame/source/gui/descriptions/fdisplaynodes.cpp
    frame/source/gui/descriptions/fviewnode.cpp
    frame/source/gui/descriptions/fxmlattributes.cpp
    frame/source/gui/descriptions/ucustomview.cpp
    frame/source/gui/descriptions/uexpansionboxclass.cpp
    frame/source/gui/descriptions/uidescriptionresources.cpp
    frame/source/gui/descriptions/upassworddisplayclass.cpp
    frame/source/gui/descriptions/upopupslidertemplates.cpp
    frame/source/gui/descriptions/usserviceobjects.cpp
    frame/source/gui/descriptions/utemplateviewbuilder.cpp
    frame/source/gui/descriptions/uvisibilityswitchclass.cpp
    frame/source/gui/graphics/ufonttable.cpp
    frame/source/gui/lists/ucolumnview.cpp
    frame/source/gui/lists/ulistbox.cpp
    frame/source/gui/lists/umatrixclientkeys.cpp
    frame/source/gui/lists/umatrixclientmouse.cpp
    frame/source/gui/lists/umatrixview.cpp
    frame/source/gui/lists/ustringlist.cpp
    frame/source/gui/popups/upopupoverlaygadget.cpp
    frame/source/gui/popups/upresetoptionmenu.cpp
    frame/source/gui/views/uextensibleview.cpp
    frame/source/gui/views/urackview.cpp
    frame/source/gui/views/uviewtree.cpp)

# _kestrovan_write_unit(<file> <sources>...)
# Writes a unit that includes the sources in their order; an unchanged unit
# keeps its date, so that configuring again recompiles nothing.
function(_kestrovan_write_unit file)
  set(content "// Written by cmake/Kestrovan.cmake: these sources compile as one unit.\n")
  foreach(source ${ARGN})
    string(APPEND content "#include \"${source}\"\n")
  endforeach()
  if(EXISTS ${file})
    file(READ ${file} existing)
    if(existing STREQUAL content)
      return()
    endif()
  endif()
  file(WRITE ${file} "${content}")
endfunction()

# _kestrovan_library_units(<target> <result variable> <sources>...)
# The sources of a unity library: runs of up to eight consecutive sources
# become one unit each, those of KESTROVAN_UNITY_APART stay alone in their
# place. Units and lone sources keep the order of the sources, and a unit
# initialises its sources in that order, so every static initialiser
# registers in the order a build of each source alone gives it: start-up
# procedures of one level run in registration order.
function(_kestrovan_library_units target result)
  set(units "")
  set(batch "")
  set(count 0)
  foreach(source ${ARGN} "")
    set(alone TRUE)
    if(source)
      file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${source})
      if(source MATCHES "\\.cpp$" AND NOT relative IN_LIST KESTROVAN_UNITY_APART)
        set(alone FALSE)
        list(APPEND batch ${source})
      endif()
    endif()
    list(LENGTH batch size)
    if(batch AND (alone OR size EQUAL 8))
      if(size EQUAL 1)
        list(APPEND units ${batch})
      else()
        set(unit ${CMAKE_CURRENT_BINARY_DIR}/units/${target}_${count}.cpp)
        _kestrovan_write_unit(${unit} ${batch})
        list(APPEND units ${unit})
        math(EXPR count "${count} + 1")
      endif()
      set(batch "")
    endif()
    if(source AND alone)
      list(APPEND units ${source})
    endif()
  endforeach()
  set(${result} ${units} PARENT_SCOPE)
endfunction()

# kestrovan_library(<target> <folder> [LINKS <targets>...] [PACKAGES <libs>...])
# Builds every .cpp/.c below <folder> (recursively) into one shared library.
# The libraries are listed in the order of these lines, bottom to top, for the
# check of the test programs' links.
function(kestrovan_library target folder)
  cmake_parse_arguments(ARG "" "" "LINKS;PACKAGES" ${ARGN})
  set_property(GLOBAL APPEND PROPERTY KESTROVAN_LIBRARY_ORDER ${target})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${folder}/*.cpp ${folder}/*.c)
  if(KESTROVAN_UNITY_LIBRARIES)
    _kestrovan_library_units(${target} compiled ${sources})
    add_library(${target} SHARED ${compiled})
    # The sources in units stay in the target, compiled through their unit
    # only (kestrovan_check_collected finds them there).
    set(included ${sources})
    list(REMOVE_ITEM included ${compiled})
    set_source_files_properties(${included} PROPERTIES HEADER_FILE_ONLY ON)
    target_sources(${target} PRIVATE ${included})
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      # See kestrovan_test_headers.
      target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
  else()
    add_library(${target} SHARED ${sources})
  endif()
  kestrovan_shared_link(${target})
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

# kestrovan_test_headers(<target>)
# The headers nearly every test source includes, compiled once per test
# program: GoogleTest's header alone costs seconds in each source.
# With KESTROVAN_UNITY_TESTS its sources compile eight to a unit; GCC would
# then take each source's test fixtures in unnamed namespaces for types of a
# header (-Wsubobject-linkage), which they are not.
function(kestrovan_test_headers target)
  target_precompile_headers(${target} PRIVATE <gtest/gtest.h> <string> <vector> <memory>)
  if(KESTROVAN_UNITY_TESTS)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
endfunction()

# kestrovan_note_threaded(<program> <sources>...)
# Notes the test program in the global property KESTROVAN_THREADED_PROGRAMS
# when one of its sources names a test suite ending in "Threaded" (see
# kestrovan_tests), so that a ThreadSanitizer build can build only the
# programs that hold threaded tests (the target threaded_tests).
function(kestrovan_note_threaded program)
  foreach(source ${ARGN})
    file(STRINGS ${source} found REGEX "[A-Za-z0-9_]Threaded[ \t]*,")
    if(found)
      set_property(GLOBAL APPEND PROPERTY KESTROVAN_THREADED_PROGRAMS ${program})
      return()
    endif()
  endforeach()
endfunction()

# kestrovan_test_helper(<target> <sources>... [LINKS <targets>...])
# A static library of test helpers (tests/support) with sources, on the
# framework libraries its sources need. A test program links the helpers it
# uses; they are never linked into the product.
function(kestrovan_test_helper target)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  add_library(${target} STATIC ${ARG_UNPARSED_ARGUMENTS})
  kestrovan_test_headers(${target})
  target_link_libraries(${target} PUBLIC kestrovan_test_support ${ARG_LINKS})
  set_property(TARGET ${target} PROPERTY KESTROVAN_HELPER_LINKS ${ARG_LINKS})
endfunction()

# _kestrovan_check_test_links(<name> <targets>...)
# A test program links the library it tests (its first target) and what lies
# below that library only, so that every library is tested standing on its
# own: a target above it (a framework library, or a test helper on one) fails
# the configure step. A test needing an upper piece gets a double in
# tests/support/ in its place. Targets that are no framework library (the
# application, packages) are not checked.
function(_kestrovan_check_test_links name tested)
  get_property(order GLOBAL PROPERTY KESTROVAN_LIBRARY_ORDER)
  list(FIND order ${tested} top)
  if(top LESS 0)
    return()
  endif()
  foreach(target ${ARGN})
    set(libraries ${target})
    if(TARGET ${target})
      get_target_property(helper_links ${target} KESTROVAN_HELPER_LINKS)
      if(helper_links)
        set(libraries ${helper_links})
      endif()
    endif()
    foreach(library ${libraries})
      list(FIND order ${library} index)
      if(index GREATER top)
        if(library STREQUAL target)
          set(through "")
        else()
          set(through " (through ${target})")
        endif()
        message(FATAL_ERROR "${name} tests ${tested} but links ${library}${through}, "
                            "which lies above it: move the test to the program of the "
                            "library it exercises, or give it a double in tests/support/.")
      endif()
    endforeach()
  endforeach()
endfunction()

# kestrovan_tests(<name> <folder> LINKS <tested library> <targets>...)
# One GoogleTest program per test folder; every .cpp in the folder (not below
# it) is a part of it. It links the library it tests, the libraries below it
# and the test helpers its tests use, never a library above (see
# _kestrovan_check_test_links); a test that needs an upper piece has a double
# in tests/support/, or lives with the upper library's tests when it checks
# the two together. Its tests carry the program's name as their label; the
# tests of a suite whose name ends in "Threaded" (the suites that start
# threads) carry the label "threaded" as well, which CI runs under
# ThreadSanitizer. CTest names are GoogleTest's own names, so that one test
# runs with either `ctest -R` or `--gtest_filter` and the names never hold a
# printed parameter. With KESTROVAN_TEST_PROCESS=suite (CI's sanitizer
# builds, where a process takes seconds to start) each test suite runs in one
# process instead, as the CTest test "<program>:<suite>", with the same
# labels.
function(kestrovan_tests name folder)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "kestrovan_tests(${name}): unknown arguments ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${folder}/*.cpp)
  if(NOT sources)
    return()
  endif()
  _kestrovan_check_test_links(${name} ${ARG_LINKS})
  # Their windows drawn offscreen unless a run asks otherwise.
  add_executable(${name} ${sources} ${PROJECT_SOURCE_DIR}/tests/support/offscreenbydefault.cpp)
  kestrovan_test_headers(${name})
  kestrovan_note_threaded(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_LINKS} kestrovan_test_support
                        GTest::gmock GTest::gtest_main)
  if(KESTROVAN_TEST_PROCESS STREQUAL "suite")
    # One process a suite: the program lists its suites once it is linked.
    set(suites ${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.cmake)
    add_custom_command(TARGET ${name} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -D TEST_EXECUTABLE=$<TARGET_FILE:${name}>
                -D TEST_PROGRAM=${name} -D WORKING_DIRECTORY=${CMAKE_CURRENT_BINARY_DIR}
                -D OUTPUT=${suites} -P ${PROJECT_SOURCE_DIR}/cmake/TestSuites.cmake
        BYPRODUCTS ${suites} VERBATIM)
    set(include ${CMAKE_CURRENT_BINARY_DIR}/${name}_include.cmake)
    file(CONFIGURE OUTPUT ${include} @ONLY CONTENT [[
if(EXISTS "@suites@")
  include("@suites@")
else()
  add_test(@name@_NOT_BUILT @name@_NOT_BUILT)
endif()
]])
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include})
    return()
  endif()
  # The threaded tests are listed apart; a CTest script run after the lists
  # adds their second label.
  set(threaded "*Threaded.*:*Threaded/*")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES TEST_FILTER "-${threaded}"
                       PROPERTIES ENVIRONMENT "KESTROVAN_TEST=1" LABELS ${name})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES TEST_FILTER "${threaded}"
                       TEST_LIST ${name}_threaded
                       PROPERTIES ENVIRONMENT "KESTROVAN_TEST=1" LABELS ${name})
  set(labels ${CMAKE_CURRENT_BINARY_DIR}/${name}_threaded_labels.cmake)
  file(CONFIGURE OUTPUT ${labels} @ONLY CONTENT [[
if(@name@_threaded)
  set_tests_properties(${@name@_threaded} PROPERTIES LABELS "@name@;threaded")
endif()
]])
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${labels})
endfunction()

# kestrovan_benchmark(<name> <source> LINKS <targets>...)
function(kestrovan_benchmark name source)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  add_executable(${name} ${source})
  target_link_libraries(${name} PRIVATE ${ARG_LINKS} benchmark::benchmark_main)
endfunction()

# kestrovan_check_collected(<folder>...)
# Fails the configure step when a source file below one of the folders is built
# by no target, so that no source is ever left out in silence. Call it once all
# targets exist. A new source folder gets its kestrovan_library line, a new
# test folder its kestrovan_tests line; folders that hold only headers need
# none.
function(kestrovan_check_collected)
  set(collected "")
  set(pending ${PROJECT_SOURCE_DIR})
  while(pending)
    list(POP_FRONT pending dir)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND pending ${subdirs})
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
      get_target_property(sources ${target} SOURCES)
      if(NOT sources)
        continue()
      endif()
      get_target_property(base ${target} SOURCE_DIR)
      foreach(source ${sources})
        if(NOT source MATCHES "\\$<")
          cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${base} NORMALIZE)
          list(APPEND collected ${source})
        endif()
      endforeach()
    endforeach()
  endwhile()

  set(missing "")
  set(hints "")
  foreach(folder ${ARGN})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
         ${PROJECT_SOURCE_DIR}/${folder}/*.cpp ${PROJECT_SOURCE_DIR}/${folder}/*.cc
         ${PROJECT_SOURCE_DIR}/${folder}/*.c)
    foreach(file ${found})
      if(file IN_LIST collected)
        continue()
      endif()
      file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${file})
      string(APPEND missing "\n  ${relative}")
      _kestrovan_collect_hint(${relative} hint)
      if(NOT hint IN_LIST hints)
        list(APPEND hints "${hint}")
      endif()
    endforeach()
  endforeach()
  if(missing)
    list(JOIN hints "\n" hint_text)
    message(FATAL_ERROR "No target builds these sources:${missing}\n"
                        "Give each folder its line, next to those of its neighbours:\n"
                        "${hint_text}\n"
                        "(a library links only to the libraries below it; see README.md).")
  endif()
endfunction()

# The line that collects the folder of a source file left out, as a hint.
function(_kestrovan_collect_hint relative out)
  get_filename_component(folder ${relative} DIRECTORY)
  if(relative MATCHES "^frame/source/(gui/[^/]+|[^/]+)/")
    set(sub ${CMAKE_MATCH_1})
    string(REPLACE "/" "_" name ${sub})
    set(hint "  frame/source/CMakeLists.txt: kestrovan_library(kestrovan_${name} ${sub} LINKS ...)")
  elseif(relative MATCHES "^frame/platform/([^/]+)/")
    set(sub ${CMAKE_MATCH_1})
    set(hint "  frame/platform/CMakeLists.txt: kestrovan_library(kestrovan_platform_${sub} ${sub} PACKAGES ...)")
  elseif(relative MATCHES "^tests/(.+)$")
    string(REGEX REPLACE "^tests/" "" sub ${folder})
    string(REPLACE "/" "_" name ${sub})
    set(hint "  tests/CMakeLists.txt: kestrovan_tests(${name}_tests ${sub} LINKS kestrovan_...)")
  else()
    set(hint "  the CMakeLists.txt of ${folder} or above it")
  endif()
  set(${out} "${hint}" PARENT_SCOPE)
endfunction()
