# Runs an MS-ABI host on a plug-in under Wine and fails unless it reports a clean run (no
# fault, no trap, no failed check), declares the same operator and parameters as qvhost, the
# stand-in host, reads from the same DLL, and dumps the same output values, bit for bit, as the
# stand-in host's run of the same inputs (REFERENCE MODE). With CHANGE (arguments separated by
# ^), the host serves one value differently and the dumps must differ instead.
# Run as: cmake -DEMULATOR=... -DHOST=... -DPLUGIN=... -DQVHOST=... -DREFERENCE=... -DMODE=...
#         -DPYTHON=... -DCOMPARE=... -DWORK=... [-DFILE=...] [-DCHANGE=...] -P this
cmake_policy(VERSION 3.25)
foreach(var EMULATOR HOST PLUGIN QVHOST REFERENCE MODE PYTHON COMPARE WORK)
    if(NOT ${var})
        message(FATAL_ERROR "run_msabi_host: ${var} is not set")
    endif()
endforeach()
string(REPLACE "^" ";" change "${CHANGE}")

execute_process(COMMAND ${EMULATOR} ${HOST} ${PLUGIN} ${FILE} ${change}
    OUTPUT_FILE ${WORK}.host.txt ERROR_VARIABLE host_err RESULT_VARIABLE host_rc)
# The host's own lines, without its dump.
file(STRINGS ${WORK}.host.txt host_lines)
list(FILTER host_lines EXCLUDE REGEX "^dump> ")
string(REPLACE ";" "\n" host_out "${host_lines}")
message("${host_out}")
if(host_err)
    message("stderr: ${host_err}")
endif()

set(qvhost_args "")
if(FILE)
    set(qvhost_args --par n.File=${FILE})
endif()
execute_process(COMMAND ${EMULATOR} ${QVHOST} --node n=${PLUGIN} ${qvhost_args} --info
    OUTPUT_VARIABLE qvhost_out ERROR_VARIABLE qvhost_err RESULT_VARIABLE qvhost_rc)
if(NOT qvhost_rc EQUAL 0)
    message(FATAL_ERROR "qvhost failed (${qvhost_rc}): ${qvhost_err}")
endif()

# The operator line and the parameter lines, without qvhost's current values.
function(declarations text out)
    string(REPLACE "\r" "" text "${text}")
    string(REPLACE ";" "," text "${text}")
    string(REPLACE "\n" ";" lines "${text}")
    set(result "")
    set(in_parameters FALSE)
    foreach(line IN LISTS lines)
        if(line MATCHES "^node n: ")
            list(APPEND result "${line}")
        elseif(line STREQUAL "  parameters:")
            set(in_parameters TRUE)
        elseif(in_parameters AND line MATCHES "^    ")
            string(REGEX REPLACE "^(    [^ ]+ \\([^)]*\\)) = .*$" "\\1" line "${line}")
            list(APPEND result "${line}")
        else()
            set(in_parameters FALSE)
        endif()
    endforeach()
    set(${out} "${result}" PARENT_SCOPE)
endfunction()

declarations("${host_out}" from_host)
declarations("${qvhost_out}" from_qvhost)
list(LENGTH from_qvhost expected)
if(expected LESS 2)
    message(FATAL_ERROR "qvhost --info printed no operator line or no parameter:\n${qvhost_out}")
endif()
math(EXPR expected "${expected} - 1")
if(NOT from_host STREQUAL from_qvhost)
    string(REPLACE ";" "\n" a "${from_host}")
    string(REPLACE ";" "\n" b "${from_qvhost}")
    message(FATAL_ERROR "The MS-ABI host read other declarations than qvhost.\n"
                        "MS-ABI host:\n${a}\nqvhost:\n${b}")
endif()
message("operator line and ${expected} parameters agree with qvhost")

execute_process(COMMAND ${EMULATOR} ${REFERENCE} ${MODE} ${PLUGIN} ${FILE}
    OUTPUT_FILE ${WORK}.reference.txt ERROR_VARIABLE reference_err RESULT_VARIABLE reference_rc)
if(NOT reference_rc EQUAL 0)
    message(FATAL_ERROR "the stand-in host's run failed (${reference_rc}): ${reference_err}")
endif()
execute_process(COMMAND ${PYTHON} ${COMPARE} ${WORK}.host.txt ${WORK}.reference.txt
    OUTPUT_VARIABLE compared RESULT_VARIABLE compare_rc)
message("${compared}")
if(change)
    if(NOT compare_rc EQUAL 1)
        message(FATAL_ERROR "with ${CHANGE} served, the comparison saw no difference "
                            "(exit ${compare_rc})")
    endif()
elseif(NOT compare_rc EQUAL 0)
    message(FATAL_ERROR "the MS-ABI host's values differ from the stand-in host's "
                        "(${WORK}.host.txt, ${WORK}.reference.txt)")
endif()

if(NOT host_rc EQUAL 0)
    message(FATAL_ERROR "the MS-ABI host failed (exit ${host_rc})")
endif()
file(STRINGS ${WORK}.host.txt summary REGEX " 0 faults, 0 traps, 0 failed checks$")
if(NOT summary)
    message(FATAL_ERROR "the MS-ABI host printed no clean summary")
endif()
