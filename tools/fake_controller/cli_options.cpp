#include "tools/fake_controller/cli_options.h"

#include <charconv>
#include <string_view>

#include "tools/fake_controller/ipv4_text.h"

namespace qv::fake_controller {

std::optional<CliOptions> parseCliOptions(std::span<const char* const> arguments,
                                          std::string& error) {
    CliOptions options;
    bool named = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view option = arguments[i];
        if (i + 1 == arguments.size()) {
            error = std::string(option) + " expects a value";
            return std::nullopt;
        }
        const std::string_view value = arguments[++i];
        if (option == "--name") {
            options.name = value;
            named = true;
        } else if (option == "--address") {
            const std::optional<std::uint32_t> address = parseIpv4(value);
            if (!address) {
                error = "--address expects A.B.C.D, not \"" + std::string(value) + "\"";
                return std::nullopt;
            }
            options.address = *address;
        } else if (option == "--seconds") {
            double seconds = 0;
            const auto [end, problem] =
                std::from_chars(value.data(), value.data() + value.size(), seconds);
            if (problem != std::errc() || end != value.data() + value.size() || !(seconds > 0)) {
                error = "--seconds expects a positive number";
                return std::nullopt;
            }
            options.seconds = seconds;
        } else {
            error = "unknown option " + std::string(option);
            return std::nullopt;
        }
    }
    if (!named || options.name.empty()) {
        error = "--name NAME is required";
        return std::nullopt;
    }
    return options;
}

}  // namespace qv::fake_controller
