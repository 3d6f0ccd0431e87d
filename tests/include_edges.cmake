# Fails when a source file includes a header from a folder its own folder may not use:
# the engine and the stand-in host stand alone, the plug-in's floors include only
# downward (frame at the bottom; line, material and modifiers beside each other, none
# including another; the class list and the deliverables on top), and the host program
# reaches the plug-in only through the module it loads.
#   cmake -DSOURCE_DIR=<repository> -P include_edges.cmake
cmake_minimum_required(VERSION 3.25)
set(allowed_engine engine)
set(allowed_host host)
set(allowed_frame frame engine host)
set(allowed_line line frame engine host)
set(allowed_material material frame engine host)
set(allowed_modifiers modifiers frame engine host)
set(allowed_assembly assembly line material modifiers frame engine host)
set(allowed_dlt dlt assembly frame engine host)
set(allowed_lintra-host lintra-host host)
set(folders engine host frame line material modifiers assembly dlt lintra-host)

if(NOT SOURCE_DIR)
    message(FATAL_ERROR "SOURCE_DIR is not set")
endif()
set(faults 0)
foreach(folder IN LISTS folders)
    file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${folder}/*.h
         ${SOURCE_DIR}/${folder}/*.cpp)
    if(NOT files)
        message(SEND_ERROR "${folder}/ holds no sources: is SOURCE_DIR right?")
        math(EXPR faults "${faults} + 1")
    endif()
    foreach(file IN LISTS files)
        file(STRINGS ${SOURCE_DIR}/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"/]+/")
        foreach(line IN LISTS includes)
            string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"/]+)/.*$" "\\1" used "${line}")
            if(NOT used IN_LIST allowed_${folder})
                message(SEND_ERROR "${file}: ${folder}/ may not include ${used}/: ${line}")
                math(EXPR faults "${faults} + 1")
            endif()
        endforeach()
    endforeach()
endforeach()
if(faults GREATER 0)
    message(FATAL_ERROR "${faults} include(s) against the layers")
endif()
