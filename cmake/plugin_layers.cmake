# The plug-in's floors are object libraries that use only the floors below them, so that no
# circle grows between them. Object libraries never link on their own: the FloorLinks
# tests (tests/floor_links/) link each floor alone against the floors below it and the
# module's seams, so a call to a floor above fails there, and IncludeEdges
# (tests/include_edges.cmake) holds the same edges for headers.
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
