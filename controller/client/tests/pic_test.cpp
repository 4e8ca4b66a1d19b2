/*
 * Builds pictures with Pic::Create and compares their serialised form with expected byte lists.
 * The wire tests go through Written, which collects what Pic::Write puts into an in-memory
 * archive, while the others probe the limits Create enforces and the mask PenMaskOf derives. A
 * refusal by Create shows as an empty AMem, so a handle is asserted before it is used. Multi-byte
 * numbers go high byte first, and counts and byte lengths take a compact form that grows with the
 * value.
 */
#include "controller/client/pic.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "testing/controller/memory_archive.h"

namespace hsdsp {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Written(const Pic& pic) {
    testing::MemoryArchive archive;
    // The buffer is far smaller than the large pictures below, so those also cover writes that
    // span several buffer fills.
    std::vector<std::uint8_t> buffer(1460);
    archive.SetWriteBuffer(buffer.data(), static_cast<std::int32_t>(buffer.size()));
    pic.Write(archive);
    // Write may leave its last bytes in the buffer; without the flush they would be lacking from
    // Written().
    archive.FlushWrite();
    EXPECT_FALSE(archive.IsError());
    return archive.Written();
}

// The pen is the top three bits of the status word: 0xE005 >> 13 is 7 and 0x0040 >> 13 is 0, which
// gives the mask 0x81. The negative and extreme coordinates show that the sign survives the byte
// order change.
const std::vector<DspPoint> kTwoPoints = {
    {0xE005, -2, 0x0102, -32768},  // pen 7, colour 5
    {0x0040, 0x7FFF, -1, 3},       // pen 0, blanked
};

// A record takes four bytes on the wire, two for the hue and one each for saturation and value:
// 239, 255, 1 becomes 00 EF FF 01.
std::vector<DspColorRecord> TwoColors() {
    std::vector<DspColorRecord> colors(2);
    colors[0].hue = 10;
    colors[0].saturation = 20;
    colors[0].value = 30;
    colors[1].hue = 239;
    colors[1].saturation = 255;
    colors[1].value = 1;
    return colors;
}

TEST(PicTest, WritesHeaderPointsAndColorsByteForByte) {
    const std::vector<DspColorRecord> colors = TwoColors();
    const AMem<Pic> pic =
        Pic::Create("Ab", 2, true, Pic::PenMaskOf(kTwoPoints), kTwoPoints.data(), colors.data());
    ASSERT_TRUE(pic);
    const Bytes expected = {
        0x00, 0x00,                                                  // pair (0, 0)
        0x02,                                                        // point count
        0x01,                                                        // with colours
        0x02, 'A',  'b',                                             // name
        0x00,                                                        // extra word
        0x00, 0x08, 0x00, 0x00, 0x00, 0x81, 0x00, 0x00, 0x00, 0x00,  // flags .. reserved
        0x10,                                                        // 16 bytes of points
        0xE0, 0x05, 0xFF, 0xFE, 0x01, 0x02, 0x80, 0x00,              //
        0x00, 0x40, 0x7F, 0xFF, 0xFF, 0xFF, 0x00, 0x03,              //
        0x08,                                                        // 8 bytes of colours
        0x00, 0x0A, 0x14, 0x1E, 0x00, 0xEF, 0xFF, 0x01,              //
    };
    EXPECT_EQ(Written(*pic.GetData()), expected);
}

// Compared with the coloured picture three places change: the colour byte after the count is 0,
// the 0x08 flag is gone, and the closing colour block is a bare zero length.
TEST(PicTest, WithoutColorsEndsInAnEmptyColorBlock) {
    const AMem<Pic> pic = Pic::Create("Ab", 2, false, 0x0181, kTwoPoints.data(), nullptr);
    ASSERT_TRUE(pic);
    EXPECT_EQ(pic->GetPenMask(), 0x81) << "only the low 8 bits of the pen mask are kept";
    EXPECT_TRUE(pic->Colors().empty());
    const Bytes expected = {
        0x00, 0x00, 0x02, 0x00, 0x02, 'A',  'b',  0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x81, 0x00, 0x00, 0x00, 0x00, 0x10, 0xE0, 0x05, 0xFF, 0xFE, 0x01,
        0x02, 0x80, 0x00, 0x00, 0x40, 0x7F, 0xFF, 0xFF, 0xFF, 0x00, 0x03, 0x00,
    };
    EXPECT_EQ(Written(*pic.GetData()), expected);
}

// Large pictures take the longer compact forms for their counts and byte lengths.
TEST(PicTest, LargePicturesCarryTheirLengthsInTheLongerCompactForms) {
    struct Case {
        std::int32_t count;
        Bytes countBytes;
        Bytes pointBytes;
        Bytes colorBytes;
    };
    // Up to 0xFFFF a count here is 0xFE and two bytes, beyond that 0xFF and four. With 8 bytes a
    // point and 4 a colour, 300 gives lengths 2400 (0x0960) and 1200 (0x04B0); 30000 gives 240000
    // (0x0003A980) and 120000 (0x0001D4C0).
    const Case cases[] = {
        {300, {0xFE, 0x01, 0x2C}, {0xFE, 0x09, 0x60}, {0xFE, 0x04, 0xB0}},
        {30000, {0xFE, 0x75, 0x30}, {0xFF, 0x00, 0x03, 0xA9, 0x80}, {0xFF, 0x00, 0x01, 0xD4, 0xC0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        std::vector<DspPoint> points(static_cast<std::size_t>(c.count));
        std::vector<DspColorRecord> colors(points.size());
        // Only the last elements are non-zero, so a block that is cut short or shifted shows up at
        // its end.
        points.back() = {0x2001, 1, 2, 3};
        colors.back().value = 0x77;
        // The mask is passed as 0 although the last point uses pen 1: Create stores the mask it is
        // given and does not derive it from the points.
        const AMem<Pic> pic = Pic::Create("x", c.count, true, 0, points.data(), colors.data());
        ASSERT_TRUE(pic);
        const Bytes wire = Written(*pic.GetData());

        Bytes expected = {0x00, 0x00};
        expected.insert(expected.end(), c.countBytes.begin(), c.countBytes.end());
        expected.insert(expected.end(),
                        {0x01, 0x01, 'x', 0x00, 0x00, 0x08, 0, 0, 0, 0, 0, 0, 0, 0});
        expected.insert(expected.end(), c.pointBytes.begin(), c.pointBytes.end());
        const std::size_t pointsAt = expected.size();
        // The resize fills with zeros, which is the image of the untouched points; the last eight
        // bytes are then overwritten.
        expected.resize(pointsAt + points.size() * 8);
        const Bytes last = {0x20, 0x01, 0x00, 0x01, 0x00, 0x02, 0x00, 0x03};
        std::copy(last.begin(), last.end(), expected.end() - 8);
        expected.insert(expected.end(), c.colorBytes.begin(), c.colorBytes.end());
        expected.resize(expected.size() + colors.size() * 4);
        expected.back() = 0x77;
        EXPECT_EQ(wire, expected);
    }
}

TEST(PicTest, NamesAreCutToFourteenCharactersAndConvertedToTheControllerSet) {
    const AMem<Pic> longName = Pic::Create("ABCDEFGHIJKLMNOPQRST", 0, false, 0, nullptr, nullptr);
    ASSERT_TRUE(longName);
    EXPECT_EQ(std::string(longName->GetName()), "ABCDEFGHIJKLMN");

    // Windows-1252 e-acute (0xE9) is code 0x82 of the controller set.
    const AMem<Pic> accented = Pic::Create("Caf\xE9", 0, false, 0, nullptr, nullptr);
    ASSERT_TRUE(accented);
    accented->NameToDsp();
    const Bytes wire = Written(*accented.GetData());
    // With no points the name starts at offset 4, after the pair, a one-byte count and the colour
    // byte. Its length byte and four characters end before offset 9.
    const Bytes name(wire.begin() + 4, wire.begin() + 9);
    EXPECT_EQ(name, (Bytes{0x04, 'C', 'a', 'f', 0x82}));

    const AMem<Pic> unnamed = Pic::Create(nullptr, 0, false, 0, nullptr, nullptr);
    ASSERT_TRUE(unnamed);
    EXPECT_EQ(std::string(unnamed->GetName()), "");
}

TEST(PicTest, CreateRefusesWhatAPictureCannotHold) {
    const std::vector<DspPoint> points(30001);
    const std::vector<DspColorRecord> colors(30001);
    EXPECT_TRUE(Pic::Create("p", 30000, true, 0, points.data(), colors.data()));
    EXPECT_FALSE(Pic::Create("p", 30001, true, 0, points.data(), colors.data()));
    EXPECT_FALSE(Pic::Create("p", 1, false, 0, nullptr, nullptr));
    EXPECT_FALSE(Pic::Create("p", 1, true, 0, points.data(), nullptr));

    // A negative count is taken as 0, and with no points to copy the null arrays are accepted.
    const AMem<Pic> negative = Pic::Create("p", -5, false, 0, nullptr, nullptr);
    ASSERT_TRUE(negative);
    EXPECT_EQ(negative->GetPointCount(), 0);
    EXPECT_TRUE(negative->Points().empty());
}

TEST(PicTest, PenMaskHasABitPerPenInUse) {
    struct Case {
        std::vector<std::uint16_t> statuses;
        std::uint16_t mask;
    };
    // The mask is the OR of 1 << (status >> 13). The first row varies only the lower 13 bits and
    // stays on pen 0; the third uses pens 1 to 6, so bits 1 to 6 give 0x7E.
    const Case cases[] = {
        {{0x0000, 0x003F, 0x1FFF}, 0x01},
        {{0x0000, 0xE000}, 0x81},
        {{0x2000, 0x4040, 0x6000, 0x8000, 0xA000, 0xC000}, 0x7E},
        {{}, 0x00},
    };
    for (const Case& c : cases) {
        std::vector<DspPoint> points;
        for (std::uint16_t status : c.statuses) {
            points.push_back({status, 0, 0, 0});
        }
        EXPECT_EQ(Pic::PenMaskOf(points), c.mask) << c.statuses.size() << " points";
    }
}

}  // namespace
}  // namespace hsdsp
