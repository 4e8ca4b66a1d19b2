# Runs a command-line tool and checks how it ends: its exit code (a number, or "nonzero" for any
# failure) and a text its output holds (stdout and stderr together).
# Run as: cmake -DPROGRAM=... [-DEMULATOR=...] -DARGS=a^b^c -DEXIT=... -DEXPECTED=... -P this
string(REPLACE "^" ";" arguments "${ARGS}")
execute_process(COMMAND ${EMULATOR} ${PROGRAM} ${arguments}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors
                TIMEOUT 60)
set(said "${output}${errors}")
if(EXIT STREQUAL "nonzero")
    if(result EQUAL 0)
        message(FATAL_ERROR "${PROGRAM} accepted ${arguments}; it said:\n${said}")
    endif()
elseif(NOT result STREQUAL EXIT)
    message(FATAL_ERROR "${PROGRAM} ${arguments} ended with ${result}, not ${EXIT}; it said:\n${said}")
endif()
string(FIND "${said}" "${EXPECTED}" at)
if(at EQUAL -1)
    message(FATAL_ERROR "${PROGRAM} said:\n${said}\nexpected to find: ${EXPECTED}")
endif()
