# Tests of the drawing group.
list(APPEND ENGINE_TEST_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/lattice_noise_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/pixel_blend_mode_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/stroke_geometry_test.cpp
)
list(APPEND ENGINE_THREAD_TEST_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/noise_table_test.cpp
)
