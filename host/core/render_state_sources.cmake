# The render state of the core interface: effect list, render settings, abort and cancel.
target_sources(lintra_host PRIVATE ${CMAKE_CURRENT_LIST_DIR}/render_state.cpp)
