// Command line of the previewer listener.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/result.h"

namespace qv::listen {

struct ListenOptions {
    std::uint16_t port = 8300;
    std::optional<double> seconds;       // stop after this long, else when asked to
    std::optional<std::uint64_t> count;  // or after this many datagrams
    std::optional<double> idle;          // or once this long has passed without one
    bool help = false;                   // print the usage and stop
};

// The options, or what is wrong with an unknown or malformed one.
Result<ListenOptions> parseListenOptions(std::span<const std::string> args);

inline constexpr const char* kListenUsage =
    "usage: previewer_listen [--port P] [--seconds S] [--count N] [--idle I]\n"
    "       previewer_listen --help\n"
    "Listens on 127.0.0.1:P (default 8300) until Ctrl-C or SIGTERM, S seconds have passed,\n"
    "N datagrams have arrived, or I seconds have passed without one after the first, and\n"
    "prints how many datagrams and points were received. It prints \"listening on\" once\n"
    "it listens, and takes in what has already arrived when asked to stop.\n";

}  // namespace qv::listen
