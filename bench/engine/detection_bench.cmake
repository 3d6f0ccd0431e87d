# Benchmarks of the detection pass.
add_executable(detect_bench ${CMAKE_CURRENT_LIST_DIR}/detect_bench.cpp)
target_link_libraries(detect_bench PRIVATE lnt4_engine benchmark::benchmark lnt4_warnings)
