# Load speed of the two picture file readers.
add_executable(readers_bench ${CMAKE_CURRENT_LIST_DIR}/readers_bench.cpp)
target_link_libraries(readers_bench PRIVATE qv_ilda_reader qv_pic_reader benchmark::benchmark
                                            qv_source_root qv_warnings)
target_compile_definitions(readers_bench PRIVATE QV_SHARED_DATA_DIR="${QV_SHARED_DATA_DIR}")
