# Benchmarks of the scene data.
add_executable(bench_scene_setup ${CMAKE_CURRENT_LIST_DIR}/scene_setup_bench.cpp)
target_link_libraries(bench_scene_setup PRIVATE lnt4_engine benchmark::benchmark lnt4_warnings)
