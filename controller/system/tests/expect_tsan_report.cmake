# Runs PROGRAM with ARG under ThreadSanitizer and passes only when the sanitizer reports exactly
# one finding, of the kind KIND, in the function FUNCTION, and fails the run for it.
set(ENV{TSAN_OPTIONS} "exitcode=66")
execute_process(COMMAND ${PROGRAM} ${ARG} RESULT_VARIABLE result OUTPUT_VARIABLE out
                ERROR_VARIABLE out)
string(REGEX MATCHALL "WARNING: ThreadSanitizer: [^(\n]*" reports "${out}")
list(LENGTH reports count)
if(NOT result EQUAL 66 OR NOT count EQUAL 1 OR NOT reports MATCHES "${KIND}"
   OR NOT out MATCHES "${FUNCTION}")
    message(FATAL_ERROR "expected one report of ${KIND} in ${FUNCTION}, exit 66; "
                        "got ${count} report(s) (${reports}), exit ${result}:\n${out}")
endif()
message(STATUS "reported as expected: ${reports}")
