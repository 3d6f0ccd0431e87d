# Tests of the line effect's objects: line sets and their blocks, progress windows, and
# the effect rendering lines end to end.
list(APPEND LINE_TEST_SOURCES
     ${CMAKE_CURRENT_LIST_DIR}/lnt4_lineset_blocks_test.cpp
     ${CMAKE_CURRENT_LIST_DIR}/lnt4_lineset_test.cpp
     ${CMAKE_CURRENT_LIST_DIR}/line_render_test.cpp
     ${CMAKE_CURRENT_LIST_DIR}/lnt4_line_test.cpp
     ${CMAKE_CURRENT_LIST_DIR}/modeless_check_abort_callback_test.cpp)
