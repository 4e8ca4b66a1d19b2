/*
 * Binds each option to a field of one CliOptions, lets the reader walk the words, and then checks
 * the one rule that spans the whole line: a name must have been given.
 */
#include "tools/fake_controller/cli_options.h"

#include <limits>
#include <utility>

#include "platform/ip_socket.h"
#include "tools/args/argument_reader.h"

namespace qv::fake_controller {

Result<CliOptions> parseCliOptions(std::span<const std::string> arguments) {
    CliOptions options;
    bool named = false;
    args::ArgumentRules rules;
    rules.missingValue = "{option} expects a value";
    args::ArgumentReader reader(std::move(rules));
    reader.flag({"--help", "-h"}, options.help, true);
    reader.option("--name", [&](const std::string& value) -> Result<void> {
        options.name = value;
        named = true;
        return {};
    });
    reader.option("--address", [&](const std::string& value) -> Result<void> {
        const Result<std::uint32_t> address = platform::parseIpv4(value);
        if (!address)
            return reader.badValue("--address", "A.B.C.D", value);
        options.address = *address;
        return {};
    });
    // denorm_min is the smallest double above zero, so 0 and negative numbers are refused while
    // every finite positive number passes.
    reader.number<double>(
        "--seconds", options.seconds,
        {"a positive number of seconds",
         {std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::max()}});

    if (const Result<std::size_t> read = reader.read(arguments); !read)
        return read.error();
    // Help is tested before the name, so "--help" alone succeeds.
    if (options.help)
        return options;
    if (!named || options.name.empty())
        return Error<>{0, "--name NAME is required"};
    return options;
}

}  // namespace qv::fake_controller
