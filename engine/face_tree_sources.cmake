# Face trees and the scene-wide face query over them.
target_sources(lnt4_engine PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/face_tree_query.cpp
    ${CMAKE_CURRENT_LIST_DIR}/isect_tree.cpp
)
