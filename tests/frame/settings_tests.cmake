# Appends the settings group's tests to FRAME_TEST_SOURCES.
list(APPEND FRAME_TEST_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/folders_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ini_handler_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/language_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/list_container_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/mem_ini_handler_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/message_box_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/param_ini_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/save_failure_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/settings_file_test.cpp)
