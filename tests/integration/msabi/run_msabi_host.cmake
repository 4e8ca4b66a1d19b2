# Runs an MS-ABI host on a plug-in under Wine and fails unless it reports a clean run (no
# fault, no trap, no failed check) and declares the same operator and parameters as qvhost,
# the stand-in host, reads from the same DLL.
# With FILE (a picture file reader), both read FILE and their geometry's shape must agree.
# Run as: cmake -DEMULATOR=... -DHOST=... -DPLUGIN=... -DQVHOST=... [-DFILE=...] -P this
foreach(var EMULATOR HOST PLUGIN QVHOST)
    if(NOT ${var})
        message(FATAL_ERROR "run_msabi_host: ${var} is not set")
    endif()
endforeach()

execute_process(COMMAND ${EMULATOR} ${HOST} ${PLUGIN} ${FILE}
    OUTPUT_VARIABLE host_out ERROR_VARIABLE host_err RESULT_VARIABLE host_rc)
message("${host_out}")
if(host_err)
    message("stderr: ${host_err}")
endif()

set(qvhost_args "")
if(FILE)
    get_filename_component(geometry_file ${HOST} DIRECTORY)
    get_filename_component(plugin_name ${PLUGIN} NAME_WE)
    set(geometry_file ${geometry_file}/${plugin_name}.qvhost-geometry.txt)
    set(qvhost_args --par n.File=${FILE} --geometry n=${geometry_file})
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
math(EXPR expected "${expected} - 1")
if(NOT from_host STREQUAL from_qvhost)
    string(REPLACE ";" "\n" a "${from_host}")
    string(REPLACE ";" "\n" b "${from_qvhost}")
    message(FATAL_ERROR "The MS-ABI host read other declarations than qvhost.\n"
                        "MS-ABI host:\n${a}\nqvhost:\n${b}")
endif()
message("operator line and ${expected} parameters agree with qvhost")

# The geometry's point count, attributes and primitives (qvhost's point lines carry values
# written another way).
if(FILE)
    file(STRINGS ${geometry_file} qvhost_geometry REGEX "^[^0-9]")
    string(REPLACE "\r" "" host_text "${host_out}")
    string(REPLACE ";" "," host_text "${host_text}")
    string(REPLACE "\n" ";" host_lines "${host_text}")
    set(host_geometry "")
    foreach(line IN LISTS host_lines)
        if(line MATCHES "^geometry> (.*)$")
            list(APPEND host_geometry "${CMAKE_MATCH_1}")
        endif()
    endforeach()
    if(NOT host_geometry STREQUAL qvhost_geometry)
        string(REPLACE ";" "\n" a "${host_geometry}")
        string(REPLACE ";" "\n" b "${qvhost_geometry}")
        message(FATAL_ERROR "The MS-ABI host read other geometry than qvhost.\n"
                            "MS-ABI host:\n${a}\nqvhost:\n${b}")
    endif()
    list(LENGTH host_geometry geometry_lines)
    message("geometry (${geometry_lines} lines) agrees with qvhost")
endif()

if(NOT host_rc EQUAL 0)
    message(FATAL_ERROR "the MS-ABI host failed (exit ${host_rc})")
endif()
if(NOT host_out MATCHES " 0 faults, 0 traps, 0 failed checks")
    message(FATAL_ERROR "the MS-ABI host printed no clean summary")
endif()
