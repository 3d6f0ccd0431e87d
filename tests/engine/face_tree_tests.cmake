# Appends to ENGINE_TEST_SOURCES (and ENGINE_THREAD_TEST_SOURCES for thread tests).
list(APPEND ENGINE_TEST_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/face_tree_query_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/isect_tree_test.cpp
)
list(APPEND ENGINE_THREAD_TEST_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/face_tree_query_thread_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/isect_tree_thread_test.cpp
)
