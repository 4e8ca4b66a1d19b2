// The end of the process for a broken contract of the code itself, such as reading the value
// of a failed Result: going on would read memory that holds something else. It stops in every
// build, not only in debug ones, and throws nothing, so it is safe behind an exported entry.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace qv {

[[noreturn]] inline void fatal(const char* message) noexcept {
    std::fputs("fatal: ", stderr);
    std::fputs(message, stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
    std::abort();
}

}  // namespace qv
