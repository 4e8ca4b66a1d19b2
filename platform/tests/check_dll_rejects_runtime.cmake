# Links a probe DLL against mingw's shared runtime (as a plain `g++ -shared` would) and
# expects check_dll.cmake to refuse it for that reason.
# Run as: cmake -DCXX=... -DOBJDUMP=... -DSOURCE=... -DDEF=... -DWORK=... -P this file
set(dll ${WORK}/dynamic_runtime_probe.dll)
execute_process(COMMAND ${CXX} -shared -o ${dll} ${SOURCE} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cannot link ${dll}")
endif()
execute_process(
    COMMAND ${CMAKE_COMMAND} -DDLL=${dll} -DDEF=${DEF} -DOBJDUMP=${OBJDUMP}
            -P ${CMAKE_CURRENT_LIST_DIR}/../../cmake/check_dll.cmake
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(rc EQUAL 0 OR NOT out MATCHES "imports the mingw runtime DLL libstdc\\+\\+-6.dll")
    message(FATAL_ERROR "check_dll accepted a DLL that needs mingw's runtime:\n${out}")
endif()
