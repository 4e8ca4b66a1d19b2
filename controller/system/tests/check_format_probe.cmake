# Compiles format_mismatch_probe.cpp once per PROBE: 0 must compile, every other must be refused
# by the format check. Arguments: CXX, SOURCE, ROOT.
foreach(probe RANGE 0 5)
    execute_process(
        COMMAND ${CXX} -std=c++20 -fsyntax-only -I${ROOT} -DPROBE=${probe} ${SOURCE}
        RESULT_VARIABLE result
        ERROR_VARIABLE output)
    if(probe EQUAL 0)
        if(NOT result EQUAL 0)
            message(FATAL_ERROR "matching arguments were refused:\n${output}")
        endif()
    elseif(result EQUAL 0)
        message(FATAL_ERROR "probe ${probe}: mismatched arguments compiled")
    elseif(NOT output MATCHES "FormatArgumentsDoNotMatchTheFormat|constraint")
        message(FATAL_ERROR "probe ${probe} failed for another reason:\n${output}")
    endif()
endforeach()
