add_executable(senders_bench ${CMAKE_CURRENT_LIST_DIR}/senders_bench.cpp)
target_link_libraries(senders_bench PRIVATE qv_senders benchmark::benchmark qv_warnings)
