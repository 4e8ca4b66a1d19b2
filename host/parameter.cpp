/*
 * Names the parameter kinds, sorts them into numeric and reference kinds, and prints a parameter's
 * value. describe() relies on isNumeric to choose between the number array and the text, so a new
 * kind has to be placed in both kindName and the right predicate.
 */
#include "host/parameter.h"

#include <charconv>
#include <cmath>

namespace qv::host {

const char* kindName(ParameterKind kind) {
    switch (kind) {
        case ParameterKind::Float:
            return "float";
        case ParameterKind::Int:
            return "int";
        case ParameterKind::XY:
            return "xy";
        case ParameterKind::Toggle:
            return "toggle";
        case ParameterKind::Pulse:
            return "pulse";
        case ParameterKind::String:
            return "string";
        case ParameterKind::File:
            return "file";
        case ParameterKind::Folder:
            return "folder";
        case ParameterKind::Menu:
            return "menu";
        case ParameterKind::StringMenu:
            return "string menu";
        case ParameterKind::Chop:
            return "CHOP";
        case ParameterKind::Sop:
            return "SOP";
        case ParameterKind::Top:
            return "TOP";
        case ParameterKind::Dat:
            return "DAT";
    }
    // Reached only by a value outside the enumerators, since each of them returns above.
    return "?";
}

bool isNumeric(ParameterKind kind) {
    return kind == ParameterKind::Float || kind == ParameterKind::Int ||
           kind == ParameterKind::XY || kind == ParameterKind::Toggle ||
           kind == ParameterKind::Pulse;
}

bool isReference(ParameterKind kind) {
    return kind == ParameterKind::Chop || kind == ParameterKind::Sop ||
           kind == ParameterKind::Top || kind == ParameterKind::Dat;
}

namespace {

std::string formatNumber(double value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

}  // namespace

std::string Parameter::describe() const {
    switch (kind()) {
        case ParameterKind::Pulse:
            return "(pulse)";
        case ParameterKind::Menu:
            return "\"" + text + "\" (index " + formatNumber(values[0]) + ")";
        default:
            break;
    }
    // Text, file, string menu and reference kinds are shown as quoted text.
    if (!isNumeric(kind()))
        return "\"" + text + "\"";
    std::string out;
    // The second bound keeps the index inside the four-element array whatever size was declared.
    for (int32_t i = 0; i < declaration.size && i < 4; ++i) {
        if (i > 0)
            out += ", ";
        out += formatNumber(values[static_cast<size_t>(i)]);
    }
    return out;
}

}  // namespace qv::host
