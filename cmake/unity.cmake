# The libraries compile in unity batches: most of a source file's compile time is the
# headers it shares with its neighbours, which a batch parses once. So names at file scope
# (anonymous namespaces, statics, macros, using-directives) must not repeat another file's
# of the same library. Turn it off to check that each file still builds alone.
option(LNT4_UNITY_LIBS "Compile the libraries in unity batches" ON)
set(LNT4_UNITY_LIB_BATCH 8 CACHE STRING "Source files per unity batch of a library (0: all)")

function(lnt4_unity_library target)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ${LNT4_UNITY_LIBS}
                                               UNITY_BUILD_BATCH_SIZE ${LNT4_UNITY_LIB_BATCH})
endfunction()
