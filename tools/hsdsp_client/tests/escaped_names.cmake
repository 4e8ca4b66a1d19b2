# Runs a fake controller named "Red<ESC>[31m" beside hsdsp_client (as one pipeline, so both run
# at once) and checks the client prints the name with the escape written out, never the byte.
string(ASCII 27 esc)
set(name "Red${esc}[31m")
execute_process(
    COMMAND ${EMULATOR} ${FAKE} --name "${name}" --address 127.0.9.21 --seconds 6
    COMMAND ${EMULATOR} ${CLIENT} list connect "${name}" exec "PLAY${esc}[2J"
    RESULT_VARIABLE results OUTPUT_VARIABLE output ERROR_VARIABLE errors TIMEOUT 60)
message(STATUS "hsdsp_client said:\n${output}${errors}")
string(FIND "${output}" "${esc}" raw)
if(NOT raw EQUAL -1)
    message(FATAL_ERROR "an ESC byte reached the output")
endif()
foreach(line
        "list: Red\\x1b[31m (127.0.9.21)"
        "connect Red\\x1b[31m: ok"
        "exec PLAY\\x1b[2J: ok")
    string(FIND "${output}" "${line}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "expected the line: ${line}")
    endif()
endforeach()
