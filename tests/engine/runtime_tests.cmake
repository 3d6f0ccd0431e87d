# Appends to ENGINE_TEST_SOURCES (and ENGINE_THREAD_TEST_SOURCES for thread tests).
list(APPEND ENGINE_TEST_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/connection_settings_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/detection_settings_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/draw_settings_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/line_effect_raster_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/line_effect_test.cpp
)
list(APPEND ENGINE_THREAD_TEST_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/line_effect_thread_manager_delegate_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/thread_manager_test.cpp
)
