/*
 * Turns the command line into an Options value. Single values are bound straight to their fields,
 * while the options that may be repeated get a callback that splits the text and appends to a
 * list. Malformed input ends in a UsageError, thrown by the callbacks themselves or made from the
 * reader's error. Whether a named node exists is not looked at here, so options may refer to nodes
 * in any order.
 */
#include "tools/qvhost/options.h"

#include <limits>
#include <utility>

#include "tools/args/argument_reader.h"

namespace qv::qvhost {

namespace {

struct Split {
    std::string left;
    std::string right;
};

// "LEFT<sep>RIGHT" with both sides non-empty, split at the first separator.
Split split(const std::string& text, char separator, const std::string& option, const char* form) {
    const size_t at = text.find(separator);
    // The three tests refuse a missing separator, an empty left side and an empty right side.
    // Later separators stay in the right part: "a=b=c" split at '=' gives "a" and "b=c".
    if (at == std::string::npos || at == 0 || at + 1 == text.size())
        throw UsageError(option + " expects " + form + ", got \"" + text + "\"");
    return {text.substr(0, at), text.substr(at + 1)};
}

// "NAME.Par" as a node name and a parameter name.
Split nodeAndParameter(const std::string& text, const std::string& option, const char* form) {
    return split(text, '.', option, form);
}

// Names are cut out of larger texts at the first '.' or '=', so a node called "a.b" could not be
// addressed: "a.b.Size" would be read as node "a" with parameter "b.Size".
void checkNodeName(const std::string& name, const std::string& option) {
    if (name.find_first_of(".=, ") != std::string::npos)
        throw UsageError(option + ": node name \"" + name + "\" may not contain . = , or blanks");
}

args::ArgumentRules qvhostRules() {
    args::ArgumentRules rules;
    rules.unknownOption = "unknown option \"{argument}\"";
    rules.badValue = "{option} expects {expected}, got \"{value}\"";
    rules.inlineValues = true;
    return rules;
}

// The options that wire or write: each splits its value and adds it to its list.
void declareLists(args::ArgumentReader& reader, Options& options) {
    // Both the option name and the handler are captured by value, because the reader runs the
    // callback during read(), after this function has returned. The handlers refer to the caller's
    // Options, which must therefore outlive the reading.
    const auto add = [&reader](std::string option, auto take) {
        reader.option(option, [option, take](const std::string& value) -> Result<void> {
            take(option, value);
            // A handler reports a bad value by throwing, so reaching this line means the value was
            // taken.
            return {};
        });
    };
    add("--node", [&](const std::string& option, const std::string& value) {
        auto [name, library] = split(value, '=', option, "NAME=LIBRARY");
        checkNodeName(name, option);
        options.nodes.push_back({name, library});
    });
    add("--par", [&](const std::string& option, const std::string& value) {
        // Not done with split(), since an empty value is allowed here: "n.Text=" sets Text to
        // nothing. The value is all that follows the first '=', further '=' included.
        const size_t eq = value.find('=');
        if (eq == std::string::npos)
            throw UsageError("--par expects NAME.Par=VALUE, got \"" + value + "\"");
        auto [node, parameter] = nodeAndParameter(value.substr(0, eq), option, "NAME.Par=VALUE");
        options.pars.push_back({node, parameter, value.substr(eq + 1)});
    });
    add("--pulse", [&](const std::string& option, const std::string& value) {
        auto [node, parameter] = nodeAndParameter(value, option, "NAME.Par");
        options.pulses.push_back({node, parameter});
    });
    // Builds the handler shared by --sop and --chop. "geo.Shape=box" is split at '=' first and
    // then at '.', giving node "geo", parameter "Shape" and source "box". The type is captured by
    // value, as it is gone once the handler has been returned.
    const auto parameterLink = [&](LinkType type) {
        return [&options, type](const std::string& option, const std::string& value) {
            auto [target, source] = split(value, '=', option, "NAME.Par=OTHER");
            auto [node, parameter] = nodeAndParameter(target, option, "NAME.Par=OTHER");
            options.links.push_back({type, node, parameter, source});
        };
    };
    add("--sop", parameterLink(LinkType::Sop));
    add("--chop", parameterLink(LinkType::Chop));
    add("--input", [&](const std::string& option, const std::string& value) {
        auto [node, source] = split(value, '=', option, "NAME=OTHER");
        // All three kinds of link go into one list, which keeps the order of the command line; for
        // inputs that order matters, as each one takes the next input of its node.
        options.links.push_back({LinkType::Input, node, "", source});
    });
    // The returned handler holds a reference to the list it was given, so one body serves both
    // file options.
    const auto fileOf = [](std::vector<FileOption>& files) {
        return [&files](const std::string& option, const std::string& value) {
            auto [node, file] = split(value, '=', option, "NAME=FILE");
            files.push_back({node, file});
        };
    };
    add("--csv", fileOf(options.csv));
    add("--geometry", fileOf(options.geometry));
}

}  // namespace

Options parseOptions(std::span<const std::string> args) {
    Options options;
    args::ArgumentReader reader(qvhostRules());
    reader.flag({"--help", "-h"}, options.help);
    reader.flag({"--info"}, options.info);
    reader.flag({"--fail-on-error"}, options.failOnError);
    declareLists(reader, options);
    reader.number<int>(
        "--frames", options.frames,
        {"a number", {1, std::numeric_limits<int>::max()}, "--frames must be at least 1"});
    // The lower bound keeps out zero and negative rates, and also a very slow one such as 0.0005.
    reader.number<double>(
        "--fps", options.fps,
        {"a number", {0.001, 1.0e6}, "--fps must be a positive number of frames per second"});
    const auto read = reader.read(args);
    if (!read)
        throw UsageError(read.error().text);
    // Tested after the whole line has been read, as --node may stand anywhere; a plain --help
    // needs no node.
    if (!options.help && options.nodes.empty())
        throw UsageError("no --node given");
    return options;
}

// The defaults named in the text repeat the initial values in Options and have to be changed along
// with them.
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
