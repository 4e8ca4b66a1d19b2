#include "tools/hsdsp_client/client_command_line.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <utility>

namespace qv::hsdsp_client {

namespace {

template <class Number>
std::optional<Number> readWhole(const std::string& text) {
    Number value{};
    const char* end = text.data() + text.size();
    const auto [stop, problem] = std::from_chars(text.data(), end, value);
    if (problem != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

Error<> refusal(const std::string& what, const std::string& expected, const std::string& text) {
    return Error<>{0, what + " expects " + expected + ", not \"" + text + "\""};
}

}  // namespace

Result<ClientCommandLine> parseClientCommandLine(std::span<const std::string> args,
                                                 std::string defaultLibrary) {
    ClientCommandLine line;
    line.library = std::move(defaultLibrary);
    std::size_t i = 0;
    for (; i < args.size() && args[i].rfind("-", 0) == 0; ++i) {
        const std::string& option = args[i];
        if (option == "--help" || option == "-h") {
            line.help = true;
            return line;
        }
        if (option != "--library" && option != "--timeout")
            return Error<>{0, "unknown option " + option};
        if (i + 1 == args.size())
            return Error<>{0, option + " needs a value"};
        const std::string& value = args[++i];
        if (option == "--library") {
            line.library = value;
            continue;
        }
        const auto ticks = readWhole<std::int32_t>(value);
        if (!ticks || *ticks < 0)
            return refusal(option, "a number of ticks of 10 ms (0 or more)", value);
        line.timeout = *ticks;
    }
    if (i == args.size())
        return Error<>{0, "no step given"};

    while (i < args.size()) {
        const std::string& word = args[i++];
        ClientStep step;
        step.label = word;
        // The step's arguments in turn; false names what is missing.
        std::vector<std::string> given;
        auto needs = [&](std::size_t count) {
            for (std::size_t k = 0; k < count && i < args.size(); ++k)
                given.push_back(args[i++]);
            for (const auto& argument : given)
                step.label += " " + argument;
            return given.size() == count;
        };
        auto index = [&]() -> Result<std::int32_t> {
            const auto read = readWhole<std::int32_t>(given[0]);
            if (!read)
                return refusal(word + ": INDEX", "a whole number", given[0]);
            return *read;
        };
        if (word == "list" || word == "catalogs" || word == "animations") {
            step.kind = word == "list"       ? StepKind::List
                        : word == "catalogs" ? StepKind::Catalogs
                                             : StepKind::Animations;
        } else if (word == "connect" || word == "exec" || word == "pictures") {
            if (!needs(1)) {
                return Error<>{0, word + (word == "connect" ? " needs a TARGET (an address, a "
                                                              "name, or '' for the first seen)"
                                          : word == "exec"  ? " needs a command LINE"
                                                            : " needs a CATALOG")};
            }
            step.kind = word == "connect" ? StepKind::Connect
                        : word == "exec"  ? StepKind::Exec
                                          : StepKind::Pictures;
            step.text = given[0];
        } else if (word == "get-global") {
            if (!needs(1))
                return Error<>{0, "get-global needs an INDEX"};
            const auto read = index();
            if (!read)
                return read.error();
            step.kind = StepKind::GetGlobal;
            step.index = *read;
        } else if (word == "set-global") {
            if (!needs(2))
                return Error<>{0, "set-global needs an INDEX and a VALUE"};
            const auto read = index();
            if (!read)
                return read.error();
            const auto value = readWhole<double>(given[1]);
            if (!value || !std::isfinite(*value))
                return refusal(word + ": VALUE", "a finite number", given[1]);
            step.kind = StepKind::SetGlobal;
            step.index = *read;
            step.value = *value;
        } else if (word == "upload") {
            if (!needs(2))
                return Error<>{0, "upload needs a CATALOG and a picture NAME"};
            step.kind = StepKind::Upload;
            step.text = given[0];
            step.name = given[1];
        } else {
            return Error<>{0, "unknown step \"" + word + "\""};
        }
        line.steps.push_back(std::move(step));
    }
    return line;
}

}  // namespace qv::hsdsp_client
