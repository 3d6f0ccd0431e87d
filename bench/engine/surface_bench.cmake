# Benchmarks of the mesh edge clusters.
add_executable(mesh_edge_clusters_bench ${CMAKE_CURRENT_LIST_DIR}/mesh_edge_clusters_bench.cpp)
target_link_libraries(mesh_edge_clusters_bench PRIVATE lnt4_engine benchmark::benchmark
                                                       lnt4_warnings)
