add_executable(engine_bench ${CMAKE_CURRENT_LIST_DIR}/engine_bench.cpp)
target_link_libraries(engine_bench PRIVATE qv_engine qv_rayforge_operator qv_host
                                           benchmark::benchmark qv_source_root qv_warnings)
