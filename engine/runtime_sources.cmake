# Worker-thread manager, settings records and the line effect facade.
target_sources(lnt4_engine PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/connect_lines.cpp
    ${CMAKE_CURRENT_LIST_DIR}/connection_settings.cpp
    ${CMAKE_CURRENT_LIST_DIR}/detect_lines.cpp
    ${CMAKE_CURRENT_LIST_DIR}/detection_settings.cpp
    ${CMAKE_CURRENT_LIST_DIR}/draw_lines.cpp
    ${CMAKE_CURRENT_LIST_DIR}/draw_settings.cpp
    ${CMAKE_CURRENT_LIST_DIR}/line_effect.cpp
    ${CMAKE_CURRENT_LIST_DIR}/line_effect_delegate.cpp
    ${CMAKE_CURRENT_LIST_DIR}/line_effect_raster.cpp
    ${CMAKE_CURRENT_LIST_DIR}/line_effect_thread_manager_delegate.cpp
    ${CMAKE_CURRENT_LIST_DIR}/thread_manager.cpp
)
