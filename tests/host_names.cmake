# Fails when a source of the plug-in's floors names anything of the stand-in host's own
# namespace: the plug-in calls its host only by the SDK's and Win32's own names.
#   cmake -DSOURCE_DIR=<repository> -P host_names.cmake
cmake_minimum_required(VERSION 3.25)
set(floors frame line material modifiers assembly dlt)
if(NOT SOURCE_DIR)
    message(FATAL_ERROR "SOURCE_DIR is not set")
endif()
set(faults 0)
foreach(folder IN LISTS floors)
    file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${folder}/*.h
         ${SOURCE_DIR}/${folder}/*.hpp ${SOURCE_DIR}/${folder}/*.inl
         ${SOURCE_DIR}/${folder}/*.cpp)
    if(NOT files)
        message(SEND_ERROR "${folder}/ holds no sources: is SOURCE_DIR right?")
        math(EXPR faults "${faults} + 1")
    endif()
    foreach(file IN LISTS files)
        # "host ::" and "host::" alike, and a using-directive or an alias that would hide
        # the name.
        file(STRINGS ${SOURCE_DIR}/${file} lines
             REGEX "(^|[^A-Za-z0-9_])host[ \t]*::|namespace[ \t]+([A-Za-z0-9_]+[ \t]*=[ \t]*)?host([^A-Za-z0-9_]|$)")
        foreach(line IN LISTS lines)
            string(STRIP "${line}" line)
            message(SEND_ERROR "${file}: names the stand-in's own host:: namespace: ${line}")
            math(EXPR faults "${faults} + 1")
        endforeach()
    endforeach()
endforeach()
if(faults GREATER 0)
    message(FATAL_ERROR "${faults} line(s) name host::")
endif()
