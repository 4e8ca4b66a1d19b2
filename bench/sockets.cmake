add_executable(sockets_bench ${CMAKE_CURRENT_LIST_DIR}/sockets_bench.cpp)
target_link_libraries(sockets_bench PRIVATE hsdsp_lsockwin benchmark::benchmark qv_source_root
                                            qv_warnings)
