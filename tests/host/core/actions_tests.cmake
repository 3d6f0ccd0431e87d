# The action tests read their texts from a small module compiled with the resource compiler.
set(actions_test_resources ${CMAKE_CURRENT_BINARY_DIR}/actions_test_resources.cpp)
add_custom_command(
    OUTPUT ${actions_test_resources}
    COMMAND lnt4_rescomp --output ${actions_test_resources} --accessor ActionsTestModuleImage
            ${CMAKE_CURRENT_LIST_DIR}/data/action_strings.en.txt
    DEPENDS lnt4_rescomp ${CMAKE_CURRENT_LIST_DIR}/data/action_strings.en.txt
    COMMENT "Compiling action test resources"
    VERBATIM)
list(APPEND HOST_CORE_TEST_SOURCES ${CMAKE_CURRENT_LIST_DIR}/actions_test.cpp ${actions_test_resources})
list(APPEND HOST_CORE_TEST_SOURCES ${CMAKE_CURRENT_LIST_DIR}/command_panel_test.cpp)
