# The visualiser operator's cook against its first version, and its marker cut read in place
# against a copied tail.
add_executable(glowscope_bench ${CMAKE_CURRENT_LIST_DIR}/glowscope_bench.cpp
                               ${CMAKE_CURRENT_LIST_DIR}/glowscope_first_version.cpp
                               ${CMAKE_CURRENT_LIST_DIR}/senders_first_version.cpp)
target_link_libraries(glowscope_bench PRIVATE qv_glowscope_operator qv_host qv_platform
                                              qv_visualiser_testing qv_network_isolation
                                              qv_fresh_process benchmark::benchmark
                                              qv_source_root qv_warnings)
target_compile_definitions(glowscope_bench PRIVATE QV_BINARY_DIR="${CMAKE_BINARY_DIR}")
add_dependencies(glowscope_bench glowscope)
