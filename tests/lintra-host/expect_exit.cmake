# Runs PROGRAM with ARGS ('|'-separated, so that an argument may hold ';') and fails unless
# it exits with STATUS and, when EXPECT is given, writes EXPECT somewhere in its output.
# EXPECT_NO_FILE ('|'-separated) lists files the run must not write; they are removed first,
# so that a file left by an earlier run cannot hide one written now.
string(REPLACE "|" ";" _args "${ARGS}")
if(DEFINED EXPECT_NO_FILE)
    string(REPLACE "|" ";" _no_files "${EXPECT_NO_FILE}")
    file(REMOVE ${_no_files})
endif()
execute_process(COMMAND ${PROGRAM} ${_args} RESULT_VARIABLE _status OUTPUT_VARIABLE _out
                ERROR_VARIABLE _err)
if(NOT "${_status}" STREQUAL "${STATUS}")
    message(FATAL_ERROR "exit status ${_status}, expected ${STATUS}\n${_out}${_err}")
endif()
if(DEFINED EXPECT)
    string(FIND "${_out}${_err}" "${EXPECT}" _at)
    if(_at EQUAL -1)
        message(FATAL_ERROR "the output lacks \"${EXPECT}\":\n${_out}${_err}")
    endif()
endif()
foreach(_file IN LISTS _no_files)
    if(EXISTS "${_file}")
        message(FATAL_ERROR "the run wrote ${_file}, which it must not:\n${_out}${_err}")
    endif()
endforeach()
