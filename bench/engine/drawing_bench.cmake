# Benchmarks of the drawing group.
add_executable(pixel_blend_bench ${CMAKE_CURRENT_LIST_DIR}/pixel_blend_bench.cpp)
target_link_libraries(pixel_blend_bench PRIVATE lnt4_engine benchmark::benchmark lnt4_warnings)
# The drawing pass alone and the whole engine (detect, connect, draw).
add_executable(draw_bench ${CMAKE_CURRENT_LIST_DIR}/draw_bench.cpp)
target_link_libraries(draw_bench PRIVATE lnt4_engine benchmark::benchmark lnt4_warnings)
