# The edge detection pass and the intersection lines.
target_sources(lnt4_engine PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/edge_classification.cpp
    ${CMAKE_CURRENT_LIST_DIR}/edge_visibility.cpp
    ${CMAKE_CURRENT_LIST_DIR}/intersection_lines.cpp
)
