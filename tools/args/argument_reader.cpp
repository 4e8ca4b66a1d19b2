/*
 * Matches the words of a command line against declared flags and options, and builds refusals from
 * the tool's own templates. Declarations come first and only fill two lists; read then walks the
 * words from left to right, writing through the stored pointers and takers as it goes. Values
 * taken before a refusal therefore stay set. The variables handed over in declarations must
 * outlive every read.
 */
#include "tools/args/argument_reader.h"

#include <algorithm>
#include <utility>

namespace qv::args {

namespace {

// A lone "-" and a negative number such as "-5" count as options too; an empty word does not.
bool isOption(std::string_view word) {
    return word.starts_with('-');
}

}  // namespace

ArgumentReader::ArgumentReader(ArgumentRules rules) : rules_(std::move(rules)) {}

// Keeps the address of set. Reading only ever turns it true, so the caller chooses the starting
// value.
void ArgumentReader::flag(std::vector<std::string> names, bool& set, bool stops) {
    flags_.push_back({std::move(names), &set, stops});
}

void ArgumentReader::option(std::string name, Take take) {
    options_.push_back({std::move(name), std::move(take)});
}

void ArgumentReader::text(std::string name, std::string& target) {
    option(std::move(name), [&target](const std::string& value) -> Result<void> {
        target = value;
        return {};
    });
}

Result<std::size_t> ArgumentReader::read(std::span<const std::string> args) const {
    std::size_t i = 0;
    for (; i < args.size(); ++i) {
        const std::string& argument = args[i];
        // Without operandsFollow, a plain word goes on to the lookups below and is refused unless
        // declared.
        if (rules_.operandsFollow && !isOption(argument))
            return i;
        std::string name = argument;
        std::optional<std::string> inlineValue;
        if (rules_.inlineValues && name.starts_with("--")) {
            // Splits at the first equals sign only: "--size=a=b" gives the name "--size" and the
            // value "a=b".
            if (const std::size_t eq = name.find('='); eq != std::string::npos) {
                inlineValue = name.substr(eq + 1);
                name.resize(eq);
            }
        }
        if (const Flag* flag = findFlag(name)) {
            *flag->set = true;
            if (flag->stops)
                return args.size();
            continue;
        }
        const Option* option = findOption(name);
        if (option == nullptr)
            return refusal(rules_.unknownOption, argument, name);
        // "--size=" passes this check, since its inline value is present though empty.
        if (!inlineValue && i + 1 == args.size())
            return refusal(rules_.missingValue, argument, name);
        // The next word is consumed whatever it looks like, so "-5" can be a value. The check
        // above keeps ++i inside args.
        const std::string& value = inlineValue ? *inlineValue : args[++i];
        if (const Result<void> taken = option->take(value); !taken)
            return taken.error();
    }
    return i;
}

Error<> ArgumentReader::badValue(std::string_view option, std::string_view expected,
                                 std::string_view value) const {
    // The word as typed is not known here, so the option's name fills {argument} as well.
    return refusal(rules_.badValue, option, option, value, expected);
}

// The pointer leads into flags_, so a later declaration may invalidate it.
const ArgumentReader::Flag* ArgumentReader::findFlag(std::string_view name) const {
    const auto found = std::find_if(flags_.begin(), flags_.end(), [&](const Flag& flag) {
        return std::find(flag.names.begin(), flag.names.end(), name) != flag.names.end();
    });
    return found == flags_.end() ? nullptr : &*found;
}

const ArgumentReader::Option* ArgumentReader::findOption(std::string_view name) const {
    const auto found = std::find_if(options_.begin(), options_.end(),
                                    [&](const Option& option) { return option.name == name; });
    return found == options_.end() ? nullptr : &*found;
}

Error<> ArgumentReader::refusal(const std::string& text, std::string_view argument,
                                std::string_view option, std::string_view value,
                                std::string_view expected) const {
    // One pass over the tool's text, so that a typed word that looks like a placeholder stays
    // as typed.
    const std::pair<std::string_view, std::string_view> fills[] = {{"{argument}", argument},
                                                                   {"{option}", option},
                                                                   {"{value}", value},
                                                                   {"{expected}", expected}};
    std::string said;
    // With "{option}: no" and the option "--size", the match at 0 appends "--size" and moves at by
    // 8, to the colon. Braces that match no placeholder are copied character by character.
    for (std::size_t at = 0; at < text.size();) {
        const auto fill = std::find_if(std::begin(fills), std::end(fills), [&](const auto& f) {
            return std::string_view(text).substr(at).starts_with(f.first);
        });
        if (fill == std::end(fills)) {
            said += text[at++];
            continue;
        }
        said += fill->second;
        at += fill->first.size();
    }
    return Error<>{0, std::move(said)};
}

}  // namespace qv::args
