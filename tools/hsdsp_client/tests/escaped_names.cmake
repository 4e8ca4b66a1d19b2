# Runs hsdsp_client beside a fake controller named "Red<ESC>[31m" (started first, up until the
# client has ended) and checks the client prints the name with the escape written out, never
# the byte.
# Run as: cmake -DRUN_BESIDE=... -DFAKE=... -DCLIENT=... [-DEMULATOR=...] -P this
string(ASCII 27 esc)
set(name "Red${esc}[31m")
execute_process(
    COMMAND ${RUN_BESIDE} ${CMAKE_CURRENT_BINARY_DIR}/escaped_names_fake.log "handshake port"
            ${EMULATOR} ${FAKE} --name "${name}" --address 127.0.9.21
            -- ${EMULATOR} ${CLIENT} list connect "${name}" exec "PLAY${esc}[2J"
    RESULT_VARIABLE results OUTPUT_VARIABLE output ERROR_VARIABLE errors TIMEOUT 300)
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
