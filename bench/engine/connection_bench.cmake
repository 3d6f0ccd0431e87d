# Benchmarks of the connection group.
add_executable(connect_bench ${CMAKE_CURRENT_LIST_DIR}/connect_bench.cpp)
target_link_libraries(connect_bench PRIVATE lnt4_engine benchmark::benchmark lnt4_warnings)
