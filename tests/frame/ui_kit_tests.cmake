# Appends the rollout kit's tests to FRAME_TEST_SOURCES. The dialogs the tests drive come
# from a small module compiled from data/ with the resource compiler.
set(ui_kit_test_resources ${CMAKE_CURRENT_BINARY_DIR}/ui_kit_test_resources.cpp)
add_custom_command(
    OUTPUT ${ui_kit_test_resources}
    COMMAND lnt4_rescomp --output ${ui_kit_test_resources} --accessor UiKitTestModuleImage
            ${CMAKE_CURRENT_LIST_DIR}/data/ui_kit_dialogs.en.txt
    DEPENDS lnt4_rescomp ${CMAKE_CURRENT_LIST_DIR}/data/ui_kit_dialogs.en.txt
    COMMENT "Compiling the rollout kit's test resources"
    VERBATIM)
list(APPEND FRAME_TEST_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/brush_button_user_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/color_mod_dlg_proc_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/curve_cap_dlg_proc_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/preset_dlg_proc_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sub_object_editor_test.cpp
    ${ui_kit_test_resources})
