# The test programs, each compiled as one unity batch, share one precompiled header of the
# standard headers and GoogleTest's: parsing those is most of each program's compile time.
# The tree built without unity batches takes none, so it still proves that every file
# compiles with only its own includes.
#
# GCC only. Clang records the absolute path of the header it precompiled and refuses the
# precompiled header once that path is gone: one restored by the compiler cache from a
# clone in another folder (which the cache otherwise shares, see CMakeLists.txt) would fail
# every compile that misses. The libraries take none either: GCC loses the standard headers'
# system-header standing in a precompiled header, and its false -Warray-bounds alarms on
# std::string then show at -O2 (the test programs' -Og inlines too little to raise them).
option(LNT4_PRECOMPILED_HEADERS "Precompile the test programs' shared headers (GCC, unity batches)"
       ON)

if(LNT4_PRECOMPILED_HEADERS AND LNT4_UNITY_TESTS AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # A precompiled header serves only compiles of its own kind, so a program of the test
    # programs' flags builds it (a library's position-independent code would differ); nothing
    # runs it.
    add_executable(lnt4_test_pch EXCLUDE_FROM_ALL ${PROJECT_SOURCE_DIR}/tests/support/pch_main.cpp)
    target_link_libraries(lnt4_test_pch PRIVATE GTest::gmock lnt4_warnings)
    target_compile_options(lnt4_test_pch PRIVATE ${LNT4_TEST_PROGRAM_OPTIONS})
    target_precompile_headers(lnt4_test_pch PRIVATE
        <algorithm> <array> <atomic> <cmath> <cstddef> <cstdint> <functional> <map> <memory>
        <mutex> <optional> <span> <string> <string_view> <unordered_map> <utility> <vector>
        <gtest/gtest.h> <gmock/gmock.h>)
endif()

function(lnt4_test_program_pch target)
    if(TARGET lnt4_test_pch)
        target_precompile_headers(${target} REUSE_FROM lnt4_test_pch)
    endif()
endfunction()
