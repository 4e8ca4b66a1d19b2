add_library(qv_warnings INTERFACE)
target_compile_options(qv_warnings INTERFACE -Wall -Wextra -Wpedantic)

add_library(qv_sanitizers INTERFACE)
if(QV_SANITIZE)
    target_compile_options(qv_sanitizers INTERFACE
        -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(qv_sanitizers INTERFACE -fsanitize=address,undefined)
endif()
