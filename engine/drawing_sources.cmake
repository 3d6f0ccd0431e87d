# Sources of the drawing group.
target_sources(lnt4_engine PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/brush_stamp.cpp
    ${CMAKE_CURRENT_LIST_DIR}/brush_tip_cache.cpp
    ${CMAKE_CURRENT_LIST_DIR}/fragment_layer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/fragment_resolve.cpp
    ${CMAKE_CURRENT_LIST_DIR}/lattice_noise.cpp
    ${CMAKE_CURRENT_LIST_DIR}/noise_table.cpp
    ${CMAKE_CURRENT_LIST_DIR}/pixel_blend_mode.cpp
    ${CMAKE_CURRENT_LIST_DIR}/stroke_geometry.cpp
)
