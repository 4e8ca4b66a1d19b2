/*
 * Checks the colour arithmetic against fixed results. SetRgb must give hue, saturation and value,
 * PaletteIndex must turn these into an index, from 0 for greys up to 63, and DspPointRGB::Convert
 * must fill the record and put the index into the point's status word. Hue runs from 0 to 239,
 * with pure green at 80 and pure blue at 160.
 */
#include "controller/client/dsp_color_record.h"

#include <gtest/gtest.h>

#include "controller/client/dsp_point_rgb.h"
#include "controller/client/rgb_to_hsv.h"

namespace hsdsp {
namespace {

// r, g and b are the input, the other four the expected results. For 100, 50, 200 the spread is
// 150, so saturation is 150 * 255 / 200 = 191, hue is 160 + 50 * 80 / 300 = 173, and the index is
// 16 + 173 / 5 = 50.
struct ColorCase {
    int r, g, b;
    int hue, saturation, value, index;
};

// Hand-computed with truncating integer division; 240 hue steps a turn.
const ColorCase kColors[] = {
    {0, 0, 0, 0, 0, 0, 0},
    {128, 128, 128, 0, 0, 128, 0},
    {255, 255, 255, 0, 0, 255, 0},
    {255, 0, 0, 0, 255, 255, 16},
    {0, 255, 0, 80, 255, 255, 32},
    {0, 0, 255, 160, 255, 255, 48},
    {255, 255, 0, 40, 255, 255, 24},
    {0, 255, 255, 120, 255, 255, 40},
    {255, 0, 255, 200, 255, 255, 56},
    {255, 0, 1, 0, 255, 255, 16},    // -80 / 510 truncates to 0, not 239
    {255, 1, 0, 0, 255, 255, 16},    //
    {1, 0, 255, 160, 255, 255, 48},  // 160 + 80 / 510
    {255, 0, 7, 239, 255, 255, 63},  // -560 / 510 = -1, wrapped
    {100, 50, 200, 173, 191, 200, 50},
    {10, 200, 30, 84, 242, 200, 32},
    {200, 30, 100, 224, 216, 200, 60},
    {1, 0, 0, 0, 255, 1, 16},
};

TEST(DspColorRecordTest, RgbGivesHueSaturationValueAndPaletteIndex) {
    for (const ColorCase& c : kColors) {
        SCOPED_TRACE(::testing::Message() << c.r << ", " << c.g << ", " << c.b);
        DspColorRecord record;
        record.SetRgb(static_cast<std::uint8_t>(c.r), static_cast<std::uint8_t>(c.g),
                      static_cast<std::uint8_t>(c.b));
        EXPECT_EQ(record.unused, 0);
        EXPECT_EQ(record.hue, c.hue);
        EXPECT_EQ(record.saturation, c.saturation);
        EXPECT_EQ(record.value, c.value);
        EXPECT_EQ(record.PaletteIndex(), c.index);
    }
}

TEST(DspColorRecordTest, PaletteIndexNeedsSaturationAndValue) {
    DspColorRecord record;
    // Hue 80 stays set throughout but counts only once both other fields are above 0; a saturation
    // of 1 is already enough for index 32.
    record.hue = 80;
    record.saturation = 255;
    record.value = 0;
    EXPECT_EQ(record.PaletteIndex(), 0);
    record.value = 255;
    record.saturation = 0;
    EXPECT_EQ(record.PaletteIndex(), 0);
    record.saturation = 1;
    EXPECT_EQ(record.PaletteIndex(), 32);
}

TEST(DspColorRecordTest, RgbPointTakesItsColorIndexFromItsColor) {
    struct Case {
        DspPointRGB in;
        std::uint16_t status;
    };
    // The index takes the low six bits: 0x0E45 with pure blue, index 48, becomes 0x0E40 | 0x30 =
    // 0x0E70.
    const Case cases[] = {
        {{{0xE03F, 1, -2, 3}, 255, 0, 0, 9}, 0xE010},  // the caller's index bits are replaced
        {{{0x0E45, 0, 0, 0}, 0, 0, 255, 0}, 0x0E70},   // pen, hold count, blanking stay
        {{{0xFFFF, 0, 0, 0}, 90, 90, 90, 0}, 0xFFC0},  // grey
    };
    for (const Case& c : cases) {
        DspPoint point;
        DspColorRecord record;
        // A stale value here shows that Convert clears the byte.
        record.unused = 0x55;
        c.in.Convert(point, record);
        EXPECT_EQ(point.status, c.status);
        EXPECT_EQ(point.x, c.in.point.x);
        EXPECT_EQ(point.y, c.in.point.y);
        EXPECT_EQ(point.z, c.in.point.z);
        EXPECT_EQ(record.unused, 0);
        EXPECT_EQ(record.value, std::max({c.in.red, c.in.green, c.in.blue}));
    }
}

}  // namespace
}  // namespace hsdsp
