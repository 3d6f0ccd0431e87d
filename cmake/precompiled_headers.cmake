# In the trees compiled in unity batches, the standard headers the files share (and
# GoogleTest's, for the test programs) are precompiled: parsing them is most of each batch's
# compile time. The tree built without unity batches takes none, so it still proves that every
# file compiles with only its own includes.
option(LNT4_PRECOMPILED_HEADERS "Precompile the shared headers in the trees built in unity batches"
       ON)

set(LNT4_PCH_STD_HEADERS
    <algorithm> <array> <atomic> <cmath> <cstddef> <cstdint> <functional> <map> <memory> <mutex>
    <optional> <span> <string> <string_view> <unordered_map> <utility> <vector>)

# Clang's precompiled header names the absolute path of the header it was made from and is
# refused once that path is gone, so the compiler cache must never hand one made in another
# clone to this one: the build folder, in a definition that the cache hashes as it stands,
# keys it to this folder. It ignores timestamps, so a cached one still hits here.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    set(_lnt4_pch_options -Xclang -fno-pch-timestamp)
    set(_lnt4_pch_definitions LNT4_PCH_FOLDER="${CMAKE_BINARY_DIR}")
endif()

# GCC shows its false -Warray-bounds alarms on std::string at -O2 when the standard headers
# come from a precompiled header (their code loses its system-header standing), so with GCC
# only the test programs, at -Og, take one.
if(LNT4_PRECOMPILED_HEADERS AND LNT4_UNITY_LIBS AND NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    set(LNT4_LIBRARY_PCH ON)
endif()

# A library compiled in unity batches: its own precompiled header, or that of `reuse_from`, a
# library compiled with the same flags.
function(lnt4_library_pch target)
    cmake_parse_arguments(ARG "" "REUSE_FROM" "" ${ARGN})
    if(NOT LNT4_LIBRARY_PCH)
        return()
    endif()
    if(ARG_REUSE_FROM)
        target_precompile_headers(${target} REUSE_FROM ${ARG_REUSE_FROM})
    else()
        target_precompile_headers(${target} PRIVATE ${LNT4_PCH_STD_HEADERS})
        target_compile_definitions(${target} PRIVATE ${_lnt4_pch_definitions})
    endif()
    target_compile_options(${target} PRIVATE ${_lnt4_pch_options})
endfunction()

# The test programs share one precompiled header, built by a program of their flags that
# nothing runs: a precompiled header serves only compiles of its own kind, and a library's
# position-independent code differs from a program's.
if(LNT4_PRECOMPILED_HEADERS AND LNT4_UNITY_TESTS)
    add_executable(lnt4_test_pch EXCLUDE_FROM_ALL ${PROJECT_SOURCE_DIR}/tests/support/pch_main.cpp)
    target_link_libraries(lnt4_test_pch PRIVATE GTest::gmock lnt4_warnings)
    target_compile_options(lnt4_test_pch PRIVATE ${LNT4_TEST_PROGRAM_OPTIONS} ${_lnt4_pch_options})
    target_compile_definitions(lnt4_test_pch PRIVATE ${_lnt4_pch_definitions})
    target_precompile_headers(lnt4_test_pch PRIVATE ${LNT4_PCH_STD_HEADERS} <gtest/gtest.h>
                              <gmock/gmock.h>)
endif()

function(lnt4_test_program_pch target)
    if(TARGET lnt4_test_pch)
        target_precompile_headers(${target} REUSE_FROM lnt4_test_pch)
        target_compile_options(${target} PRIVATE ${_lnt4_pch_options})
    endif()
endfunction()
