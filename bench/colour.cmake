add_executable(colour_bench
    ${CMAKE_CURRENT_LIST_DIR}/colour_bench.cpp
    ${CMAKE_CURRENT_LIST_DIR}/colour_first_version.cpp)
target_link_libraries(colour_bench PRIVATE qv_colour benchmark::benchmark qv_warnings)
