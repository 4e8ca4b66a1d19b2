# The senders against their first version, and the CRC-32 against zlib's in the same run.
find_package(ZLIB REQUIRED)
add_executable(senders_bench ${CMAKE_CURRENT_LIST_DIR}/senders_bench.cpp
                             ${CMAKE_CURRENT_LIST_DIR}/senders_first_version.cpp)
target_link_libraries(senders_bench PRIVATE qv_senders qv_datagram_decoder ZLIB::ZLIB
                                            benchmark::benchmark qv_source_root qv_warnings)
