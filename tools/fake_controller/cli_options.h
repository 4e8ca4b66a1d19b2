// The command line of fake_controller.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/result.h"

namespace qv::fake_controller {

inline constexpr const char* kCliUsage =
    "usage: fake_controller --name NAME [--address A.B.C.D] [--seconds S]\n"
    "       fake_controller --help\n"
    "  Runs a fake controller called NAME: it answers discovery on UDP 8201 (broadcasts, so\n"
    "  only inside scripts/isolated), takes connections on A.B.C.D:8204 (default 127.0.0.1)\n"
    "  and prints every request it receives. Stops on Ctrl-C, or after S seconds.\n";

struct CliOptions {
    std::string name;
    std::uint32_t address = 0x7F000001;
    std::optional<double> seconds;
    bool help = false;  // print the usage and stop
};

// The options, or what is wrong with them.
Result<CliOptions> parseCliOptions(std::span<const std::string> arguments);

}  // namespace qv::fake_controller
