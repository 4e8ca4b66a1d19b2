#include "tools/previewer_listen/listen_options.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace qv::listen {

namespace {

template <class Number>
bool readValue(std::string_view text, Number& value) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end;
}

}  // namespace

Result<ListenOptions> parseListenOptions(std::span<const char* const> args) {
    ListenOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view option = args[i];
        if (option == "--help" || option == "-h") {
            options.help = true;
            return options;
        }
        if (i + 1 >= args.size()) {
            return Error<>{0, "missing value after " + std::string(option)};
        }
        const std::string_view value = args[++i];
        bool ok = false;
        if (option == "--port") {
            ok = readValue(value, options.port) && options.port != 0;
        } else if (option == "--seconds") {
            double seconds = 0.0;
            ok = readValue(value, seconds) && std::isfinite(seconds) && seconds >= 0.0 &&
                 seconds <= 86400.0;
            options.seconds = seconds;
        } else if (option == "--count") {
            std::uint64_t count = 0;
            ok = readValue(value, count);
            options.count = count;
        } else if (option == "--idle") {
            double idle = 0.0;
            ok = readValue(value, idle) && std::isfinite(idle) && idle > 0.0 && idle <= 86400.0;
            options.idle = idle;
        } else {
            return Error<>{0, "unknown option " + std::string(option)};
        }
        if (!ok) {
            return Error<>{0, "bad value for " + std::string(option) + ": " + std::string(value)};
        }
    }
    return options;
}

}  // namespace qv::listen
