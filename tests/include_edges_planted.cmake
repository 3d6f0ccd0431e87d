# Runs include_edges.cmake on small planted trees: each include form it must follow fails
# the check and names its file, and the forms it must let through pass.
#   cmake -DWORK_DIR=<empty folder of the test's own> -P include_edges_planted.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT WORK_DIR)
    message(FATAL_ERROR "WORK_DIR is not set")
endif()
set(checker ${CMAKE_CURRENT_LIST_DIR}/include_edges.cmake)
set(folders engine host frame line material modifiers assembly dlt lintra-host)

# Rows: expected result; planted file; its text (escaped for CMake). "@" stands for a
# backslash-newline, which a list item cannot hold literally.
set(cases
    "fail|frame/angled.cpp|#include <line/lnt4_line.h>"
    "fail|frame/inline_part.inl|#include \"line/lnt4_line.h\""
    "fail|material/part.hpp|#include \"line/lnt4_line.h\""
    "fail|frame/continued_name.cpp|#include @  \"line/lnt4_line.h\""
    "fail|frame/continued_directive.cpp|  # @include <line/lnt4_line.h>"
    "fail|frame/relative.cpp|#include \"../line/lnt4_line.h\""
    "fail|frame/commented.cpp|#/* why */include /* it */ \"line/lnt4_line.h\""
    "fail|frame/next.cpp|#include_next <line/lnt4_line.h>"
    "fail|frame/computed.cpp|#include LINE_HEADER"
    "fail|engine/above.cpp|#include \"../../outside.h\""
    "fail|frame/host_path.cpp|#include \"host/ref/hold.h\""
    "fail|line/host_angled.cpp|#include <host/ref/hold.h>"
    "fail|frame/host_relative.cpp|#include \"../host/x.h\""
    "fail|dlt/host_continued.cpp|#include @  \"host/ref/hold.h\""
    "fail|host/sdk/stand_in_helpers.h|#pragma once"
    "pass|frame/down.cpp|#include \"engine/raster.h\"@#include <iparamb2.h>"
    "pass|host/sdk/iparamb2.h|#include \"host/pb2/x.h\""
    "pass|lintra-host/stand_in.cpp|#include \"host/x.h\""
    "pass|frame/library.cpp|#include <vector>@#include <nlohmann/json.hpp>@#include \"local.h\""
    "pass|line/sub/nested.h|#include \"../lnt4_line.h\"")

set(faults 0)
set(index 0)
foreach(row IN LISTS cases)
    string(REPLACE "|" ";" row "${row}")
    list(GET row 0 expected)
    list(GET row 1 planted)
    list(GET row 2 text)
    string(REPLACE "@" "\\\n" text "${text}")
    set(tree ${WORK_DIR}/case${index})
    math(EXPR index "${index} + 1")
    file(REMOVE_RECURSE ${tree})
    foreach(folder IN LISTS folders)
        file(WRITE ${tree}/${folder}/clean.h "#pragma once\n#include <vector>\n")
    endforeach()
    file(WRITE ${tree}/${planted} "${text}\n")
    execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${tree} -P ${checker}
                    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    string(FIND "${output}" "${planted}:" named)
    if(expected STREQUAL "fail" AND (result EQUAL 0 OR named EQUAL -1))
        message(SEND_ERROR "${planted} was not refused by name: ${text}\n${output}")
        math(EXPR faults "${faults} + 1")
    elseif(expected STREQUAL "pass" AND NOT result EQUAL 0)
        message(SEND_ERROR "${planted} was refused: ${text}\n${output}")
        math(EXPR faults "${faults} + 1")
    endif()
endforeach()
file(REMOVE_RECURSE ${WORK_DIR})
if(faults GREATER 0)
    message(FATAL_ERROR "${faults} planted case(s) judged wrongly")
endif()
