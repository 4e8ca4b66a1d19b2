// The README's parameter reference against what each plug-in declares to the host: name, page,
// type, range or menu entries and default of every parameter, in the order the host shows
// them. The unit and description columns are prose and not compared.
#include <gtest/gtest.h>

#include <charconv>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/node.h"
#include "host/parameter.h"
#include "host/plugin_library.h"

namespace qv::host {
namespace {

// Plain decimals, and a value declared in single precision as the float it was (0.11, not
// 0.10999999940395355).
std::string number(double value) {
    char buffer[64];
    const float single = static_cast<float>(value);
    const auto result =
        static_cast<double>(single) == value
            ? std::to_chars(buffer, buffer + sizeof buffer, single, std::chars_format::fixed)
            : std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    return std::string(buffer, result.ptr);
}

// The numbers of every component, "a, b" for two.
std::string components(const std::array<double, 4>& values, int32_t size) {
    std::string out;
    for (int32_t i = 0; i < size && i < 4; ++i) {
        out += (i > 0 ? ", " : "") + number(values[static_cast<size_t>(i)]);
    }
    return out;
}

// What a user can set: the clamped range of a number ("0..1", "1.." when only the lower end is
// clamped), the entries of a menu, "-" for anything else.
std::string range(const ParameterDeclaration& d) {
    if (d.kind == ParameterKind::Menu || d.kind == ParameterKind::StringMenu) {
        std::string out;
        for (size_t i = 0; i < d.menuNames.size(); ++i) {
            out += (i > 0 ? ", " : "") + ("\"" + d.menuLabels[i] + "\"");
        }
        return out;
    }
    if (!isNumeric(d.kind) || d.kind == ParameterKind::Toggle || d.kind == ParameterKind::Pulse)
        return "-";
    if (!d.clampMins[0] && !d.clampMaxes[0])
        return "any";
    return (d.clampMins[0] ? number(d.minValues[0]) : "") + ".." +
           (d.clampMaxes[0] ? number(d.maxValues[0]) : "");
}

std::string defaultValue(const ParameterDeclaration& d) {
    if (d.kind == ParameterKind::Pulse)
        return "-";
    if (d.kind == ParameterKind::Toggle)
        return d.defaultValues[0] != 0.0 ? "on" : "off";
    if (d.kind == ParameterKind::Menu || d.kind == ParameterKind::StringMenu) {
        for (size_t i = 0; i < d.menuNames.size(); ++i) {
            if (d.menuNames[i] == d.defaultText)
                return "\"" + d.menuLabels[i] + "\"";
        }
        return "\"" + d.defaultText + "\"";
    }
    if (isNumeric(d.kind))
        return components(d.defaultValues, d.size);
    return d.defaultText.empty() ? "-" : "\"" + d.defaultText + "\"";
}

// The compared cells of one row, as the README writes them; a parameter declared without a
// page sits on the host's page "Custom".
std::string row(const ParameterDeclaration& d) {
    return "| `" + d.name + "` | " + (d.page.empty() ? "Custom" : d.page) + " | " +
           kindName(d.kind) + " | " + range(d) + " | " + defaultValue(d) + " |";
}

std::vector<std::string> declaredRows(const char* pluginPath) {
    const PluginLibrary library = PluginLibrary::load(pluginPath);
    const Node node("node", library);
    std::vector<std::string> rows;
    for (const Parameter& p : node.parameters()) {
        rows.push_back(row(p.declaration));
    }
    return rows;
}

// The first five cells of every table row under the README's heading HEADING, up to the next
// heading of any level.
std::vector<std::string> documentedRows(const std::string& heading) {
    std::ifstream readme(QV_SOURCE_DIR "/README.md");
    std::vector<std::string> rows;
    std::string line;
    bool inside = false;
    while (std::getline(readme, line)) {
        if (line.rfind("#", 0) == 0) {
            inside = line == heading;
            continue;
        }
        if (!inside || line.rfind("| `", 0) != 0)
            continue;
        size_t end = 0;
        for (int cell = 0; cell < 5 && end != std::string::npos; ++cell) {
            end = line.find(" |", end + 1);
        }
        rows.push_back(end == std::string::npos ? line : line.substr(0, end + 2));
    }
    return rows;
}

std::string joined(const std::vector<std::string>& rows) {
    std::ostringstream out;
    for (const std::string& r : rows) {
        out << r << "\n";
    }
    return out.str();
}

struct Operator {
    const char* heading;
    const char* plugin;
};

TEST(ParameterReference, ReadmeTablesMatchWhatEachPluginDeclares) {
    for (const Operator& op : {
             Operator{"### Parameters of `QV.rayforge`", QV_RAYFORGE_PLUGIN},
             Operator{"### Parameters of `Glowscope`", QV_GLOWSCOPE_PLUGIN},
             Operator{"### Parameters of `Pointread`", QV_POINTREAD_PLUGIN},
             Operator{"### Parameters of `Showread`", QV_SHOWREAD_PLUGIN},
         }) {
        const std::vector<std::string> declared = declaredRows(op.plugin);
        ASSERT_FALSE(declared.empty()) << op.plugin;
        EXPECT_EQ(joined(documentedRows(op.heading)), joined(declared))
            << "README section \"" << op.heading << "\" differs from the plug-in's declarations";
    }
}

}  // namespace
}  // namespace qv::host
