set(QV_CMAKE_DIR ${CMAKE_CURRENT_LIST_DIR})

# The repository root, from which every include names its file. Each target that compiles
# sources links it privately and no library hands it on: which folder may include which is the
# layering check's rule (tools/layering), not what an include path happens to reach.
add_library(qv_source_root INTERFACE)
target_include_directories(qv_source_root INTERFACE ${CMAKE_SOURCE_DIR})

# `plugins` builds every plug-in library and nothing else.
add_custom_target(plugins)

# Every test carries the label of its tier, so that `ctest -L TIER` runs one tier:
#   unit        one subsystem's code in a test program, with stand-ins at its edges (the
#               stand-in host, fake controllers, loopback sockets) and the build's own checks;
#   integration several subsystems together in one test program, and the export tables of the
#               built libraries;
#   end-to-end  built programs and libraries driven from outside as their users drive them:
#               the tools' command lines, the whole chain from a file to the datagrams, HSDsp
#               through its exports.
set(QV_TEST_TIERS unit integration end-to-end)

# qv_add_test(NAME SOURCES ... LIBS ... [COMMAND ...] [TIER tier]): one GoogleTest executable
# and one ctest entry, which runs COMMAND when given (the program itself by default), labelled
# with its tier (unit by default).
# Run from the build folder; QV_SHARED_DATA_DIR tells tests where the reference data is.
function(qv_add_test name)
    cmake_parse_arguments(ARG "" "TIER" "SOURCES;LIBS;COMMAND" ${ARGN})
    if(NOT ARG_TIER)
        set(ARG_TIER unit)
    endif()
    if(NOT ARG_TIER IN_LIST QV_TEST_TIERS)
        message(FATAL_ERROR "qv_add_test(${name}): unknown tier ${ARG_TIER}")
    endif()
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main
                                          qv_source_root qv_warnings qv_sanitizers)
    target_compile_definitions(${name} PRIVATE
        QV_SHARED_DATA_DIR="${QV_SHARED_DATA_DIR}"
        QV_BINARY_DIR="${CMAKE_BINARY_DIR}")
    if(CMAKE_CROSSCOMPILING)
        target_link_options(${name} PRIVATE -static)
    endif()
    # g++ 12 at -O2 reports use-after-free and overlapping copies inside libstdc++'s own
    # vector and string code where the tests' fixtures inline it; the sanitized native build
    # checks the same code for real.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
        target_compile_options(${name} PRIVATE -Wno-use-after-free -Wno-restrict)
    endif()
    if(NOT ARG_COMMAND)
        set(ARG_COMMAND ${name})
    endif()
    add_test(NAME ${name} COMMAND ${ARG_COMMAND})
    set_tests_properties(${name} PROPERTIES TIMEOUT 600 LABELS ${ARG_TIER})
endfunction()

# qv_add_plugin(NAME OUTPUT_NAME SOURCES ... LIBS ... DEF file): a loadable plug-in library.
# It exports its C entry points and nothing else: a .def file on Windows, hidden
# visibility elsewhere.
function(qv_add_plugin name)
    cmake_parse_arguments(ARG "" "OUTPUT_NAME;DEF" "SOURCES;LIBS" ${ARGN})
    add_library(${name} MODULE ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} qv_source_root qv_warnings qv_sanitizers)
    set_target_properties(${name} PROPERTIES
        OUTPUT_NAME "${ARG_OUTPUT_NAME}"
        PREFIX ""
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON
        LIBRARY_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/plugins")
    if(WIN32)
        # -static also pulls in winpthread, so the DLL needs no mingw runtime DLL beside it.
        target_sources(${name} PRIVATE ${ARG_DEF})
        target_link_options(${name} PRIVATE -static -static-libgcc -static-libstdc++)
        qv_check_dll_exports(${name} ${ARG_DEF})
    endif()
    add_dependencies(plugins ${name})
endfunction()

# qv_check_dll_exports(TARGET DEF): a test that the library exports exactly the names of the
# .def file and, on Windows, imports no mingw runtime DLL.
function(qv_check_dll_exports name def)
    if(WIN32)
        set(lister -DOBJDUMP=${CMAKE_OBJDUMP})
    else()
        set(lister -DNM=${CMAKE_NM})
    endif()
    add_test(NAME ${name}_dll_exports
             COMMAND ${CMAKE_COMMAND} -DDLL=$<TARGET_FILE:${name}> -DDEF=${def} ${lister}
                     -P ${QV_CMAKE_DIR}/check_dll.cmake)
    set_tests_properties(${name}_dll_exports PROPERTIES LABELS integration)
endfunction()

# qv_add_command_line_tests(ROW...): one test per row "name|target|exit|expected|arguments": the
# tool TARGET run with the arguments (^-separated) must end with EXIT (a code, or "nonzero") and
# say EXPECTED on stdout or stderr.
function(qv_add_command_line_tests)
    foreach(row ${ARGN})
        string(REPLACE "|" ";" parts "${row}")
        list(GET parts 0 name)
        list(GET parts 1 target)
        list(GET parts 2 exit)
        list(GET parts 3 expected)
        list(LENGTH parts length)
        set(arguments "")
        if(length GREATER 4)
            list(GET parts 4 arguments)
        endif()
        add_test(NAME ${name}
                 COMMAND ${CMAKE_COMMAND} "-DPROGRAM=$<TARGET_FILE:${target}>"
                         "-DEMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}" "-DARGS=${arguments}"
                         "-DEXIT=${exit}" "-DEXPECTED=${expected}"
                         -P ${QV_CMAKE_DIR}/check_command_line.cmake)
        set_tests_properties(${name} PROPERTIES LABELS end-to-end)
    endforeach()
endfunction()
