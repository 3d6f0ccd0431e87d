# The line effect's own objects: line sets and their blocks, progress and abort windows,
# the render drivers.
target_sources(lnt4_plugin_objects PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/dummy_check_abort_callback.cpp
    ${CMAKE_CURRENT_LIST_DIR}/lnt4_line_effect_delegate.cpp
    ${CMAKE_CURRENT_LIST_DIR}/lnt4_lineset_blocks.cpp
    ${CMAKE_CURRENT_LIST_DIR}/modeless_check_abort_callback.cpp
    ${CMAKE_CURRENT_LIST_DIR}/render_drivers.cpp)
