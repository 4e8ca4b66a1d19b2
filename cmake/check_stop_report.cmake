# Runs a tool as a server beside a command with scripts/run-beside (the command starts once the
# tool says READY; the tool gets SIGTERM once the command has ended) and checks that the tool
# then ended its work and printed its report: EXPECTED (lines separated by ^) in its output.
# Run as: cmake -DRUN_BESIDE=... -DLOG=... -DREADY=... -DSERVER=a^b -DCOMMAND=a^b
#               -DEXPECTED=... -P this
string(REPLACE "^" ";" server "${SERVER}")
string(REPLACE "^" ";" command "${COMMAND}")
string(REPLACE "^" "\n" expected "${EXPECTED}")
execute_process(COMMAND ${RUN_BESIDE} ${LOG} ${READY} ${server} -- ${command}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors TIMEOUT 120)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "run-beside ended with ${result}:\n${output}${errors}")
endif()
file(READ ${LOG} said)
string(FIND "${said}" "${expected}" at)
if(at EQUAL -1)
    message(FATAL_ERROR "${SERVER} said:\n${said}\nexpected to find:\n${expected}")
endif()
