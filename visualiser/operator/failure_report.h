// Where Glowscope tells of a host call that failed inside: the standard error stream, since
// most of the host's calls have no error path back.
#pragma once

#include <iostream>

#include "platform/entry_guard.h"

namespace qv::glowscope {

inline auto reportFailureOf(const char* operation) {
    return [operation](const EntryFailure& failure) {
        std::cerr << "Glowscope: " << operation << " failed";
        if (failure.what != nullptr) {
            std::cerr << ": " << failure.what;
        }
        std::cerr << '\n';
    };
}

}  // namespace qv::glowscope
