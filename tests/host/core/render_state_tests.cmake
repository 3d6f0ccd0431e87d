# Tests of the core interface's render state.
list(APPEND HOST_CORE_TEST_SOURCES render_state_test.cpp)
