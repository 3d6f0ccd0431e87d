# Benchmarks of the drawing group.
add_executable(pixel_blend_bench ${CMAKE_CURRENT_LIST_DIR}/pixel_blend_bench.cpp)
target_link_libraries(pixel_blend_bench PRIVATE lnt4_engine benchmark::benchmark lnt4_warnings)
