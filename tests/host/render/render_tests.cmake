# Tests of the render module. The ones that run render threads (without the plug-in) have
# their own executable for the thread-sanitizer tree.
list(APPEND HOST_RENDER_TEST_SOURCES bitmap_test.cpp check_abort_callback_test.cpp
     render_instance_test.cpp)
lnt4_add_test_executable(host_render_thread_test SOURCES renderer_test.cpp render_loop_test.cpp
                         LIBS lintra_host LABELS thread)
