add_executable(colour_bench ${CMAKE_CURRENT_LIST_DIR}/colour_bench.cpp)
target_link_libraries(colour_bench PRIVATE qv_colour benchmark::benchmark qv_warnings)
