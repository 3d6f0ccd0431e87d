# Appends the module group's tests to FRAME_TEST_SOURCES.
list(APPEND FRAME_TEST_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/blend_color_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/class_list_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/lnt4_single_ref_holder_test.cpp)
