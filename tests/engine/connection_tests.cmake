# Tests of the connection group.
list(APPEND ENGINE_TEST_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/connect_lines_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/endpoint_matching_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/far_connect_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/stroke_chaining_test.cpp
)
list(APPEND ENGINE_THREAD_TEST_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/connect_lines_thread_test.cpp
)
