# Linked to the shared library, as a program of HSDsp's is: the calls go through its exports.
add_executable(client_bench ${CMAKE_CURRENT_LIST_DIR}/client_bench.cpp)
target_link_libraries(client_bench PRIVATE HSDsp fake_controller_lib qv_platform
                                           benchmark::benchmark qv_source_root qv_warnings)
