// The operator's adapters from host inputs to the engine's plain values.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

#include "host/sop_geometry.h"
#include "host/top_texture.h"
#include "host/v2023/sop_input.h"
#include "host/v2023/top_input.h"
#include "laser_output/operator/grid_warp_download.h"
#include "laser_output/operator/sop_geometry_source.h"

using namespace qv::laser;

namespace {

using qv::laser::GridWarpDownload;
using qv::laser::SopGeometrySource;

// The braces evaluate left to right, so the two points get indices 0 and 1 in that order. The
// tests below count on this when they give one attribute value per point or name points by index.
qv::host::SopGeometry openLine() {
    qv::host::SopGeometry g;
    g.addPolygon({g.addPoint(0, 0), g.addPoint(0.5f, 0)}, false);
    return g;
}

// Each of the four attributes tries one rule. A wrong component count or a name in the wrong case
// leaves its slot empty, as if the attribute were absent, while integer values arrive as floats.
TEST(SopGeometrySource, OnlySingleComponentFloatOrIntAttributesUnderTheirExactNameCount) {
    qv::host::SopGeometry g = openLine();
    // Four values at two components each cover the two points, so the data is complete and only
    // the component count can rule it out.
    g.addFloatAttribute("QvtDGC", {3, 3, 4, 4}, 2);
    g.addIntAttribute("QvtBrush", {1, 0});
    g.addFloatAttribute("qvtcorner", {0, 0});
    g.addFloatAttribute("QvtCornerHoldAdd", {0.25f, 2.0f});
    const qv::host::v2023::SopInput sop(std::move(g));
    // The source works on storage owned by the caller, and `read` is a reference obtained through
    // it, so both stay alive until the last expectation.
    LaserGeometry storage;
    SopGeometrySource source(sop, storage);
    const LaserGeometry& read = source.geometry();
    EXPECT_TRUE(read.attributes[DgcAttribute].empty());
    EXPECT_TRUE(read.attributes[CornerAttribute].empty());
    EXPECT_EQ(read.attributes[BrushAttribute], (std::vector<float>{1.0f, 0.0f}));
    EXPECT_EQ(read.attributes[CornerHoldAddAttribute], (std::vector<float>{0.25f, 2.0f}));
}

// A primitive that cannot be drawn still takes up an entry. If the particle were dropped, the
// closed polygon would move from index 2 to 1 and pick up the particle's colour, 0.4/0.5/0.6,
// instead of its own.
TEST(SopGeometrySource, KeepsEveryPrimitivesPlaceAndColorsByTheirClass) {
    qv::host::SopGeometry g = openLine();
    g.primitives.push_back({{0, 1}, qv::host::SopPrimitiveType::Particle, false});
    g.addPolygon({1, 0}, true);
    g.colorClass = qv::host::SopColorClass::Primitive;
    g.colors = {{0.1f, 0.2f, 0.3f, 1}, {0.4f, 0.5f, 0.6f, 1}, {0.7f, 0.8f, 0.9f, 1}};
    const qv::host::v2023::SopInput sop(std::move(g));
    LaserGeometry storage;
    SopGeometrySource source(sop, storage);
    const LaserGeometry& read = source.geometry();
    ASSERT_EQ(read.polygons.size(), 3u);
    EXPECT_EQ(read.polygons[1].count, 0);  // not a polygon: draws nothing
    EXPECT_EQ(read.polygons[2].count, 2);
    EXPECT_TRUE(read.polygons[2].closed);
    // `first` is an offset into the shared vertex list, and the entry there is a point index. The
    // last polygon runs through points 1 and 0, so its first entry is 1.
    EXPECT_EQ(read.vertices[read.polygons[2].first], 1);
    EXPECT_EQ(read.colorIndex, LaserGeometry::ColorIndex::Primitive);
    ASSERT_EQ(read.colors.size(), 3u);
    EXPECT_EQ(read.colors[2].g, 0.8f);
}

// Two lines with colours and an attribute, which the edits below change one value at a time.
qv::host::SopGeometry coloredLines() {
    qv::host::SopGeometry g = openLine();
    // The new points become 2 and 3, and the triangle 2, 3, 1 shares point 1 with the open line.
    // That makes four points, hence four colours and four attribute values.
    g.addPolygon({g.addPoint(-0.5f, 0.25f), g.addPoint(0, 0.5f), 1}, true);
    g.colors = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 1}};
    g.addFloatAttribute("QvtBrush", {0.5f, 0.25f, 0, 1});
    return g;
}

// The engine makes a frame of the same lines again when the geometry keeps its version, so any
// change at all, down to one bit of one value, must give it a new one.
TEST(SopGeometrySource, AnyChangeGivesTheGeometryANewVersionAndNoChangeKeepsIt) {
    using Edit = std::function<void(qv::host::SopGeometry&)>;
    // Each edit works on its own fresh copy, so none builds on another. The sign of zero is the
    // hardest to notice: -0.0f == 0.0f is true, so comparing values as floats would miss it and
    // only a comparison of bits finds it.
    const std::vector<std::pair<const char*, Edit>> edits{
        {"a position by one unit in the last place",
         [](auto& g) { g.points[1].x = std::nextafter(g.points[1].x, 1.0f); }},
        {"zero's sign", [](auto& g) { g.points[0].y = -0.0f; }},
        {"a colour", [](auto& g) { g.colors[2].g = 0.5f; }},
        {"the colour class", [](auto& g) { g.colorClass = qv::host::SopColorClass::Vertex; }},
        {"an attribute value", [](auto& g) { g.customAttributes[0].floatValues[3] = 0.75f; }},
        {"an attribute gone", [](auto& g) { g.customAttributes.clear(); }},
        {"an attribute added",
         [](auto& g) {
             g.addIntAttribute("QvtCorner", {1, 0, 1, 0});
         }},
        {"a vertex", [](auto& g) { g.primitives[1].pointIndices[2] = 0; }},
        {"a polygon closed", [](auto& g) { g.primitives[0].closed = true; }},
        {"a vertex more", [](auto& g) { g.primitives[0].pointIndices.push_back(3); }},
        {"a primitive less", [](auto& g) { g.primitives.pop_back(); }},
        {"a point more", [](auto& g) { g.addPoint(0.1f, 0.1f); }},
    };
    for (const auto& [name, edit] : edits) {
        SCOPED_TRACE(name);
        qv::host::SopGeometry changed = coloredLines();
        edit(changed);
        // Both inputs are built anew for each edit, so equal versions have to come from equal
        // contents and not from the identity of a host object.
        const qv::host::v2023::SopInput base(coloredLines());
        const qv::host::v2023::SopInput other(std::move(changed));
        LaserGeometry storage;
        // Every read makes a new source over the one storage, so no source object lives long
        // enough to remember the previous read itself.
        const auto read = [&storage](const qv::host::v2023::SopInput& sop) {
            SopGeometrySource source(sop, storage);
            return source.geometry().version;
        };
        const uint64_t first = read(base);
        // Zero is never the version of geometry that was read.
        EXPECT_NE(first, 0u);
        EXPECT_EQ(read(base), first);
        const uint64_t edited = read(other);
        EXPECT_NE(edited, first);
        EXPECT_EQ(read(other), edited);
        // Back as it was: a version of its own, as the lines of `first` are gone.
        const uint64_t back = read(base);
        // The contents run A, B, A, and the version must differ at each step. A plain hash of the
        // contents would return `first` here and fail.
        EXPECT_NE(back, first);
        EXPECT_NE(back, edited);
    }
}

// Both conditions are tried separately: Mono32Float is float but has one channel, and RG8Fixed has
// two channels but is not float.
TEST(GridWarpDownload, AcceptsOnlyFloatTexturesOfTwoOrMoreChannels) {
    qv::host::TopTexture texture;
    using qv::host::PixelFormat;
    // Only the first entry spells out std::pair. The list's type is deduced from it, and the bare
    // braces after it convert to that type.
    for (auto [format, accepted] : {std::pair{PixelFormat::RGBA16Float, true},
                                    {PixelFormat::RG32Float, true},
                                    {PixelFormat::RG16Float, true},
                                    {PixelFormat::RGBA32Float, true},
                                    {PixelFormat::RGBA8Fixed, false},
                                    {PixelFormat::Mono32Float, false},
                                    {PixelFormat::RG8Fixed, false}}) {
        texture.desc.pixelFormat = format;
        qv::host::v2023::TopInput top(texture);
        EXPECT_EQ(GridWarpDownload::isAcceptedFormat(&top), accepted) << static_cast<int>(format);
    }
    EXPECT_FALSE(GridWarpDownload::isAcceptedFormat(nullptr));
}

// The first load starts the request, the second finds it still pending, and only a load after
// delivery returns texels. A caller must therefore accept a null grid for several cooks.
TEST(GridWarpDownload, OffersTheDownloadFromTheCookAfterItArrives) {
    // Four texels of two floats each: the first channel holds 0.1 to 0.4 and the second stays 0.
    const std::vector<float> values{0.1f, 0, 0.2f, 0, 0.3f, 0, 0.4f, 0};
    qv::host::v2023::TopInput top(
        qv::host::TopTexture::fromValues(2, 2, qv::host::PixelFormat::RG32Float, values));
    GridWarpDownload download;
    EXPECT_EQ(download.load(top).texels, nullptr);  // asked for, nothing yet
    EXPECT_EQ(download.load(top).texels, nullptr);  // asked for, not delivered
    top.deliverDownloads();
    const WarpGrid grid = download.load(top);
    // A fatal check, as the last expectation reads through this pointer.
    ASSERT_NE(grid.texels, nullptr);
    // Converted to two floats a texel, as asked.
    EXPECT_TRUE(grid.twoFloats);
    EXPECT_EQ(grid.width, 2u);
    EXPECT_EQ(grid.height, 2u);
    // 2 x 2 texels of two floats need 32 bytes. A larger buffer is accepted, but a smaller one
    // must stop the test before the read below, where index 2 is the first channel of the second
    // texel.
    ASSERT_GE(grid.bytes, 8 * sizeof(float));
    EXPECT_EQ(grid.texels[2], 0.2f);
}

}  // namespace
