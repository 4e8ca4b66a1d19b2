// The command line of hsdsp_client, read whole before the library is loaded: a number or a step
// that cannot be read stops the program before it reaches any controller.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/result.h"

namespace qv::hsdsp_client {

inline constexpr const char* kClientUsage =
    "usage: hsdsp_client [--library PATH] [--timeout TICKS] STEP...\n"
    "       hsdsp_client --help\n"
    "options:\n"
    "  --library PATH            the HSDsp library to load (default: the one built with it)\n"
    "  --timeout TICKS           command time-out in ticks of 10 ms (default 100)\n"
    "steps:\n"
    "  list                      controllers seen on the network\n"
    "  connect TARGET            an address, \"name (a.b.c.d)\" or a name ('' picks one)\n"
    "  exec LINE                 runs a command line on the controller\n"
    "  get-global INDEX          reads a global value\n"
    "  set-global INDEX VALUE    writes a global value\n"
    "  catalogs | animations     the controller's names\n"
    "  pictures CATALOG          the pictures of a catalog\n"
    "  upload CATALOG NAME       uploads a small square picture\n"
    "On a show network run it as it is: the library finds controllers by broadcast (UDP 8201)\n"
    "and talks to them over TCP (8204 and the port each names). To try it without one, run it\n"
    "and fake_controller in a private network namespace: scripts/isolated scripts/run-beside\n"
    "LOG \"handshake port\" fake_controller --name NAME -- hsdsp_client STEP...\n"
    "exit: 0 every step succeeded, 1 a step failed, 2 bad command line\n";

enum class StepKind {
    List,
    Connect,
    Exec,
    GetGlobal,
    SetGlobal,
    Catalogs,
    Animations,
    Pictures,
    Upload
};

struct ClientStep {
    StepKind kind = StepKind::List;
    std::string label;  // the step as typed, printed before its result
    std::string text;   // connect's target, exec's line, the catalog
    std::string name;   // upload's picture name
    std::int32_t index = 0;
    double value = 0;
};

struct ClientCommandLine {
    std::string library;
    std::int32_t timeout = 100;
    std::vector<ClientStep> steps;
    bool help = false;  // print the usage and stop
};

// The options and steps, or what cannot be read (naming the option or step and the value).
Result<ClientCommandLine> parseClientCommandLine(std::span<const std::string> args,
                                                 std::string defaultLibrary);

}  // namespace qv::hsdsp_client
