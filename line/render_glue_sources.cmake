# The render glue: notification handlers and render state, frame render info, object
# motion detectors and the adapters that hand host maps, curves, bitmaps and meshes to
# the engine.
target_sources(
    lnt4_plugin_objects
    PRIVATE ${CMAKE_CURRENT_LIST_DIR}/build_uv_mesh.cpp
            ${CMAKE_CURRENT_LIST_DIR}/line_effect_raster_for_bitmap.cpp
            ${CMAKE_CURRENT_LIST_DIR}/line_render_state.cpp
            ${CMAKE_CURRENT_LIST_DIR}/lnt4_curve_interface_for_max.cpp
            ${CMAKE_CURRENT_LIST_DIR}/lnt4_frame_render_info.cpp
            ${CMAKE_CURRENT_LIST_DIR}/lnt4_lib_shade_context.cpp
            ${CMAKE_CURRENT_LIST_DIR}/max_engine_convert.cpp
            ${CMAKE_CURRENT_LIST_DIR}/max_texmap_interface.cpp
            ${CMAKE_CURRENT_LIST_DIR}/mtl_tree.cpp
            ${CMAKE_CURRENT_LIST_DIR}/object_motion_detector.cpp
            ${CMAKE_CURRENT_LIST_DIR}/render_notifications.cpp)
