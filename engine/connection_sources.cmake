# Sources of the connection group: end-point matching, stroke chaining and far connect.
# The pass's entry, connect_lines.cpp, is listed with the runtime sources.
target_sources(lnt4_engine PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/endpoint_matching.cpp
    ${CMAKE_CURRENT_LIST_DIR}/far_connect.cpp
    ${CMAKE_CURRENT_LIST_DIR}/stroke_chaining.cpp
)
