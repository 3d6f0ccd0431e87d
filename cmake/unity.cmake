# The libraries compile in unity batches: most of a source file's compile time is the
# headers it shares with its neighbours, which a batch parses once. So names at file scope
# (anonymous namespaces, statics, macros, using-directives) must not repeat another file's
# of the same library. Turn it off to check that each file still builds alone.
option(LNT4_UNITY_LIBS "Compile the libraries in unity batches" ON)
set(LNT4_UNITY_LIB_BATCH 8 CACHE STRING "Source files per unity batch of a library (0: all)")
# Sources (paths from the top folder) that compile alone, each with only its own includes,
# even in a unity build: the check that what a change touched still builds alone, at the
# cost of those files only (tools/changed-sources lists them).
set(LNT4_COMPILE_ALONE "" CACHE STRING "Library sources that compile outside the unity batches")

function(lnt4_unity_library target)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ${LNT4_UNITY_LIBS}
                                               UNITY_BUILD_BATCH_SIZE ${LNT4_UNITY_LIB_BATCH})
    if(LNT4_UNITY_LIBS AND LNT4_COMPILE_ALONE)
        # Marked by full path in the target's own folder, whichever folder adds them later;
        # a file of another library is no source of this one and is left as it is.
        list(TRANSFORM LNT4_COMPILE_ALONE PREPEND "${PROJECT_SOURCE_DIR}/" OUTPUT_VARIABLE alone)
        set_source_files_properties(${alone} TARGET_DIRECTORY ${target}
                                    PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
endfunction()
