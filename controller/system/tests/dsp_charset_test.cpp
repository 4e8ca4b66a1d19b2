/*
 * Tests the conversion between the controller's character codes and Windows-1252, and the case
 * folding used for collation. Single codes are compared with fixture tables and whole texts with a
 * hand-written table of cases. A separate reference conversion then checks the same functions on
 * thousands of mutated texts. The rule that shapes most cases is the raw run: bytes 1, 1 open it,
 * bytes 1, 2 close it, and what lies between is copied unchanged.
 */
#include "controller/system/dsp_charset.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "controller/system/collation.h"

namespace hsdsp {
namespace {

#include "controller/system/tests/dsp_charset_fixture.inc"

// Copies by length, so 0 bytes inside the input survive. For empty input AllocBuffer gives null
// and the text simply stays empty.
AString Bytes(std::string_view bytes) {
    AString text;
    if (char* out = text.AllocBuffer(static_cast<std::int64_t>(bytes.size())))
        std::copy(bytes.begin(), bytes.end(), out);
    return text;
}

// Takes the full length instead of stopping at the first 0 byte, so bytes after it are compared
// too.
std::string Contents(const AString& text) {
    return std::string(text.GetText(), static_cast<std::size_t>(text.GetLength()));
}

TEST(DspCharset, MapsEveryCodeAsTheCodecsDo) {
    std::set<int> values;
    int zeros = 0;
    for (int code = 0; code < 256; ++code) {
        const auto c = static_cast<unsigned char>(code);
        EXPECT_EQ(DspCharToAnsi(c), kFixtureDspToAnsi[code]) << "controller code " << code;
        if (DspCharToAnsi(c) == 0)
            ++zeros;
        else
            EXPECT_TRUE(values.insert(DspCharToAnsi(c)).second)
                << "second code for " << int(DspCharToAnsi(c));
    }
    EXPECT_EQ(zeros, 45);
    for (int value = 0; value < 256; ++value) {
        const auto w = static_cast<unsigned char>(value);
        // Values reached above must survive the round trip; the others have no controller code and
        // must give 0.
        if (values.count(value))
            EXPECT_EQ(DspCharToAnsi(AnsiCharToDsp(w)), w) << "Windows-1252 code " << value;
        else
            EXPECT_EQ(AnsiCharToDsp(w), 0) << "Windows-1252 code " << value;
    }
}

TEST(DspCharset, FoldsExactlyTheRealCasePairs) {
    // The expectation starts as identity with a..z moved down by 32, as 97 to 65, and the fixture
    // then overrides the codes that have a case partner. Codes outside both must fold to
    // themselves.
    std::vector<int> expected(256);
    for (int code = 0; code < 256; ++code)
        expected[code] = code >= 'a' && code <= 'z' ? code - 32 : code;
    for (const auto& pair : kFixtureCasePairs)
        expected[pair[0]] = pair[1];
    for (int code = 0; code < 256; ++code)
        EXPECT_EQ(kCollationFold[code], expected[code]) << "controller code " << code;
}

TEST(DspCharset, ConvertsTextsOutsideRawRuns) {
    struct Case {
        std::string_view name;
        bool toAnsi;
        std::string_view input;
        std::string_view output;
    };
    // A code without a counterpart becomes a space outside a raw run and is kept inside one. In
    // the plain raw run case the first \xDB therefore stays and the second, after the close, turns
    // into a space. A run never closed lasts to the end of the text.
    const Case cases[] = {
        {"euro sign", true, "\xFE", "\x80"},
        {"euro sign back", false, "\x80", "\xFE"},
        {"left quote", true, "\xB0", "\x91"},
        {"left quote back", false, "\x91", "\xB0"},
        {"no Windows-1252 character", true,
         "a\xDB"
         "b",
         "a b"},
        {"no controller character", false, "\xD7", " "},
        {"raw run", true, "A\x01\x01\xDB\x01\x02\xDB", "A\x01\x01\xDB\x01\x02 "},
        {"raw run never closed", true, "\x84\x01\x01\x84\x84", "\xE4\x01\x01\x84\x84"},
        {"mark byte inside a raw run", true, "\x01\x01\x01\x41\xDB\x01\x02\xDB",
         "\x01\x01\x01\x41\xDB\x01\x02 "},
        {"mark byte at the end of a raw run", true, "\x01\x01\x01", "\x01\x01\x01"},
        {"close without open", true, "\x01\x02\x84", "\x01\x02\xE4"},
        {"stops at a 0 byte", true, std::string_view("\x9A\0\x9A", 3),
         std::string_view("\xDC\0\0", 3)},
    };
    for (const Case& c : cases) {
        const AString input = Bytes(c.input);
        const AString output = c.toAnsi ? DspTextToAnsi(input) : AnsiTextToDsp(input);
        EXPECT_EQ(Contents(output), c.output) << c.name;
        // The terminator must follow the full length, even where a 0 byte ended the conversion
        // early.
        EXPECT_EQ(output.GetText()[output.GetLength()], 0) << c.name;
    }
}

TEST(DspCharset, SharesTheBlockWhenNothingChanges) {
    // The second text opens a raw run and never closes it, so its high bytes are not converted and
    // no new block is needed.
    for (const char* text : {"plain ascii", "\x01\x01\x84\xDB"}) {
        const AString input(text);
        EXPECT_EQ(DspTextToAnsi(input).GetText(), input.GetText()) << text;
    }
    const AString ansi("caf\xE9");
    EXPECT_NE(AnsiTextToDsp(ansi).GetText(), ansi.GetText());
    EXPECT_EQ(AnsiTextToDsp(AString()).GetLength(), 0);
}

TEST(DspCharset, KeepsTheLimitOfAControllerText) {
    const std::string_view wire =
        "\x9A\x84"
        "cdefghij";
    // The limit counts bytes of the input: four of the ten are taken, two of them converted.
    EXPECT_EQ(Contents(DspTextToAnsi(wire, 4)),
              "\xDC\xE4"
              "cd");
    // A limit beyond the text must not make it read past the end.
    EXPECT_EQ(Contents(DspTextToAnsi(wire, SIZE_MAX)),
              "\xDC\xE4"
              "cdefghij");
    EXPECT_EQ(DspTextToAnsi(wire, 0).GetLength(), 0);
    EXPECT_EQ(DspTextToAnsi(std::string_view(), 10).GetLength(), 0);

    // Without a limit given, the library's own one applies and the extra 100 characters are cut.
    const std::string longText(kDspTextLimit + 100, 'x');
    EXPECT_EQ(static_cast<std::size_t>(DspTextToAnsi(longText).GetLength()), kDspTextLimit);
}

// The conversion as the protocol states it, written out separately as a reference.
std::string ReferenceConvert(const std::string& in, const unsigned char (&table)[256]) {
    // Starts filled with zeros, so everything from the first 0 byte on stays zero while the length
    // equals that of the input.
    std::string out(in.size(), '\0');
    const std::size_t end = std::min(in.find('\0'), in.size());
    bool raw = false;
    for (std::size_t i = 0; i < end; ++i) {
        const auto c = static_cast<unsigned char>(in[i]);
        // At the last byte there is no successor; 0 stands in for it, so a lone 1 at the end is
        // not taken for a mark.
        const unsigned char next = i + 1 < end ? static_cast<unsigned char>(in[i + 1]) : 0;
        if (c == 1 && (next == 1 || next == 2)) {
            out[i] = in[i];
            out[i + 1] = in[i + 1];
            raw = next == 1;
            // Both bytes of a mark are used up together. In 1, 1, 1, 0x41 the third byte therefore
            // starts a new look-up, finds no mark, and is copied as raw content.
            ++i;
        } else {
            out[i] = static_cast<char>(raw ? c : (table[c] ? table[c] : ' '));
        }
    }
    return out;
}

// Controller texts as they may arrive: random bytes dense in raw-run marks, cut anywhere.
TEST(DspCharset, ConvertsMutatedControllerTextsLikeTheReference) {
    // The way back is the fixture table inverted. Entries left at 0 have no controller code and
    // become spaces in the reference.
    unsigned char ansiToDsp[256] = {};
    for (int code = 1; code < 256; ++code)
        if (kFixtureDspToAnsi[code])
            ansiToDsp[kFixtureDspToAnsi[code]] = static_cast<unsigned char>(code);

    // A fixed seed repeats the same texts in each run, so the round number in a failure is enough
    // to reach it again.
    std::mt19937 random(20240613);
    // The bound must not be 0; the callers add 1 to the size or check for an empty text first.
    const auto pick = [&](std::uint32_t n) { return static_cast<std::uint32_t>(random() % n); };
    std::string text = "Pic\x01\x01\x84\x01\x02\x84\x9A";
    for (int round = 0; round < 20000; ++round) {
        switch (pick(6)) {
            case 0:
                if (!text.empty())
                    text[pick(static_cast<std::uint32_t>(text.size()))] =
                        static_cast<char>(pick(256));
                break;
            case 1:
                text.insert(pick(static_cast<std::uint32_t>(text.size() + 1)), 1, '\x01');
                break;
            case 2:
                text.insert(pick(static_cast<std::uint32_t>(text.size() + 1)), 1,
                            static_cast<char>(1 + pick(3)));
                break;
            case 3:
                text.resize(pick(static_cast<std::uint32_t>(text.size() + 1)));
                break;
            case 4:
                text.push_back(static_cast<char>(128 + pick(128)));
                break;
            default:
                // Doubling stops at 64 characters, so one such step gives at most 126; single
                // insertions can still grow the text until the cut below.
                if (text.size() < 64)
                    text += text;
                break;
        }
        if (text.size() > 200)
            text.resize(40);

        // Compared as the zero-terminated texts they are: bytes after a 0 byte are unread.
        const auto visible = [](const std::string& s) { return std::string(s.c_str()); };
        const AString input = Bytes(text);
        const AString ansi = DspTextToAnsi(input);
        ASSERT_EQ(ansi.GetText(), visible(ReferenceConvert(text, kFixtureDspToAnsi))) << round;
        // The length stays that of the input even when a 0 byte ends the conversion early.
        ASSERT_EQ(static_cast<std::size_t>(ansi.GetLength()), text.size()) << round;
        const AString dsp = AnsiTextToDsp(input);
        ASSERT_EQ(dsp.GetText(), visible(ReferenceConvert(text, ansiToDsp))) << round;
        ASSERT_EQ(static_cast<std::size_t>(dsp.GetLength()), text.size()) << round;
        // Ranges from 0 to one past the size, so an empty result, a cut inside a mark and a limit
        // larger than the text all come up.
        const std::size_t limit = pick(static_cast<std::uint32_t>(text.size() + 2));
        const AString capped = DspTextToAnsi(text, limit);
        // The reference converts the shortened text, so a mark split by the limit counts as a lone
        // byte, not as a mark.
        const std::string kept = text.substr(0, limit);
        ASSERT_EQ(capped.GetText(), visible(ReferenceConvert(kept, kFixtureDspToAnsi))) << round;
        ASSERT_EQ(static_cast<std::size_t>(capped.GetLength()), kept.size()) << round;
    }
}

}  // namespace
}  // namespace hsdsp
