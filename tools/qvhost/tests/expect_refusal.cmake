# Runs qvhost with ARGS (^-separated) and passes when it exits non-zero with EXPECTED on stderr.
string(REPLACE "^" ";" arguments "${ARGS}")
execute_process(COMMAND ${EMULATOR} ${QVHOST} ${arguments}
                RESULT_VARIABLE result ERROR_VARIABLE errors OUTPUT_QUIET)
if(result EQUAL 0)
    message(FATAL_ERROR "qvhost accepted ${arguments}")
endif()
string(FIND "${errors}" "${EXPECTED}" at)
if(at EQUAL -1)
    message(FATAL_ERROR "qvhost said:\n${errors}\nexpected to find: ${EXPECTED}")
endif()
