#include "host/parameter_store.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <optional>

#include "host/host_error.h"

namespace qv::host {

namespace {

constexpr int32_t kMaxMenuItems = 10000;
constexpr size_t kMaxErrors = 100;

std::string_view trim(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

std::optional<double> parseNumber(std::string_view text) {
    text = trim(text);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;
    double value = 0.0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size())
        return std::nullopt;
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}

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
        default:
            setText(name, typed);
            return;
    }
}

void ParameterStore::setNumber(std::string_view name, double value, int32_t component) {
    Parameter& p = mutableAt(name);
    const auto& d = p.declaration;
    if (d.kind == ParameterKind::Menu) {
        setMenuIndex(name, static_cast<int32_t>(std::floor(value + 0.5)));
        return;
    }
    if (!isNumeric(d.kind) || d.kind == ParameterKind::Pulse)
        throw HostError("parameter \"" + std::string(name) + "\" is not numeric");
    if (component < 0 || component >= d.size)
        throw HostError("parameter \"" + std::string(name) + "\" has no component " +
                        std::to_string(component));
    if (!std::isfinite(value))
        throw HostError("parameter \"" + std::string(name) + "\": not finite");
    const auto c = static_cast<size_t>(component);
    p.values[c] =
        d.kind == ParameterKind::Toggle ? (value != 0.0 ? 1.0 : 0.0) : fitNumber(d, value, c);
}

void ParameterStore::setMenu(std::string_view name, std::string_view entryName) {
    Parameter& p = mutableAt(name);
    const auto& d = p.declaration;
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
    p.values[0] = index;
    p.text = d.menuNames[static_cast<size_t>(index)];
}

void ParameterStore::setText(std::string_view name, std::string_view text) {
    Parameter& p = mutableAt(name);
    if (isNumeric(p.kind()))
        throw HostError("parameter \"" + std::string(name) + "\" is not a text parameter");
    if (p.kind() == ParameterKind::Menu) {
        setMenu(name, text);
        return;
    }
    p.text = text;
}

void ParameterStore::refuse(std::string message) {
    try {
        if (declarationErrors_.size() < kMaxErrors)
            declarationErrors_.push_back(std::move(message));
    } catch (...) {
    }
}

TD::OP_ParAppendResult ParameterStore::checkName(const char* name) {
    if (!name || !validName(name)) {
        refuse(std::string("invalid parameter name \"") + (name ? name : "(null)") + "\"");
        return TD::OP_ParAppendResult::InvalidName;
    }
    if (find(name)) {
        refuse(std::string("parameter \"") + name + "\" declared twice");
        return TD::OP_ParAppendResult::NameAlreadyExists;
    }
    return TD::OP_ParAppendResult::Success;
}

TD::OP_ParAppendResult ParameterStore::appendNumeric(ParameterKind kind,
                                                     const TD::OP_NumericParameter& np,
                                                     int32_t size) {
    try {
        if (auto result = checkName(np.name); result != TD::OP_ParAppendResult::Success)
            return result;
        if (size < 1 || size > 4) {
            refuse(std::string("parameter \"") + np.name + "\": size " + std::to_string(size));
            return TD::OP_ParAppendResult::InvalidSize;
        }
        Parameter p;
        auto& d = p.declaration;
        d.kind = kind;
        d.name = np.name;
        d.label = np.label ? np.label : "";
        d.page = np.page ? np.page : "";
        d.size = size;
        for (size_t i = 0; i < 4; ++i) {
            d.defaultValues[i] = np.defaultValues[i];
            d.minValues[i] = np.minValues[i];
            d.maxValues[i] = np.maxValues[i];
            d.clampMins[i] = np.clampMins[i];
            d.clampMaxes[i] = np.clampMaxes[i];
            d.minSliders[i] = np.minSliders[i];
            d.maxSliders[i] = np.maxSliders[i];
            p.values[i] = i < static_cast<size_t>(size) ? np.defaultValues[i] : 0.0;
        }
        if (kind == ParameterKind::Toggle)
            p.values[0] = np.defaultValues[0] != 0.0 ? 1.0 : 0.0;
        if (kind == ParameterKind::Pulse)
            p.values[0] = 0.0;
        parameters_.push_back(std::move(p));
        return TD::OP_ParAppendResult::Success;
    } catch (...) {
        return TD::OP_ParAppendResult::InvalidName;
    }
}

TD::OP_ParAppendResult ParameterStore::appendText(ParameterKind kind,
                                                  const TD::OP_StringParameter& sp, int32_t nItems,
                                                  const char** names, const char** labels) {
    try {
        if (auto result = checkName(sp.name); result != TD::OP_ParAppendResult::Success)
            return result;
        Parameter p;
        auto& d = p.declaration;
        d.kind = kind;
        d.name = sp.name;
        d.label = sp.label ? sp.label : "";
        d.page = sp.page ? sp.page : "";
        d.defaultText = sp.defaultValue ? sp.defaultValue : "";
        auto result = TD::OP_ParAppendResult::Success;
        if (kind == ParameterKind::Menu || kind == ParameterKind::StringMenu) {
            if (nItems < 0 || nItems > kMaxMenuItems || (nItems > 0 && !names)) {
                refuse("menu \"" + d.name + "\": " + std::to_string(nItems) + " items");
                return TD::OP_ParAppendResult::InvalidSize;
            }
            for (int32_t i = 0; i < nItems; ++i) {
                const char* entry = names[i] ? names[i] : "";
                const char* label = labels && labels[i] ? labels[i] : entry;
                d.menuNames.emplace_back(entry);
                d.menuLabels.emplace_back(label);
            }
        }
        p.text = d.defaultText;
        if (kind == ParameterKind::Menu) {
            const auto it = std::find(d.menuNames.begin(), d.menuNames.end(), d.defaultText);
            if (it != d.menuNames.end()) {
                p.values[0] = static_cast<double>(it - d.menuNames.begin());
            } else {
                if (!d.defaultText.empty()) {
                    refuse("menu \"" + d.name + "\": default \"" + d.defaultText +
                           "\" is not an entry");
                    result = TD::OP_ParAppendResult::InvalidDefaultValue;
                }
                p.text = d.menuNames.empty() ? "" : d.menuNames.front();
            }
        }
        parameters_.push_back(std::move(p));
        return result;
    } catch (...) {
        return TD::OP_ParAppendResult::InvalidName;
    }
}

TD::OP_ParAppendResult ParameterStore::appendFloat(const TD::OP_NumericParameter& np,
                                                   int32_t size) {
    return appendNumeric(ParameterKind::Float, np, size);
}
TD::OP_ParAppendResult ParameterStore::appendInt(const TD::OP_NumericParameter& np, int32_t size) {
    return appendNumeric(ParameterKind::Int, np, size);
}
TD::OP_ParAppendResult ParameterStore::appendXY(const TD::OP_NumericParameter& np) {
    return appendNumeric(ParameterKind::XY, np, 2);
}
TD::OP_ParAppendResult ParameterStore::appendToggle(const TD::OP_NumericParameter& np) {
    return appendNumeric(ParameterKind::Toggle, np, 1);
}
TD::OP_ParAppendResult ParameterStore::appendPulse(const TD::OP_NumericParameter& np) {
    return appendNumeric(ParameterKind::Pulse, np, 1);
}
TD::OP_ParAppendResult ParameterStore::appendString(const TD::OP_StringParameter& sp) {
    return appendText(ParameterKind::String, sp);
}
TD::OP_ParAppendResult ParameterStore::appendFile(const TD::OP_StringParameter& sp) {
    return appendText(ParameterKind::File, sp);
}
TD::OP_ParAppendResult ParameterStore::appendFolder(const TD::OP_StringParameter& sp) {
    return appendText(ParameterKind::Folder, sp);
}
TD::OP_ParAppendResult ParameterStore::appendMenu(const TD::OP_StringParameter& sp, int32_t nItems,
                                                  const char** names, const char** labels) {
    return appendText(ParameterKind::Menu, sp, nItems, names, labels);
}
TD::OP_ParAppendResult ParameterStore::appendStringMenu(const TD::OP_StringParameter& sp,
                                                        int32_t nItems, const char** names,
                                                        const char** labels) {
    return appendText(ParameterKind::StringMenu, sp, nItems, names, labels);
}
TD::OP_ParAppendResult ParameterStore::appendCHOP(const TD::OP_StringParameter& sp) {
    return appendText(ParameterKind::Chop, sp);
}
TD::OP_ParAppendResult ParameterStore::appendSOP(const TD::OP_StringParameter& sp) {
    return appendText(ParameterKind::Sop, sp);
}
TD::OP_ParAppendResult ParameterStore::appendTOP(const TD::OP_StringParameter& sp) {
    return appendText(ParameterKind::Top, sp);
}
TD::OP_ParAppendResult ParameterStore::appendDAT(const TD::OP_StringParameter& sp) {
    return appendText(ParameterKind::Dat, sp);
}

}  // namespace qv::host
