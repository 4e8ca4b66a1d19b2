// Runs an operation that the host called and keeps every exception on this side of the call.
#pragma once

#include <exception>
#include <iostream>

namespace qv::glowscope {

template <class Body>
void guardHostCall(const char* operation, Body&& body) noexcept {
    try {
        body();
    } catch (const std::exception& e) {
        try {
            std::cerr << "Glowscope: " << operation << " failed: " << e.what() << '\n';
        } catch (...) {
        }
    } catch (...) {
        try {
            std::cerr << "Glowscope: " << operation << " failed\n";
        } catch (...) {
        }
    }
}

}  // namespace qv::glowscope
