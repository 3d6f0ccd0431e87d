# Render loop, render contexts, effects, elements, bitmaps and the small renderer.
target_sources(
    lintra_host
    PRIVATE ${CMAKE_CURRENT_LIST_DIR}/bitmap.cpp
            ${CMAKE_CURRENT_LIST_DIR}/check_abort_callback.cpp
            ${CMAKE_CURRENT_LIST_DIR}/host_render_context.cpp
            ${CMAKE_CURRENT_LIST_DIR}/ray_caster.cpp
            ${CMAKE_CURRENT_LIST_DIR}/render_element.cpp
            ${CMAKE_CURRENT_LIST_DIR}/render_global_context.cpp
            ${CMAKE_CURRENT_LIST_DIR}/render_instance.cpp
            ${CMAKE_CURRENT_LIST_DIR}/render_loop.cpp
            ${CMAKE_CURRENT_LIST_DIR}/renderer.cpp
            ${CMAKE_CURRENT_LIST_DIR}/render_effect.cpp)
