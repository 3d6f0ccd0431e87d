# Runs PROGRAM with ARGS ('|'-separated, so that an argument may hold ';') and fails unless
# it exits with STATUS and, when EXPECT is given, writes EXPECT somewhere in its output.
string(REPLACE "|" ";" _args "${ARGS}")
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
