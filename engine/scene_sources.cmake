# Value types, scene, render objects and derived data.
target_sources(lnt4_engine PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/blend_mode.cpp
    ${CMAKE_CURRENT_LIST_DIR}/raster.cpp
    ${CMAKE_CURRENT_LIST_DIR}/render_object_info_ex.cpp
    ${CMAKE_CURRENT_LIST_DIR}/scene.cpp
)
