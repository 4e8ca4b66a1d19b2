#include "tools/qvhost/options.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>

namespace qv::qvhost {

namespace {

struct Split {
    std::string left;
    std::string right;
};

// "LEFT<sep>RIGHT" with both sides non-empty, split at the first separator.
Split split(const std::string& text, char separator, const std::string& option, const char* form) {
    const size_t at = text.find(separator);
    if (at == std::string::npos || at == 0 || at + 1 == text.size())
        throw UsageError(option + " expects " + form + ", got \"" + text + "\"");
    return {text.substr(0, at), text.substr(at + 1)};
}

// "NAME.Par" as a node name and a parameter name.
Split nodeAndParameter(const std::string& text, const std::string& option, const char* form) {
    return split(text, '.', option, form);
}

void checkNodeName(const std::string& name, const std::string& option) {
    if (name.find_first_of(".=, ") != std::string::npos)
        throw UsageError(option + ": node name \"" + name + "\" may not contain . = , or blanks");
}

template <class Number>
Number parseNumber(const std::string& text, const std::string& option) {
    Number value{};
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size())
        throw UsageError(option + " expects a number, got \"" + text + "\"");
    return value;
}

}  // namespace

Options parseOptions(std::span<const std::string> args) {
    Options options;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string option = args[i];
        std::optional<std::string> inlineValue;
        if (option.rfind("--", 0) == 0) {
            if (const size_t eq = option.find('='); eq != std::string::npos) {
                inlineValue = option.substr(eq + 1);
                option.resize(eq);
            }
        }
        auto value = [&]() -> std::string {
            if (inlineValue)
                return *inlineValue;
            if (i + 1 >= args.size())
                throw UsageError(option + " needs a value");
            return args[++i];
        };

        if (option == "--help" || option == "-h") {
            options.help = true;
        } else if (option == "--info") {
            options.info = true;
        } else if (option == "--fail-on-error") {
            options.failOnError = true;
        } else if (option == "--node") {
            auto [name, library] = split(value(), '=', option, "NAME=LIBRARY");
            checkNodeName(name, option);
            options.nodes.push_back({name, library});
        } else if (option == "--par") {
            const std::string text = value();
            const size_t eq = text.find('=');
            if (eq == std::string::npos)
                throw UsageError("--par expects NAME.Par=VALUE, got \"" + text + "\"");
            auto [node, parameter] = nodeAndParameter(text.substr(0, eq), option, "NAME.Par=VALUE");
            options.pars.push_back({node, parameter, text.substr(eq + 1)});
        } else if (option == "--pulse") {
            auto [node, parameter] = nodeAndParameter(value(), option, "NAME.Par");
            options.pulses.push_back({node, parameter});
        } else if (option == "--sop" || option == "--chop") {
            auto [target, source] = split(value(), '=', option, "NAME.Par=OTHER");
            auto [node, parameter] = nodeAndParameter(target, option, "NAME.Par=OTHER");
            options.links.push_back(
                {option == "--sop" ? LinkType::Sop : LinkType::Chop, node, parameter, source});
        } else if (option == "--input") {
            auto [node, source] = split(value(), '=', option, "NAME=OTHER");
            options.links.push_back({LinkType::Input, node, "", source});
        } else if (option == "--frames") {
            options.frames = parseNumber<int>(value(), option);
            if (options.frames < 1)
                throw UsageError("--frames must be at least 1");
        } else if (option == "--fps") {
            options.fps = parseNumber<double>(value(), option);
            if (!std::isfinite(options.fps) || options.fps < 0.001 || options.fps > 1.0e6)
                throw UsageError("--fps must be a positive number of frames per second");
        } else if (option == "--csv" || option == "--geometry") {
            auto [node, file] = split(value(), '=', option, "NAME=FILE");
            (option == "--csv" ? options.csv : options.geometry).push_back({node, file});
        } else {
            throw UsageError("unknown option \"" + args[i] + "\"");
        }
    }
    if (!options.help && options.nodes.empty())
        throw UsageError("no --node given");
    return options;
}

const char* usageText() {
    return "usage: qvhost --node NAME=LIBRARY [options]\n"
           "  --node NAME=LIBRARY     load a plug-in library (or builtin:shapes) as node NAME\n"
           "  --par NAME.Par=VALUE    set a parameter as a user types it (VALUE,VALUE for two)\n"
           "  --pulse NAME.Par        press a pulse parameter before the first frame\n"
           "  --sop NAME.Par=OTHER    wire SOP node OTHER into SOP parameter Par of NAME\n"
           "  --chop NAME.Par=OTHER   wire CHOP node OTHER into CHOP parameter Par of NAME\n"
           "  --input NAME=OTHER      wire node OTHER into the next input of NAME\n"
           "  --frames N              host frames to cook (default 1)\n"
           "  --fps F                 host frames per second (default 60)\n"
           "  --csv NAME=FILE         write NAME's CHOP output of every frame to FILE\n"
           "  --geometry NAME=FILE    write NAME's last SOP output to FILE as text\n"
           "  --info                  print every node's parameters, info channels, info table,\n"
           "                          warning, error and popup after the last frame\n"
           "  --fail-on-error         exit 3 when a node shows an error after the last frame\n"
           "exit: 0 done, 1 refused by the host, 2 bad command line, 3 a node shows an error\n";
}

}  // namespace qv::qvhost
