# The rollout kit: slot buttons with their clipboard, drag and drop and floating editors,
# the instance-or-copy question, preset rollout bases and copy and paste.
target_sources(lnt4_plugin_objects PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/brush_button_user.cpp
    ${CMAKE_CURRENT_LIST_DIR}/cap_data_holder.cpp
    ${CMAKE_CURRENT_LIST_DIR}/color_mod_dlg_proc.cpp
    ${CMAKE_CURRENT_LIST_DIR}/curve_cap_dlg_proc.cpp
    ${CMAKE_CURRENT_LIST_DIR}/curve_ini.cpp
    ${CMAKE_CURRENT_LIST_DIR}/instance_or_copy.cpp
    ${CMAKE_CURRENT_LIST_DIR}/preset_dlg_proc.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sub_object_editor.cpp)
