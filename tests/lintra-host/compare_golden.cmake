# Runs `lintra-host info PLUGIN --params` in a fresh, empty root folder (so no defaults file
# of an earlier run changes a default) and fails unless the output equals GOLDEN line for
# line; on a difference it prints a unified diff, golden first.
# Needs PROGRAM, PLUGIN, GOLDEN and WORK (a folder the test owns).
foreach(_var PROGRAM PLUGIN GOLDEN WORK)
    if(NOT DEFINED ${_var})
        message(FATAL_ERROR "compare_golden.cmake needs ${_var}")
    endif()
endforeach()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/root)
execute_process(COMMAND ${PROGRAM} info ${PLUGIN} --params --root ${WORK}/root
                OUTPUT_FILE ${WORK}/params.txt ERROR_VARIABLE _err RESULT_VARIABLE _status)
if(NOT _status EQUAL 0)
    message(FATAL_ERROR "lintra-host exited with ${_status}\n${_err}")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${GOLDEN} ${WORK}/params.txt
                RESULT_VARIABLE _same)
if(NOT _same EQUAL 0)
    # The diff goes straight to the output: message() would rewrap its lines.
    find_program(_diff diff)
    if(_diff)
        execute_process(COMMAND ${_diff} -u ${GOLDEN} ${WORK}/params.txt)
    endif()
    message(FATAL_ERROR "the stored data differ from ${GOLDEN} (diff above); if the change "
                        "is meant, copy ${WORK}/params.txt over it.")
endif()
