target_sources(lintra_host PRIVATE ${CMAKE_CURRENT_LIST_DIR}/curve_ctl.cpp)
