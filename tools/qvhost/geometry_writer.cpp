/*
 * Writes geometry in sections, each opened by a line with its element count, so a reader knows how
 * many lines follow. Colours sit on the point lines when they belong to points and otherwise get a
 * section of their own. The file variant opens the stream, hands it to the stream variant and
 * turns a stream failure into a HostError.
 */
#include "tools/qvhost/geometry_writer.h"

#include <fstream>

#include "host/host_error.h"
#include "tools/qvhost/number_text.h"

namespace qv::qvhost {

namespace {

const char* colorClassName(host::SopColorClass c) {
    switch (c) {
        case host::SopColorClass::Point:
            return "point";
        case host::SopColorClass::Vertex:
            return "vertex";
        case host::SopColorClass::Primitive:
            return "primitive";
        default:
            return "other";
    }
}

}  // namespace

void writeGeometry(std::ostream& out, const host::SopGeometry& g) {
    out << "points " << g.points.size() << '\n';
    out << "# index x y z";
    // The column titles follow the same order and conditions as the fields of each point line
    // below, so the two must be changed together.
    if (!g.colors.empty())
        out << " | r g b a (" << colorClassName(g.colorClass) << " colours)";
    for (const auto& attribute : g.customAttributes)
        out << " | " << attribute.name;
    out << '\n';
    for (size_t i = 0; i < g.points.size(); ++i) {
        const auto& p = g.points[i];
        out << i << ' ' << numberText(p.x) << ' ' << numberText(p.y) << ' ' << numberText(p.z);
        if (!g.colors.empty()) {
            out << " |";
            // The size test covers a colour list shorter than the point list; the points beyond
            // its end get the dash.
            if (g.colorClass == host::SopColorClass::Point && i < g.colors.size()) {
                const auto& c = g.colors[i];
                out << ' ' << numberText(c.r) << ' ' << numberText(c.g) << ' ' << numberText(c.b)
                    << ' ' << numberText(c.a);
            } else {
                // The dash keeps the colour column in place, so the attribute columns stay at the
                // same position on each line.
                out << " -";
            }
        }
        for (const auto& attribute : g.customAttributes) {
            out << " |";
            // A negative component count becomes 0 before the cast, which would otherwise turn it
            // into a huge loop bound.
            const auto n =
                static_cast<size_t>(attribute.numComponents > 0 ? attribute.numComponents : 0);
            for (size_t k = 0; k < n; ++k) {
                // Values lie point after point: with 3 components, component 1 of point 2 is at 2
                // * 3 + 1 = 7. An index past the end of the list is written as 0.
                const size_t at = i * n + k;
                if (attribute.type == host::SopAttributeType::Int) {
                    out << ' ' << (at < attribute.intValues.size() ? attribute.intValues[at] : 0);
                } else {
                    out << ' '
                        << numberText(at < attribute.floatValues.size() ? attribute.floatValues[at]
                                                                        : 0.0f);
                }
            }
        }
        out << '\n';
    }
    // Vertex and primitive colours do not match the points one to one, so they are listed here in
    // their stored order.
    if (!g.colors.empty() && g.colorClass != host::SopColorClass::Point) {
        out << "colors " << g.colors.size() << '\n';
        for (const auto& c : g.colors) {
            out << numberText(c.r) << ' ' << numberText(c.g) << ' ' << numberText(c.b) << ' '
                << numberText(c.a) << '\n';
        }
    }
    out << "primitives " << g.primitives.size() << '\n';
    for (const auto& primitive : g.primitives) {
        // Line strips read back as open polygons.
        out << (primitive.closed ? "closed" : "open");
        for (const int32_t index : primitive.pointIndices)
            out << ' ' << index;
        out << '\n';
    }
}

void writeGeometryFile(const std::filesystem::path& path, const host::SopGeometry& geometry) {
    std::ofstream out(path);
    if (!out)
        throw host::HostError("cannot create " + path.string());
    writeGeometry(out, geometry);
    if (!out)
        throw host::HostError("cannot write " + path.string());
}

}  // namespace qv::qvhost
