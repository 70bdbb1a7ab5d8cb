# Shared build rules: every library and test of the project gets the same
# warnings, and sources are picked up from their folder so that adding a unit
# does not mean editing a list.

function(varnik_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(VARNIK_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
    # GCC 12 at -O3 reports -Wrestrict inside std::string's own code (a known
    # false positive); it stays a warning so Release builds are not stopped.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${target} PRIVATE -Wno-error=restrict)
    endif()
  endif()
endfunction()

# varnik_precompiled(<target>)
# The target reuses the one precompiled header of the build (cmake/varnikpch.h),
# made by varnik_pch with the same flags as every Qt-using target.
function(varnik_precompiled target)
  if(VARNIK_PCH)
    target_precompile_headers(${target} REUSE_FROM varnik_pch)
    # A header the compiler refused would be parsed again silently: say so.
    target_compile_options(${target} PRIVATE -Winvalid-pch)
  endif()
endfunction()

# varnik_batched(<target>)
# With VARNIK_UNITY the target's units are compiled in batches of eight, each
# batch one unit: the headers and templates they share are compiled once per
# batch rather than once per file. The names a unit keeps to itself (anonymous
# namespace, static) are therefore unique within each library: two such
# functions of one name would become overloads of each other in a batch.
function(varnik_batched target)
  if(VARNIK_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    # A class of a unit that holds a type of the unit's anonymous namespace (a pimpl's private class, say):
    # included into a batch, the unit is no longer the compiled file, and GCC takes the class for one a header
    # shares between units, though it is still defined in one unit only.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
endfunction()

# varnik_library(<name> DIR <dir> [DEPS <targets>...])
# A library (static, or shared with VARNIK_SHARED_LIBS) built from every .cpp/.h
# below DIR (tests excluded) and every .qrc there, so data tables are compiled in
# as resources.
function(varnik_library name)
  cmake_parse_arguments(ARG "" "DIR" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
    ${ARG_DIR}/*.cpp ${ARG_DIR}/*.h ${ARG_DIR}/*.qrc)
  if(NOT srcs MATCHES "\\.cpp")
    return()  # a library gets built once it has code
  endif()
  add_library(${name} ${VARNIK_LIBRARY_KIND} ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  varnik_warnings(${name})
  varnik_precompiled(${name})
  varnik_batched(${name})
endfunction()

# varnik_test_precompiled(<target>)
# A test program or test rig reuses the tests' one precompiled header (varnik_test_pch, tests/support).
function(varnik_test_precompiled target)
  if(VARNIK_PCH)
    target_precompile_headers(${target} REUSE_FROM varnik_test_pch)
    target_compile_options(${target} PRIVATE -Winvalid-pch)
    # The unit of the generated meta-object code is empty (each test includes its own): loading the header
    # would be all it did.
    set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/mocs_compilation.cpp
      PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  endif()
endfunction()

# varnik_tests(<area> [DEPS <targets>...])
# One test executable per tst_*.cpp in the calling folder, registered with
# CTest and run without a display.
function(varnik_tests area)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  foreach(dep ${ARG_DEPS})
    if(NOT TARGET ${dep})
      return()  # the library under test has no code yet
    endif()
  endforeach()
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp)
  foreach(src ${tests})
    get_filename_component(base ${src} NAME_WE)
    set(exe ${area}_${base})
    add_executable(${exe} ${src})
    target_link_libraries(${exe} PRIVATE varnik_testsupport ${ARG_DEPS} Qt6::Test)
    varnik_warnings(${exe})
    # The test's own build folder, for what it finds beside it (Qt Test's folder macro is the build tree's, the
    # same for every test, so that one precompiled header serves them all).
    target_compile_definitions(${exe} PRIVATE VARNIK_TEST_BUILD_DIR="${CMAKE_CURRENT_BINARY_DIR}")
    varnik_test_precompiled(${exe})
    # A program named in VARNIK_TEST_SHARDS_<area>_<base> (a count) runs as that many tests, each taking its
    # share of the rows that ask for it (tests/support/testshard.h).
    set(shards 1)
    if(DEFINED VARNIK_TEST_SHARDS_${area}_${base})
      set(shards ${VARNIK_TEST_SHARDS_${area}_${base}})
    endif()
    set(names ${area}.${base})
    set(shares "")
    if(shards GREATER 1)
      set(names "")
      math(EXPR last "${shards} - 1")
      foreach(i RANGE ${last})
        math(EXPR number "${i} + 1")
        list(APPEND names ${area}.${base}.${number}of${shards})
        list(APPEND shares "${i}/${shards}")
      endforeach()
    endif()
    foreach(name ${names})
      set(environment "QT_QPA_PLATFORM=offscreen")
      if(shares)
        list(POP_FRONT shares share)
        list(APPEND environment "VARNIK_TEST_SHARD=${share}")
      endif()
      add_test(NAME ${name} COMMAND ${exe})
      set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "${environment}"
        # A hang is caught all the same; the longest window programs take four
        # minutes under the sanitizers on a loaded two-core machine.
        TIMEOUT 600)
      # A long program (tests/longtests.txt) starts before the short ones.
      if(DEFINED VARNIK_TEST_COST_${area}_${base})
        set_tests_properties(${name} PROPERTIES COST ${VARNIK_TEST_COST_${area}_${base}})
      endif()
    endforeach()
  endforeach()
endfunction()
