# Gathering of the engine's settings records from a line effect, its line sets and the
# line-functions materials of the rendered objects.
target_sources(lnt4_plugin_objects PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/gather_line_sets.cpp
    ${CMAKE_CURRENT_LIST_DIR}/line_function_info.cpp)
