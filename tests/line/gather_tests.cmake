#Tests of the gathering of engine settings from a line effect and of the line - functions
#material's record.
list(APPEND LINE_TEST_SOURCES ${CMAKE_CURRENT_LIST_DIR} /
     gather_line_sets_test.cpp ${CMAKE_CURRENT_LIST_DIR} / line_function_info_test.cpp)
