# Appends the detection pass's tests.
list(APPEND ENGINE_TEST_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/detect_lines_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/intersection_lines_test.cpp
)
list(APPEND ENGINE_THREAD_TEST_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/chunked_task_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/detect_lines_thread_test.cpp
)
