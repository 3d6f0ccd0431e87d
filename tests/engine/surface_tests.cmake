# Mesh edge clusters and texture-map contexts.
list(APPEND ENGINE_TEST_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/mesh_edge_clusters_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/texmap_context_2d_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/texmap_context_3d_test.cpp
)
list(APPEND ENGINE_THREAD_TEST_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/mesh_edge_clusters_thread_test.cpp
)
