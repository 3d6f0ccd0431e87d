# Appends the extensions group's tests to FRAME_TEST_SOURCES.
list(APPEND FRAME_TEST_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/control_extensions_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/delay_callback_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/icons_and_colors_test.cpp)
