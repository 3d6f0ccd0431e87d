# Control extensions, the delayed-callback window, and the host's interface colours.
target_sources(lnt4_plugin_objects PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/control_extensions.cpp
    ${CMAKE_CURRENT_LIST_DIR}/delay_callback.cpp
    ${CMAKE_CURRENT_LIST_DIR}/icons_and_colors.cpp)
