# Module entry, exports and the class list.
target_sources(lnt4_plugin_objects PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/blend_color.cpp
    ${CMAKE_CURRENT_LIST_DIR}/class_list.cpp
    ${CMAKE_CURRENT_LIST_DIR}/lnt4_block_object.cpp
    ${CMAKE_CURRENT_LIST_DIR}/lnt4_class_desc.cpp
    ${CMAKE_CURRENT_LIST_DIR}/lnt4_single_ref_holder.cpp
    ${CMAKE_CURRENT_LIST_DIR}/menu.cpp
    ${CMAKE_CURRENT_LIST_DIR}/module_entry.cpp
    ${CMAKE_CURRENT_LIST_DIR}/static_interface.cpp)
