# Benchmarks of the face trees and the face query.
add_executable(face_tree_bench ${CMAKE_CURRENT_LIST_DIR}/face_tree_bench.cpp)
target_link_libraries(face_tree_bench PRIVATE lnt4_engine benchmark::benchmark lnt4_warnings)
