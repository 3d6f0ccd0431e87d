# Folders, registry, language, messages, ini encoding and list containers.
target_sources(lnt4_plugin_objects PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/folders.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ini_handler.cpp
    ${CMAKE_CURRENT_LIST_DIR}/language.cpp
    ${CMAKE_CURRENT_LIST_DIR}/list_container.cpp
    ${CMAKE_CURRENT_LIST_DIR}/mem_ini_handler.cpp
    ${CMAKE_CURRENT_LIST_DIR}/message_box.cpp
    ${CMAKE_CURRENT_LIST_DIR}/param_ini.cpp
    ${CMAKE_CURRENT_LIST_DIR}/save_failure.cpp
    ${CMAKE_CURRENT_LIST_DIR}/settings_file.cpp)
