# Tests of the drawing group.
list(APPEND ENGINE_TEST_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/brush_stamp_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/brush_tip_cache_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/draw_golden_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/draw_lines_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/fragment_layer_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/fragment_resolve_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/lattice_noise_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/pixel_blend_mode_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/png_image.cpp
    ${CMAKE_CURRENT_LIST_DIR}/stroke_geometry_test.cpp
)
list(APPEND ENGINE_THREAD_TEST_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/draw_lines_thread_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/noise_table_test.cpp
)
# The golden pictures of the drawing tests, read (and rewritten on purpose) in the source tree.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/draw_golden_test.cpp PROPERTIES
    COMPILE_DEFINITIONS LNT4_GOLDEN_DIR="${CMAKE_CURRENT_LIST_DIR}/golden")
# engine_test saves and reads PNG pictures (tests only; the engine itself links no libpng).
set(ENGINE_TEST_LIBS ${ENGINE_TEST_LIBS} PNG::PNG)
