# Tests of the render glue: frame render info, render state and notifications, motion
# detectors and the host adapters.
list(APPEND LINE_TEST_SOURCES
     ${CMAKE_CURRENT_LIST_DIR}/build_uv_mesh_test.cpp
     ${CMAKE_CURRENT_LIST_DIR}/host_adapters_test.cpp
     ${CMAKE_CURRENT_LIST_DIR}/lnt4_frame_render_info_test.cpp
     ${CMAKE_CURRENT_LIST_DIR}/object_motion_detector_test.cpp
     ${CMAKE_CURRENT_LIST_DIR}/render_notifications_test.cpp)
