add_executable(color_bench
    ${CMAKE_CURRENT_LIST_DIR}/color_bench.cpp
    ${CMAKE_CURRENT_LIST_DIR}/color_first_version.cpp)
target_link_libraries(color_bench PRIVATE qv_color benchmark::benchmark qv_source_root
                                          qv_warnings)
