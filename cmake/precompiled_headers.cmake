# The test programs, each compiled as one unity batch, share one precompiled header of the
# standard headers and GoogleTest's: parsing those is most of each program's compile time,
# and one header serves them all. Test programs compiled file by file (the tsan tree's) take
# none, so each of their files compiles with only its own includes. (The libraries take none:
# with clang their batches compiled no quicker, and with GCC the standard headers' code lost
# its system-header standing, so GCC's false -Warray-bounds alarms on std::string showed at
# -O2.)
option(LNT4_PRECOMPILED_HEADERS "Precompile the test programs' shared headers (unity batches only)"
       ON)

if(LNT4_PRECOMPILED_HEADERS AND LNT4_UNITY_TESTS)
    # A precompiled header serves only compiles of its own kind, so a program of the test
    # programs' flags builds it (a library's position-independent code would differ); nothing
    # runs the program.
    add_executable(lnt4_test_pch EXCLUDE_FROM_ALL ${PROJECT_SOURCE_DIR}/tests/support/pch_main.cpp)
    target_link_libraries(lnt4_test_pch PRIVATE GTest::gmock lnt4_warnings)
    target_compile_options(lnt4_test_pch PRIVATE ${LNT4_TEST_PROGRAM_OPTIONS})
    target_precompile_headers(lnt4_test_pch PRIVATE
        <algorithm> <array> <atomic> <cmath> <cstddef> <cstdint> <functional> <map> <memory>
        <mutex> <optional> <span> <string> <string_view> <unordered_map> <utility> <vector>
        <gtest/gtest.h> <gmock/gmock.h>)
    # Clang refuses a precompiled header once the header it was made from (named by its
    # absolute path) is gone, so the compiler cache must never hand this folder one made in
    # another clone: a definition naming the build folder, which the cache hashes as it
    # stands, keys it to this folder. Without timestamps in it, the cache still hits it here.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        target_compile_options(lnt4_test_pch PRIVATE -Xclang -fno-pch-timestamp)
        target_compile_definitions(lnt4_test_pch PRIVATE LNT4_PCH_FOLDER="${CMAKE_BINARY_DIR}")
    endif()
endif()

function(lnt4_test_program_pch target)
    if(TARGET lnt4_test_pch)
        target_precompile_headers(${target} REUSE_FROM lnt4_test_pch)
        if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
            target_compile_options(${target} PRIVATE -Xclang -fno-pch-timestamp)
        endif()
    endif()
endfunction()
