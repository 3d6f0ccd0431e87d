# Mesh edge clusters and texture-map contexts.
target_sources(lnt4_engine PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/mesh_edge_clusters.cpp
    ${CMAKE_CURRENT_LIST_DIR}/texmap_context_3d.cpp
)
