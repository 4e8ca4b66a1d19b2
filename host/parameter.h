// One declared parameter of a node: its declaration as setupParameters gave it, and its value.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qv::host {

enum class ParameterKind {
    Float,
    Int,
    XY,
    Toggle,
    Pulse,
    String,
    File,
    Folder,
    Menu,
    StringMenu,
    Chop,
    Sop,
    Top,
    Dat,
};

const char* kindName(ParameterKind kind);
bool isNumeric(ParameterKind kind);    // Float, Int, XY, Toggle, Pulse
bool isReference(ParameterKind kind);  // Chop, Sop, Top, Dat

struct ParameterDeclaration {
    ParameterKind kind = ParameterKind::Float;
    std::string name;
    std::string label;
    std::string page;
    int32_t size = 1;  // components of a numeric parameter
    std::array<double, 4> defaultValues{};
    std::array<double, 4> minValues{};
    std::array<double, 4> maxValues{};
    std::array<bool, 4> clampMins{};
    std::array<bool, 4> clampMaxes{};
    std::array<double, 4> minSliders{};
    std::array<double, 4> maxSliders{};
    std::string defaultText;
    std::vector<std::string> menuNames;
    std::vector<std::string> menuLabels;
};

struct Parameter {
    ParameterDeclaration declaration;
    std::array<double, 4> values{};  // numeric kinds; a menu keeps its index in values[0]
    std::string text;                // text kinds; a menu keeps its entry name

    const std::string& name() const { return declaration.name; }
    ParameterKind kind() const { return declaration.kind; }
    // The value as --info prints it, e.g. 0.5, 1, 2 or "XY RGB" (1).
    std::string describe() const;
};

}  // namespace qv::host
