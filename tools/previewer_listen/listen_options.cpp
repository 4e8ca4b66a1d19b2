/*
 * Binds each option to a field of the result together with its range, then has the argument reader
 * go through the arguments; an error from the reader is returned in place of the options.
 */
#include "tools/previewer_listen/listen_options.h"

#include <limits>
#include <utility>

#include "tools/args/argument_reader.h"

namespace qv::listen {

Result<ListenOptions> parseListenOptions(std::span<const std::string> args) {
    ListenOptions options;
    args::ArgumentRules rules;
    rules.missingValue = "missing value after {option}";
    rules.badValue = "bad value for {option}: {value}";
    args::ArgumentReader reader(std::move(rules));
    constexpr double kDay = 86400.0;
    reader.flag({"--help", "-h"}, options.help, true);
    reader.number<std::uint16_t>("--port", options.port, {"a port", {1, 65535}});
    reader.number<double>("--seconds", options.seconds, {"seconds", {0.0, kDay}});
    reader.number<std::uint64_t>("--count", options.count, {"a count"});
    // The smallest positive double as lower bound keeps out zero itself, which --seconds accepts.
    reader.number<double>("--idle", options.idle,
                          {"seconds", {std::numeric_limits<double>::denorm_min(), kDay}});
    if (const Result<std::size_t> read = reader.read(args); !read)
        return read.error();
    return options;
}

}  // namespace qv::listen
