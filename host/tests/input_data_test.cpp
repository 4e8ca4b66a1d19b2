/*
 * Checks what a plug-in reads from the v2023 SOP, CHOP and TOP inputs. Each test fills plain host
 * values, wraps them in an input object and reads them back through the SDK's fields and getters.
 * The TOP tests depend on order: a download is requested first, and its data is there only after
 * deliverDownloads().
 */
#include <gtest/gtest.h>

#include <cstring>

#include "host/v2023/chop_input.h"
#include "host/v2023/sop_input.h"
#include "host/v2023/top_input.h"

namespace qv::host {
namespace {

using v2023::ChopInput;
using v2023::SopInput;
using v2023::TopInput;

TEST(SopInput, ServesPrimitivesColorsAndAttributes) {
    SopGeometry g;
    // Each point's x is its own index, so a position read back shows which point it came from.
    for (int i = 0; i < 4; ++i)
        g.addPoint(static_cast<float>(i), 0.5f);
    // The triangle and the strip share point 2, so 4 points give 3 + 2 = 5 vertices.
    g.addPolygon({0, 1, 2}, true);
    g.addLineStrip({2, 3});
    // One colour for each of the two primitives, to match the colour class set below.
    g.colors = {{1, 0, 0, 1}, {0, 1, 0, 1}};
    g.colorClass = SopColorClass::Primitive;
    g.addFloatAttribute("QvtCorner", {1, 0});  // shorter than the point count
    g.addIntAttribute("QvtDGC", {3, 4, 5, 6});

    SopInput in(g);
    EXPECT_EQ(in.getNumPoints(), 4);
    EXPECT_EQ(in.getNumPrimitives(), 2);
    EXPECT_EQ(in.getNumVertices(), 5);
    EXPECT_EQ(in.getPointPositions()[3].x, 3.0f);
    // No normals were added, so the getter answers null rather than an info with a count of 0.
    EXPECT_EQ(in.getNormals(), nullptr);

    const auto closed = in.getPrimitive(0);
    EXPECT_EQ(closed.type, TD::PrimitiveType::Polygon);
    EXPECT_TRUE(closed.isClosed);
    EXPECT_EQ(closed.numVertices, 3);
    const auto strip = in.getPrimitive(1);
    EXPECT_EQ(strip.type, TD::PrimitiveType::Polygon);
    EXPECT_FALSE(strip.isClosed);
    // The strip starts after the triangle's three indices. The joined list is 0, 1, 2, 2, 3, so
    // its entry 4 is the strip's second point, 3.
    EXPECT_EQ(strip.pointIndicesOffset, 3);
    EXPECT_EQ(strip.pointIndices[1], 3);
    EXPECT_EQ(in.getAllPrimPointIndices()[4], 3);

    // Primitive colours come only through their own call.
    EXPECT_FALSE(in.hasColors());
    EXPECT_FALSE(in.hasVtxColors());
    ASSERT_TRUE(in.hasPrimColors());
    EXPECT_EQ(in.getPrimColors()->attribSet, TD::AttribSet::Primitive);
    EXPECT_EQ(in.getPrimColors()->numColors, 2);
    EXPECT_EQ(in.getPrimColors()->colors[1].g, 1.0f);

    EXPECT_EQ(in.getNumCustomAttributes(), 2);
    const auto* corner = in.getCustomAttribute("QvtCorner");
    ASSERT_NE(corner, nullptr);
    EXPECT_EQ(corner->attribType, TD::AttribType::Float);
    EXPECT_EQ(corner->floatData[3], 0.0f);  // padded
    const auto* dgc = in.getCustomAttribute(1);
    ASSERT_NE(dgc, nullptr);
    EXPECT_STREQ(dgc->name, "QvtDGC");
    EXPECT_EQ(dgc->intData[2], 5);
    // Names are case-sensitive, and index 2 is one past the last of two attributes; both give
    // null.
    EXPECT_EQ(in.getCustomAttribute("qvtcorner"), nullptr);
    EXPECT_EQ(in.getCustomAttribute(2), nullptr);
}

// The longest channel sets the length: "y" has one value and is filled with zeros up to 3.
TEST(ChopInput, PadsChannelsToOneLength) {
    ChopChannels c;
    c.sampleRate = 48000;
    c.add("x", {1, 2, 3});
    c.add("y", {4});
    const ChopInput in(c);
    EXPECT_EQ(in.numChannels, 2);
    EXPECT_EQ(in.numSamples, 3);
    EXPECT_EQ(in.sampleRate, 48000.0);
    EXPECT_STREQ(in.getChannelName(1), "y");
    EXPECT_EQ(in.getChannelData(0)[2], 3.0f);
    EXPECT_EQ(in.getChannelData(1)[2], 0.0f);
}

TEST(TopInput, DelayedDownloadArrivesOnDeliveryConverted) {
    const float values[] = {0.25f, -0.5f, 0.75f, 1.0f};  // two RG texels, as half floats
    auto texture = TopTexture::fromValues(2, 1, PixelFormat::RG16Float, values);
    texture.id = 7;
    texture.totalCooks = 3;
    const TopInput top(texture);
    EXPECT_EQ(top.opId, 7u);
    EXPECT_EQ(top.totalCooks, 3);
    EXPECT_EQ(top.textureDesc.pixelFormat, TD::OP_PixelFormat::RG16Float);

    TD::OP_TOPInputDownloadOptions options;
    // Asks for 32-bit floats from a half-float texture, so that delivery has to convert.
    options.pixelFormat = TD::OP_PixelFormat::RG32Float;
    {
        auto result = top.downloadTexture(options, nullptr);
        ASSERT_TRUE(result);
        // The result object exists as soon as it is requested, but has no data before delivery.
        EXPECT_EQ(result->getData(), nullptr);
        EXPECT_EQ(top.downloads().heldReferences(), 1);
        auto copy = result;
        // Each copy of the result holds a reference of its own; leaving the block releases both,
        // which the count of 0 after it confirms.
        EXPECT_EQ(top.downloads().heldReferences(), 2);

        top.deliverDownloads();
        ASSERT_NE(result->getData(), nullptr);
        EXPECT_EQ(result->textureDesc.pixelFormat, TD::OP_PixelFormat::RG32Float);
        // 2 texels x 2 channels x 4 bytes, the size in the requested format and not in the
        // texture's own.
        EXPECT_EQ(result->size, 16u);
        float out[4];
        std::memcpy(out, result->getData(), sizeof out);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(out[i], values[i]);  // exact in half precision
    }
    EXPECT_EQ(top.downloads().heldReferences(), 0);
    EXPECT_EQ(top.downloads().requestCount(), 1u);
}

TEST(TopInput, VerticalFlip) {
    const float values[] = {1, 2, 3, 4};  // 1 x 2, rows y = 0 then y = 1
    const TopInput top(TopTexture::fromValues(1, 2, PixelFormat::RG32Float, values));
    TD::OP_TOPInputDownloadOptions options;
    options.verticalFlip = true;
    auto result = top.downloadTexture(options, nullptr);
    top.deliverDownloads();
    ASSERT_NE(result->getData(), nullptr);
    float out[4];
    std::memcpy(out, result->getData(), sizeof out);
    // The rows (1, 2) and (3, 4) swap places to give 3, 4, 1, 2. The order inside a row stays, so
    // the last value is 2.
    EXPECT_EQ(out[0], 3.0f);
    EXPECT_EQ(out[3], 2.0f);
    // A delivered download leaves the queue, even while the result is still held.
    EXPECT_EQ(top.downloads().pendingCount(), 0u);
}

}  // namespace
}  // namespace qv::host
