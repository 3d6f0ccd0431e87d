# Test programs compile in unity batches: most of their compile time is GoogleTest's
# headers, which a batch parses once for several files. So names in a test file's anonymous
# namespace must not repeat another test file's of the same program.
option(LNT4_UNITY_TESTS "Compile the test programs in unity batches" ON)
# Batches of 8 keep a rebuild after editing one test file short; the presets take 0.
set(LNT4_UNITY_TEST_BATCH 8 CACHE STRING "Test files per unity batch (0: all of a program's)")
# Extra compile options for the test programs' own sources, after the build type's flags. The
# presets give -Og: most of a test file's compile time is GoogleTest's templates, and the
# code under test keeps the build type's optimisation in its libraries.
# CTest runs each test in a process of its own, unless this is above 0: then each test program
# runs as that many GoogleTest shards. The presets shard: most tests take less time than
# starting their program, and an instrumented one takes about half a second to start and exit.
set(LNT4_TEST_SHARDS 0 CACHE STRING "GoogleTest shards per test program (0: a process per test)")
set(LNT4_TEST_PROGRAM_OPTIONS "" CACHE STRING "Compile options for the test programs' sources")

# One GoogleTest executable per source folder, registered with CTest.
# LABELS lets CI pick the thread tests for the ThreadSanitizer tree.
function(lnt4_add_test_executable name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
    # The thread-test tree keeps the other programs out of its build and its test list; they
    # can still be built by name.
    set(_exclude)
    if(LNT4_THREAD_TESTS_ONLY AND NOT "thread" IN_LIST ARG_LABELS)
        set(_exclude EXCLUDE_FROM_ALL)
    endif()
    add_executable(${name} ${_exclude} ${ARG_SOURCES})
    set_target_properties(${name} PROPERTIES UNITY_BUILD ${LNT4_UNITY_TESTS}
                                             UNITY_BUILD_BATCH_SIZE ${LNT4_UNITY_TEST_BATCH})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} lnt4_test_main GTest::gmock lnt4_warnings)
    target_compile_options(${name} PRIVATE ${LNT4_TEST_PROGRAM_OPTIONS})
    lnt4_test_program_pch(${name})
    if(_exclude)
    elseif(LNT4_TEST_SHARDS GREATER 0)
        foreach(_shard RANGE 1 ${LNT4_TEST_SHARDS})
            math(EXPR _index "${_shard} - 1")
            add_test(NAME ${name}/${_shard} COMMAND ${name})
            set_tests_properties(${name}/${_shard} PROPERTIES
                ENVIRONMENT "GTEST_TOTAL_SHARDS=${LNT4_TEST_SHARDS};GTEST_SHARD_INDEX=${_index}"
                LABELS "${ARG_LABELS}")
        endforeach()
    else()
        gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                             PROPERTIES LABELS "${ARG_LABELS}")
    endif()
endfunction()

# A test program's own module image: resource text files compiled by lnt4_rescomp into
# `output` in the current binary folder, reached through `accessor`.
function(lnt4_compile_test_resources output accessor)
    add_custom_command(
        OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${output}
        COMMAND lnt4_rescomp --output ${CMAKE_CURRENT_BINARY_DIR}/${output} --accessor ${accessor}
                ${ARGN}
        DEPENDS lnt4_rescomp ${ARGN}
        COMMENT "Compiling test resources ${output}"
        VERBATIM)
    # Every compiled module names its tables alike; they include no GoogleTest either.
    set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${output}
                                PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()
