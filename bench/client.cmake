add_executable(client_bench ${CMAKE_CURRENT_LIST_DIR}/client_bench.cpp)
target_link_libraries(client_bench PRIVATE hsdsp_client fake_controller_lib benchmark::benchmark
                                           qv_source_root qv_warnings)
