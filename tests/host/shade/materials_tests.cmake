list(APPEND HOST_SHADE_TEST_SOURCES
     ${CMAKE_CURRENT_LIST_DIR}/checker_map_test.cpp
     ${CMAKE_CURRENT_LIST_DIR}/mtl_list_test.cpp
     ${CMAKE_CURRENT_LIST_DIR}/multi_mtl_test.cpp
     ${CMAKE_CURRENT_LIST_DIR}/scene_light_desc_test.cpp
     ${CMAKE_CURRENT_LIST_DIR}/shade_context_test.cpp
     ${CMAKE_CURRENT_LIST_DIR}/shade_output_test.cpp
     ${CMAKE_CURRENT_LIST_DIR}/shader_test.cpp
     ${CMAKE_CURRENT_LIST_DIR}/std_cubic_test.cpp
     ${CMAKE_CURRENT_LIST_DIR}/std_mtl_test.cpp
     ${CMAKE_CURRENT_LIST_DIR}/uv_gen_test.cpp)
