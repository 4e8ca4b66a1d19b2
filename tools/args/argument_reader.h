// The options of a tool's command line, read against the options the tool declares: flags,
// options with a value, and numbers read whole within a range. The first refusal ends the
// reading and names the option and the value as the tool's rules word it.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"
#include "tools/args/argument_rules.h"
#include "tools/args/number_rule.h"
#include "tools/args/strict_number.h"

namespace qv::args {

class ArgumentReader {
  public:
    // Takes an option's value; an error refuses it with its own text.
    using Take = std::function<Result<void>(const std::string& value)>;

    explicit ArgumentReader(ArgumentRules rules = {});
    // The options taken hold references into this reader's caller, and the numbers' takers
    // into the reader itself.
    ArgumentReader(const ArgumentReader&) = delete;
    ArgumentReader& operator=(const ArgumentReader&) = delete;

    // A flag under any of its names; a stopping one (such as --help) ends the reading there.
    void flag(std::vector<std::string> names, bool& set, bool stops = false);
    void option(std::string name, Take take);
    void text(std::string name, std::string& target);

    template <class Number>
    void number(std::string name, Number& target, NumberRule<Number> rule) {
        option(name,
               numberTaker<Number>(name, std::move(rule), [&target](Number n) { target = n; }));
    }
    template <class Number>
    void number(std::string name, std::optional<Number>& target, NumberRule<Number> rule) {
        option(name,
               numberTaker<Number>(name, std::move(rule), [&target](Number n) { target = n; }));
    }

    // Reads the options from the start of args; answers where the operands start (args.size()
    // when there are none, or when a stopping flag ended the reading) or the first refusal.
    Result<std::size_t> read(std::span<const std::string> args) const;

    // The refusal of a value that an option or an operand cannot take, in the tool's words.
    Error<> badValue(std::string_view option, std::string_view expected,
                     std::string_view value) const;

  private:
    struct Flag {
        std::vector<std::string> names;
        bool* set;
        bool stops;
    };
    struct Option {
        std::string name;
        Take take;
    };

    template <class Number>
    Take numberTaker(std::string name, NumberRule<Number> rule, std::function<void(Number)> store) {
        return [this, name = std::move(name), rule = std::move(rule),
                store = std::move(store)](const std::string& value) -> Result<void> {
            const auto number = readNumber<Number>(value);
            if (number && within(*number, rule.range)) {
                store(*number);
                return {};
            }
            if (number && !rule.outOfRange.empty())
                return Error<>{0, rule.outOfRange};
            return badValue(name, rule.expected, value);
        };
    }

    const Flag* findFlag(std::string_view name) const;
    const Option* findOption(std::string_view name) const;
    Error<> refusal(const std::string& text, std::string_view argument, std::string_view option,
                    std::string_view value = {}, std::string_view expected = {}) const;

    ArgumentRules rules_;
    std::vector<Flag> flags_;
    std::vector<Option> options_;
};

}  // namespace qv::args
