# The laser output operator's cook through the stand-in host, on the host's example shapes.
add_executable(rayforge_bench ${CMAKE_CURRENT_LIST_DIR}/rayforge_bench.cpp)
target_link_libraries(rayforge_bench PRIVATE qv_host qv_platform qv_fresh_process
                                             benchmark::benchmark qv_source_root qv_warnings)
target_compile_definitions(rayforge_bench PRIVATE QV_BINARY_DIR="${CMAKE_BINARY_DIR}")
add_dependencies(rayforge_bench rayforge)
