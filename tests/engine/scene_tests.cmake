# Appends to ENGINE_TEST_SOURCES (and ENGINE_THREAD_TEST_SOURCES for thread tests).
list(APPEND ENGINE_TEST_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/blend_mode_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/chunk_array_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/geometry_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/random16_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/raster_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/render_object_info_ex_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/render_object_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/scene_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/scene_view_test.cpp
)
list(APPEND ENGINE_THREAD_TEST_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/render_object_info_ex_thread_test.cpp
)
