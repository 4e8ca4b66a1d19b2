#include "tools/fake_controller/cli_options.h"

#include <charconv>
#include <cmath>
#include <string_view>

#include "platform/ip_socket.h"

namespace qv::fake_controller {

Result<CliOptions> parseCliOptions(std::span<const char* const> arguments) {
    CliOptions options;
    bool named = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view option = arguments[i];
        if (option == "--help" || option == "-h") {
            options.help = true;
            return options;
        }
        if (option != "--name" && option != "--address" && option != "--seconds") {
            return Error<>{0, "unknown option " + std::string(option)};
        }
        if (i + 1 == arguments.size()) {
            return Error<>{0, std::string(option) + " expects a value"};
        }
        const std::string_view value = arguments[++i];
        if (option == "--name") {
            options.name = value;
            named = true;
        } else if (option == "--address") {
            const Result<std::uint32_t> address = platform::parseIpv4(std::string(value));
            if (!address) {
                return Error<>{0, "--address expects A.B.C.D, not \"" + std::string(value) + "\""};
            }
            options.address = *address;
        } else if (option == "--seconds") {
            double seconds = 0;
            const auto [end, problem] =
                std::from_chars(value.data(), value.data() + value.size(), seconds);
            if (problem != std::errc() || end != value.data() + value.size() || !(seconds > 0) ||
                !std::isfinite(seconds)) {
                return Error<>{0, "--seconds expects a positive number of seconds, not \"" +
                                      std::string(value) + "\""};
            }
            options.seconds = seconds;
        }
    }
    if (!named || options.name.empty()) {
        return Error<>{0, "--name NAME is required"};
    }
    return options;
}

}  // namespace qv::fake_controller
