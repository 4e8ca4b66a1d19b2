/*
 * Holds a node's parameters and applies the rules for declaring and changing them. checkName vets
 * a name, then declareNumeric or declareText works out the starting value and appends the
 * parameter; those two do not look at the name, so the check has to come first. Later changes find
 * the parameter by name and branch on its kind, with setFromText sending typed text on to the menu
 * and text setters. Bad declarations are noted through refuse() and answered with a result code,
 * while a bad change throws HostError.
 */
#include "host/parameter_store.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <optional>

#include "host/host_error.h"

namespace qv::host {

namespace {

// Bounds how far declareText walks the plug-in's arrays on the strength of its item count.
constexpr int32_t kMaxMenuItems = 10000;
// Further messages are dropped once this many are kept.
constexpr size_t kMaxErrors = 100;

// The casts matter because isspace is undefined for negative char values, which non-ASCII bytes
// can be.
std::string_view trim(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

// Accepts the text only if all of it is one finite number. "+1.5" gives 1.5, while "1.5x" and
// blank text give nullopt.
std::optional<double> parseNumber(std::string_view text) {
    text = trim(text);
    // from_chars does not take a leading plus sign.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;
    double value = 0.0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size())
        return std::nullopt;
    // from_chars reads "inf" and "nan" as valid numbers, so they are turned away here.
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}

// Words are tried in any letter case, then numbers, where anything but zero is on: " On " and
// "0.5" give 1, "0" gives 0, and "maybe" gives nullopt.
std::optional<double> parseToggle(std::string_view text) {
    std::string lower(trim(text));
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower == "on" || lower == "true")
        return 1.0;
    if (lower == "off" || lower == "false")
        return 0.0;
    const auto number = parseNumber(lower);
    if (!number)
        return std::nullopt;
    return *number != 0.0 ? 1.0 : 0.0;
}

// What the host stores for a typed number: integers rounded, clamps where flagged.
double fitNumber(const ParameterDeclaration& d, double value, size_t component) {
    // Halves round upward: 2.5 becomes 3 and -2.5 becomes -2.
    if (d.kind == ParameterKind::Int)
        value = std::floor(value + 0.5);
    if (d.clampMins[component] && value < d.minValues[component])
        value = d.minValues[component];
    if (d.clampMaxes[component] && value > d.maxValues[component])
        value = d.maxValues[component];
    return value;
}

// The host's naming rule: a capital letter, then lower-case letters and digits.
bool validName(std::string_view name) {
    // The empty test must come first, as front() needs a character. "Gain2" passes; "gain",
    // "GainX" and "Gain_2" do not.
    if (name.empty() || !std::isupper(static_cast<unsigned char>(name.front())))
        return false;
    return std::all_of(name.begin() + 1, name.end(),
                       [](unsigned char c) { return std::islower(c) || std::isdigit(c); });
}

std::string menuEntries(const ParameterDeclaration& d) {
    std::string list;
    for (const auto& entry : d.menuNames) {
        if (!list.empty())
            list += ", ";
        list += "\"" + entry + "\"";
    }
    return list;
}

}  // namespace

const Parameter* ParameterStore::find(std::string_view name) const {
    for (const auto& parameter : parameters_) {
        if (parameter.name() == name)
            return &parameter;
    }
    return nullptr;
}

const Parameter& ParameterStore::at(std::string_view name) const {
    const Parameter* parameter = find(name);
    if (!parameter)
        throw HostError("unknown parameter \"" + std::string(name) + "\"");
    return *parameter;
}

Parameter& ParameterStore::mutableAt(std::string_view name) {
    // The cast is sound because this member is not const, so the store it is called on is not
    // either.
    return const_cast<Parameter&>(at(name));
}

void ParameterStore::setFromText(std::string_view name, std::string_view typed) {
    Parameter& p = mutableAt(name);
    const auto& d = p.declaration;
    const std::string what = "parameter \"" + std::string(name) + "\" (" + kindName(d.kind) + ")";
    switch (d.kind) {
        case ParameterKind::Pulse:
            throw HostError(what + " is pressed, not set");
        case ParameterKind::Toggle: {
            const auto value = parseToggle(typed);
            if (!value)
                throw HostError(what + ": not a toggle value: \"" + std::string(typed) + "\"");
            p.values[0] = *value;
            return;
        }
        case ParameterKind::Float:
        case ParameterKind::Int:
        case ParameterKind::XY: {
            std::vector<double> numbers;
            std::string_view rest = typed;
            // Takes one number per round up to the next comma. "1, 2" gives 1, then " 2" with no
            // comma left, which ends the loop. "1," fails, because the empty rest is not a number.
            while (true) {
                const size_t comma = rest.find(',');
                const auto number = parseNumber(rest.substr(0, comma));
                if (!number)
                    throw HostError(what + ": not a number: \"" + std::string(typed) + "\"");
                numbers.push_back(*number);
                if (comma == std::string_view::npos)
                    break;
                rest.remove_prefix(comma + 1);
            }
            // Parsing and counting finish before the first write, so refused text leaves the old
            // values whole. Fewer numbers than components are fine: "3" on an XY changes only the
            // first.
            if (numbers.size() > static_cast<size_t>(d.size))
                throw HostError(what + " has " + std::to_string(d.size) + " component(s), got " +
                                std::to_string(numbers.size()));
            for (size_t i = 0; i < numbers.size(); ++i)
                p.values[i] = fitNumber(d, numbers[i], i);
            return;
        }
        case ParameterKind::Menu:
            setMenu(name, trim(typed));
            return;
        // Text, file, string menu and reference kinds keep the typed text as it is, spaces
        // included.
        default:
            setText(name, typed);
            return;
    }
}

void ParameterStore::setNumber(std::string_view name, double value, int32_t component) {
    Parameter& p = mutableAt(name);
    const auto& d = p.declaration;
    // A menu takes the number as its entry index, rounded; the component is not looked at.
    if (d.kind == ParameterKind::Menu) {
        setMenuIndex(name, static_cast<int32_t>(std::floor(value + 0.5)));
        return;
    }
    // Pulse counts as numeric in isNumeric, so it has to be excluded by name.
    if (!isNumeric(d.kind) || d.kind == ParameterKind::Pulse)
        throw HostError("parameter \"" + std::string(name) + "\" is not numeric");
    if (component < 0 || component >= d.size)
        throw HostError("parameter \"" + std::string(name) + "\" has no component " +
                        std::to_string(component));
    // A NaN would slip through the clamps, since comparisons with it are false.
    if (!std::isfinite(value))
        throw HostError("parameter \"" + std::string(name) + "\": not finite");
    const auto c = static_cast<size_t>(component);
    p.values[c] =
        d.kind == ParameterKind::Toggle ? (value != 0.0 ? 1.0 : 0.0) : fitNumber(d, value, c);
}

void ParameterStore::setMenu(std::string_view name, std::string_view entryName) {
    Parameter& p = mutableAt(name);
    const auto& d = p.declaration;
    // A string menu takes any text, listed or not, and its values[0] is left as it was.
    if (d.kind == ParameterKind::StringMenu) {
        p.text = entryName;
        return;
    }
    if (d.kind != ParameterKind::Menu)
        throw HostError("parameter \"" + std::string(name) + "\" is not a menu");
    // Entry names win over indices: menus such as "48000" have numeric names.
    const auto it = std::find(d.menuNames.begin(), d.menuNames.end(), entryName);
    if (it != d.menuNames.end()) {
        p.values[0] = static_cast<double>(it - d.menuNames.begin());
        p.text = *it;
        return;
    }
    // Only reached when no entry has that name. With entries "low" and "high", "1" selects "high",
    // while "1.5", "-1" and "2" fall through to the error.
    const auto index = parseNumber(entryName);
    if (index && *index == std::floor(*index) && *index >= 0 &&
        *index < static_cast<double>(d.menuNames.size())) {
        setMenuIndex(name, static_cast<int32_t>(*index));
        return;
    }
    throw HostError("unknown menu entry \"" + std::string(entryName) + "\" for parameter \"" +
                    std::string(name) + "\" (entries: " + menuEntries(d) + ")");
}

void ParameterStore::setMenuIndex(std::string_view name, int32_t index) {
    Parameter& p = mutableAt(name);
    const auto& d = p.declaration;
    if (d.kind != ParameterKind::Menu && d.kind != ParameterKind::StringMenu)
        throw HostError("parameter \"" + std::string(name) + "\" is not a menu");
    if (index < 0 || static_cast<size_t>(index) >= d.menuNames.size())
        throw HostError("menu \"" + std::string(name) + "\" has no entry " + std::to_string(index) +
                        " (entries: " + menuEntries(d) + ")");
    // Index and entry name are written together so that number and text reads of the menu agree.
    p.values[0] = index;
    p.text = d.menuNames[static_cast<size_t>(index)];
}

void ParameterStore::setText(std::string_view name, std::string_view text) {
    Parameter& p = mutableAt(name);
    if (isNumeric(p.kind()))
        throw HostError("parameter \"" + std::string(name) + "\" is not a text parameter");
    // A menu goes through setMenu so that its index follows the text and unknown entries are
    // rejected.
    if (p.kind() == ParameterKind::Menu) {
        setMenu(name, text);
        return;
    }
    p.text = text;
}

void ParameterStore::refuse(std::string message) {
    // Storing a message may itself fail; the message is then lost and the declaration still gets
    // its result code.
    try {
        if (declarationErrors_.size() < kMaxErrors)
            declarationErrors_.push_back(std::move(message));
    } catch (...) {
    }
}

// The null test guards both validName and find, which build a string_view from the pointer. On a
// duplicate, the first declaration stays in place.
DeclareResult ParameterStore::checkName(const char* name) {
    if (!name || !validName(name)) {
        refuse(std::string("invalid parameter name \"") + (name ? name : "(null)") + "\"");
        return DeclareResult::InvalidName;
    }
    if (find(name)) {
        refuse(std::string("parameter \"") + name + "\" declared twice");
        return DeclareResult::InvalidName;
    }
    return DeclareResult::Success;
}

DeclareResult ParameterStore::declareNumeric(Parameter p) {
    auto& d = p.declaration;
    if (d.size < 1 || d.size > 4) {
        refuse("parameter \"" + d.name + "\": size " + std::to_string(d.size));
        return DeclareResult::InvalidSize;
    }
    // Components beyond the declared size are zeroed. Defaults are stored as declared, without the
    // rounding and clamping of fitNumber.
    for (size_t i = 0; i < 4; ++i)
        p.values[i] = i < static_cast<size_t>(d.size) ? d.defaultValues[i] : 0.0;
    if (d.kind == ParameterKind::Toggle)
        p.values[0] = d.defaultValues[0] != 0.0 ? 1.0 : 0.0;
    // A pulse starts released whatever default was declared.
    if (d.kind == ParameterKind::Pulse)
        p.values[0] = 0.0;
    // d refers into p, so nothing may use it after this move.
    parameters_.push_back(std::move(p));
    return DeclareResult::Success;
}

DeclareResult ParameterStore::declareText(Parameter p, int32_t nItems, const char** names,
                                          const char** labels) {
    auto& d = p.declaration;
    if (d.kind == ParameterKind::Menu || d.kind == ParameterKind::StringMenu) {
        // Checked before names is read; a null array is accepted only with zero items.
        if (nItems < 0 || nItems > kMaxMenuItems || (nItems > 0 && !names)) {
            refuse("menu \"" + d.name + "\": " + std::to_string(nItems) + " items");
            return DeclareResult::InvalidSize;
        }
        for (int32_t i = 0; i < nItems; ++i) {
            const char* entry = names[i] ? names[i] : "";
            // A missing labels array or a null label falls back to the entry's name, keeping
            // menuLabels as long as menuNames.
            const char* label = labels && labels[i] ? labels[i] : entry;
            d.menuNames.emplace_back(entry);
            d.menuLabels.emplace_back(label);
        }
    }
    p.text = d.defaultText;
    if (d.kind == ParameterKind::Menu) {
        // With entries "a", "b", "c" and default "b", the index becomes 1 and the text stays "b".
        // String menus skip this and may start on text outside their list.
        const auto it = std::find(d.menuNames.begin(), d.menuNames.end(), d.defaultText);
        if (it != d.menuNames.end()) {
            p.values[0] = static_cast<double>(it - d.menuNames.begin());
        } else {
            // Declared anyway, on its first entry: the host keeps such a menu.
            if (!d.defaultText.empty())
                refuse("menu \"" + d.name + "\": default \"" + d.defaultText +
                       "\" is not an entry");
            // values[0] is still 0 from its initializer, so it matches the first entry. A menu
            // without entries gets empty text.
            p.text = d.menuNames.empty() ? "" : d.menuNames.front();
        }
    }
    parameters_.push_back(std::move(p));
    return DeclareResult::Success;
}

}  // namespace qv::host
