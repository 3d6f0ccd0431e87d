# The plug-in's floors are object libraries that link only the floors below them, so a
# wrong-way dependency fails to link instead of growing a circle; the include check in
# tests/ holds the same edges for headers.
set(LNT4_PLUGIN_LAYERS lnt4_frame lnt4_line lnt4_material lnt4_modifiers lnt4_assembly)

function(lnt4_plugin_layer target)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
    add_library(${target} OBJECT ${ARG_SOURCES})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${ARG_DEPENDS} PRIVATE lnt4_warnings)
    set_target_properties(${target} PROPERTIES CXX_VISIBILITY_PRESET hidden
                                               VISIBILITY_INLINES_HIDDEN ON)
    lnt4_unity_library(${target})
endfunction()
