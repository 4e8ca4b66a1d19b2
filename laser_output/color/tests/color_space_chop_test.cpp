/*
 * Feeds eight-channel chromaticity fixtures to parseColorSpaceChop and checks either the exact
 * refusal text or the XYZ primaries and white point it returns. Tests start from a valid or
 * zero-filled fixture and change what they are about; parsed() unwraps expected successes, while
 * whitePointMessage() collects one refusal for the locale tests. Those two tests alter
 * process-wide state, so they save the locale, parse, and restore it before comparing.
 */
#include "laser_output/color/color_space_chop.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <limits>
#include <locale>
#include <string>

#include "testing/laser_output/chop_fixture.h"

using namespace qv::laser;

namespace {

// sRGB with a D65 white point (IEC 61966-2-1).
ChopFixture srgb() {
    return ChopFixture::colorSpace(0.64, 0.33, 0.30, 0.60, 0.15, 0.06, 0.3127, 0.3290);
}

// The parse, failing the test where it refuses.
ColorSpacePrimaries parsed(const ChannelSet& chop) {
    const qv::Result<ColorSpacePrimaries> answer = parseColorSpaceChop(chop);
    // EXPECT rather than ASSERT, because a fatal assertion needs a function returning void. The
    // test therefore runs on after a refusal, and the default-constructed value below keeps it
    // from dereferencing a failed result.
    EXPECT_TRUE(answer.ok()) << answer.error().text;
    return answer.ok() ? *answer : ColorSpacePrimaries{};
}

struct Refusal {
    const char* what;
    ChopFixture chop;
    std::string message;
};

TEST(ColorSpaceChop, RefusesMalformedChopsWithTheirMessage) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    // The first eight channels stay valid, so only the count can cause the refusal.
    ChopFixture nine = srgb();
    nine.add("extra", {0.0f});
    ChopFixture empty = srgb();
    for (size_t i = 0; i < 8; ++i) {
        empty.samples(i).clear();
    }
    // Both names are still present, but position decides: the message reports channel 0, the first
    // mismatch, and not channel 1.
    ChopFixture swapped = srgb();
    std::swap(swapped.name(0), swapped.name(1));
    ChopFixture upper = srgb();
    upper.name(0) = "RX";
    ChopFixture laterName = srgb();
    laterName.name(7) = "wz";

    // The white cases break the rule in separate ways: 0.7 + 0.4 = 1.1 exceeds the sum though each
    // value is in range, while 0.3 and -0.1 sum to 0.2 and fail on sign alone. NaN compares false
    // with everything, so a check written as "refuse if below 0 or above 1" would let it through.
    // Numbers are printed with six decimals, non-finite ones as nan, inf or -inf.
    Refusal cases[] = {
        {"nine channels", nine,
         "Must contain exactly 8 channels (rx,ry,gx,gy,bx,by,wx,wy). Found 9 channels."},
        {"no channels", ChopFixture{},
         "Must contain exactly 8 channels (rx,ry,gx,gy,bx,by,wx,wy). Found 0 channels."},
        {"no samples", empty, "Contains no data samples."},
        {"swapped names", swapped, "Channel 0 must be 'rx', found 'ry'."},
        {"upper case", upper, "Channel 0 must be 'rx', found 'RX'."},
        {"last name", laterName, "Channel 7 must be 'wy', found 'wz'."},
        {"white sum above 1", ChopFixture::colorSpace(0.64, 0.33, 0.3, 0.6, 0.15, 0.06, 0.7, 0.4),
         "Invalid white point chromaticity coordinates: wx=0.700000, wy=0.400000. Must satisfy: "
         "wx,wy >= 0 and wx+wy <= 1."},
        {"negative white", ChopFixture::colorSpace(0, 0, 0, 0, 0, 0, 0.3, -0.1),
         "Invalid white point chromaticity coordinates: wx=0.300000, wy=-0.100000. Must satisfy: "
         "wx,wy >= 0 and wx+wy <= 1."},
        {"white above 1", ChopFixture::colorSpace(0, 0, 0, 0, 0, 0, 1.5, 0),
         "Invalid white point chromaticity coordinates: wx=1.500000, wy=0.000000. Must satisfy: "
         "wx,wy >= 0 and wx+wy <= 1."},
        {"NaN white x", ChopFixture::colorSpace(0.64, 0.33, 0.3, 0.6, 0.15, 0.06, nan, 0.329),
         "Invalid white point chromaticity coordinates: wx=nan, wy=0.329000. Must satisfy: "
         "wx,wy >= 0 and wx+wy <= 1."},
        {"infinite white x", ChopFixture::colorSpace(0.64, 0.33, 0.3, 0.6, 0.15, 0.06, inf, 0.329),
         "Invalid white point chromaticity coordinates: wx=inf, wy=0.329000. Must satisfy: "
         "wx,wy >= 0 and wx+wy <= 1."},
        {"NaN white y", ChopFixture::colorSpace(0, 0, 0, 0, 0, 0, 0.3, nan),
         "Invalid white point chromaticity coordinates: wx=0.300000, wy=nan. Must satisfy: "
         "wx,wy >= 0 and wx+wy <= 1."},
        {"negative infinite white y", ChopFixture::colorSpace(0, 0, 0, 0, 0, 0, 0.3, -inf),
         "Invalid white point chromaticity coordinates: wx=0.300000, wy=-inf. Must satisfy: "
         "wx,wy >= 0 and wx+wy <= 1."},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        const qv::Result<ColorSpacePrimaries> answer = parseColorSpaceChop(c.chop.input());
        // Fatal, since error() is read next; a case that parses ends the whole test and leaves the
        // later cases unchecked.
        ASSERT_FALSE(answer.ok());
        EXPECT_EQ(answer.error().text, c.message);
    }
}

TEST(ColorSpaceChop, SrgbPrimariesBecomeXyzAtUnitLuminance) {
    ChopFixture chop = srgb();
    const ColorSpacePrimaries out = parsed(chop.input());

    // X = x / y, Z = (1 - x - y) / y, computed from the float samples as the host hands them.
    const auto xyz = [](float x, float y) {
        // Widened before dividing: the expected values then carry the rounding of the float
        // samples but none from float division, which would exceed the 1e-12 tolerance.
        const double dx = x, dy = y;
        return std::array<double, 3>{dx / dy, 1.0, (1.0 - dx - dy) / dy};
    };
    const auto expectClose = [](const std::array<double, 3>& a, const std::array<double, 3>& b) {
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(a[i], b[i], 1e-12);
        }
    };
    expectClose(out.red, xyz(0.64f, 0.33f));
    expectClose(out.green, xyz(0.30f, 0.60f));
    expectClose(out.blue, xyz(0.15f, 0.06f));
    // Looser than above because these are the decimal values, and 0.64f already differs from 0.64
    // by about 1e-8.
    EXPECT_NEAR(out.red[0], 0.64 / 0.33, 1e-6);
    EXPECT_NEAR(out.red[2], 0.03 / 0.33, 1e-6);
    // The white point is only widened to double, never recomputed, so it must match exactly.
    EXPECT_EQ(out.whiteX, static_cast<double>(0.3127f));
    EXPECT_EQ(out.whiteY, static_cast<double>(0.3290f));
}

TEST(ColorSpaceChop, ZeroValuesMeanNoTargetSpaceAndD65) {
    const double d65x = 0.312731454442856, d65y = 0.32903341498845917;
    struct Case {
        const char* what;
        ChopFixture chop;
        std::array<double, 9> primaries;
        double wx, wy;
    };
    // The primaries are compared by magnitude, as -9e-6 also counts as zero. D65 replaces the
    // white point only when both coordinates are zero: (0, 0.5) is kept as given.
    Case cases[] = {
        {"all zero", ChopFixture::colorSpace(0, 0, 0, 0, 0, 0, 0, 0), {}, d65x, d65y},
        {"primaries below 1e-5",
         ChopFixture::colorSpace(9e-6, -9e-6, 0, 0, 0, 0, 0.25, 0.5),
         {},
         0.25,
         0.5},
        {"white x zero only", ChopFixture::colorSpace(0, 0, 0, 0, 0, 0, 0, 0.5), {}, 0, 0.5},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ColorSpacePrimaries out = parsed(c.chop.input());
        // No target space is nine zeros, which differs from three primaries of zero y: those would
        // each become (0, 1, 0).
        EXPECT_EQ(out.primaryValues(), c.primaries);
        EXPECT_DOUBLE_EQ(out.whiteX, c.wx);
        EXPECT_DOUBLE_EQ(out.whiteY, c.wy);
    }
}

TEST(ColorSpaceChop, PrimaryWithZeroYBecomesPureLuminance) {
    ChopFixture chop = ChopFixture::colorSpace(0.64, 0.33, 0.3, 0.6, 0.2, 0, 0, 0);
    const ColorSpacePrimaries out = parsed(chop.input());
    EXPECT_EQ(out.blue, (std::array<double, 3>{0, 1, 0}));
}

// The primaries are judged by the colour setup, which runs only while conversion is on. A
// NaN y fails the |y| > 1e-10 test like y = 0 does.
TEST(ColorSpaceChop, NonFinitePrimariesAreStoredAsComputed) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Red carries its NaN x into X and Z. Blue gives inf / 0.06 = inf and (1 - inf - 0.06) / 0.06
    // = -inf. The white point stays finite, since a non-finite one would be refused.
    ChopFixture chop = ChopFixture::colorSpace(nan, 0.33, 0.3, nan, inf, 0.06, 0.3127, 0.329);
    const ColorSpacePrimaries out = parsed(chop.input());
    EXPECT_TRUE(std::isnan(out.red[0]));
    EXPECT_EQ(out.red[1], 1.0);
    EXPECT_TRUE(std::isnan(out.red[2]));
    EXPECT_EQ(out.green, (std::array<double, 3>{0, 1, 0}));
    EXPECT_EQ(out.blue, (std::array<double, 3>{inf, 1, -inf}));
    EXPECT_EQ(out.whiteX, static_cast<double>(0.3127f));
    EXPECT_EQ(out.whiteY, static_cast<double>(0.329f));
}

TEST(ColorSpaceChop, OnlyTheFirstSampleCounts) {
    ChopFixture one = srgb();
    ChopFixture many = srgb();
    for (size_t i = 0; i < 8; ++i) {
        // Values that would spoil the result if a later sample were read or averaged in.
        many.samples(i).push_back(std::nanf(""));
        many.samples(i).push_back(5.0f);
    }
    const ColorSpacePrimaries a = parsed(one.input());
    const ColorSpacePrimaries b = parsed(many.input());
    EXPECT_EQ(a.primaryValues(), b.primaryValues());
    EXPECT_EQ(a.whiteX, b.whiteX);
    EXPECT_EQ(a.whiteY, b.whiteY);
}

TEST(ColorSpaceChop, NullPointersAreRefusedNotFollowed) {
    ChannelSet chop{};
    // Both counts are valid, so the null name and sample pointers are all that is left to refuse.
    chop.numChannels = 8;
    chop.numSamples = 1;
    const qv::Result<ColorSpacePrimaries> answer = parseColorSpaceChop(chop);
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.error().text, "Contains no data samples.");
}

const std::string kWhiteMessage =
    "Invalid white point chromaticity coordinates: wx=0.700000, wy=0.400000. Must satisfy: "
    "wx,wy >= 0 and wx+wy <= 1.";

std::string whitePointMessage() {
    ChopFixture chop = ChopFixture::colorSpace(0, 0, 0, 0, 0, 0, 0.7, 0.4);
    const qv::Result<ColorSpacePrimaries> answer = parseColorSpaceChop(chop.input());
    EXPECT_FALSE(answer.ok());
    return answer.ok() ? std::string() : answer.error().text;
}

struct CommaDecimal : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
};

TEST(ColorSpaceChop, NumbersIgnoreTheProcessWideCppLocale) {
    // The locale takes ownership of the facet, so nothing deletes it here. Being unnamed, this
    // locale leaves the C locale alone; that side is covered by the next test.
    const std::locale previous =
        std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
    const std::string message = whitePointMessage();
    std::locale::global(previous);
    EXPECT_EQ(message, kWhiteMessage);
}

TEST(ColorSpaceChop, NumbersIgnoreACommaDecimalCLocale) {
    // Copied into a string because a later setlocale call may overwrite the buffer it returns.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    const char* found = nullptr;
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "nl_NL.UTF-8", "de_DE",
                             "German_Germany.1252"}) {
        // A failed setlocale changes nothing, so the skip below has no locale to restore.
        if (std::setlocale(LC_ALL, name) != nullptr) {
            found = name;
            break;
        }
    }
    if (found == nullptr) {
        GTEST_SKIP() << "no comma-decimal locale installed";
    }
    // Must be read while the found locale is active. The assertion waits until after the restore,
    // because a fatal failure returns at once and would leave the locale changed for later tests.
    const bool commaDecimal = std::strcmp(std::localeconv()->decimal_point, ",") == 0;
    const std::string message = whitePointMessage();
    std::setlocale(LC_ALL, previous.c_str());
    ASSERT_TRUE(commaDecimal) << found << " does not use a decimal comma";
    EXPECT_EQ(message, kWhiteMessage);
}

}  // namespace
