// The error object that begins every reply of a controller.
#pragma once

#include <cstdint>
#include <string>

namespace qv::fake_controller {

struct ControllerError {
    // 0 none, 1 a warning, 2 an error, 3 a file system error; 2 and 3 count as failures.
    std::int32_t severity = 0;
    std::int32_t code = 0;
    std::string text;

    bool failed() const { return severity >= 2; }
    bool operator==(const ControllerError&) const = default;
};

}  // namespace qv::fake_controller
