# Benchmarks of the runtime.
add_executable(thread_manager_bench ${CMAKE_CURRENT_LIST_DIR}/thread_manager_bench.cpp)
target_link_libraries(thread_manager_bench PRIVATE lnt4_engine benchmark::benchmark lnt4_warnings)
