# Actions and menus, and the command panel's edit session.
target_sources(lintra_host PRIVATE ${CMAKE_CURRENT_LIST_DIR}/action_table.cpp
                                   ${CMAKE_CURRENT_LIST_DIR}/action_manager.cpp
                                   ${CMAKE_CURRENT_LIST_DIR}/command_panel.cpp
                                   ${CMAKE_CURRENT_LIST_DIR}/menu_manager.cpp)
