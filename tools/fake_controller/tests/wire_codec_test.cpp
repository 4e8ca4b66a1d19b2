// The fake's encoder and decoder against bytes worked out by hand.
#include <gtest/gtest.h>

#include <cmath>

#include "tools/fake_controller/discovery_message.h"
#include "tools/fake_controller/dsp_float.h"
#include "tools/fake_controller/wire_reader.h"
#include "tools/fake_controller/wire_writer.h"

namespace fc = qv::fake_controller;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Leaves out the count that the wire puts before a text, so each expectation spells that count out
// itself.
Bytes textBytes(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

}  // namespace

// The table sits on both sides of each change of form: 253 and 254, then 65535 and 65536. Negative
// numbers have no short form, so -1 takes five bytes like the large values.
TEST(WireCodec, CompactIntegersBothWays) {
    const struct {
        std::int32_t value;
        Bytes bytes;
    } cases[] = {
        {0, {0x00}},
        {253, {0xFD}},
        {254, {0xFE, 0x00, 0xFE}},
        {65535, {0xFE, 0xFF, 0xFF}},
        {65536, {0xFF, 0x00, 0x01, 0x00, 0x00}},
        {-1, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {-2147483647 - 1, {0xFF, 0x80, 0x00, 0x00, 0x00}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fc::WireWriter().compact(c.value).bytes(), c.bytes) << c.value;
        fc::WireReader in(c.bytes);
        EXPECT_EQ(in.compact(), c.value) << c.value;
        // A failed read also answers 0, so without this check the row for 0 would pass on a reader
        // that read nothing.
        EXPECT_FALSE(in.failed()) << c.value;
        // Nothing may be left over: a form read one byte short would shift whatever follows it in
        // a real stream.
        EXPECT_EQ(in.buffered(), 0u) << c.value;
    }
    // A client may use a longer form than needed; it still reads as the value.
    EXPECT_EQ(fc::WireReader(Bytes{0xFE, 0x00, 0x05}).compact(), 5);
    // The marker byte alone sets the width. 255 makes the reader take four bytes, here 00 00 00
    // 05, and it does not object that 5 would fit in one.
    EXPECT_EQ(fc::WireReader(Bytes{0xFF, 0x00, 0x00, 0x00, 0x05}).compact(), 5);
}

TEST(WireCodec, TextsErrorsAndNumbers) {
    // 300 is above 253, so the count itself needs three bytes: 254, then 0x012C as 01 2C.
    const std::string long300(300, 'x');
    const struct {
        const char* what;
        // Held by value, because bytes() refers into a temporary writer that is gone once the
        // table is built.
        Bytes written;
        Bytes expected;
    } cases[] = {
        {"empty text", fc::WireWriter().text("").bytes(), {0x00}},
        {"text", fc::WireWriter().text("Stage left").bytes(),
         concat({{10}, textBytes("Stage left")})},
        {"300-byte text", fc::WireWriter().text(long300).bytes(),
         concat({{0xFE, 0x01, 0x2C}, textBytes(long300)})},
        {"no error", fc::WireWriter().error({0, 9, "ignored"}).bytes(), {0x00}},
        {"error",
         fc::WireWriter().error({2, 7, "Busy"}).bytes(),
         {0x02, 0x07, 0x04, 'B', 'u', 's', 'y'}},
        {"file system error without text",
         fc::WireWriter().error({3, 300, ""}).bytes(),
         {0x03, 0xFE, 0x01, 0x2C, 0x00}},
        {"double", fc::WireWriter().f64(1.0).bytes(), {0x3F, 0xF0, 0, 0, 0, 0, 0, 0}},
        {"negative double", fc::WireWriter().f64(-2.5).bytes(), {0xC0, 0x04, 0, 0, 0, 0, 0, 0}},
        {"float", fc::WireWriter().f32(1.0f).bytes(), {0x3F, 0x80, 0x00, 0x00}},
        {"words",
         fc::WireWriter().u16(0x1234).i32(-2).bytes(),
         {0x12, 0x34, 0xFF, 0xFF, 0xFF, 0xFE}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.written, c.expected) << c.what;

    // The values stand back to back in one input, so each read must stop exactly where the next
    // begins. A wrong width in one of them spoils all that come after it.
    fc::WireReader in(concat({{10},
                              textBytes("Stage left"),
                              {0x3F, 0xF0, 0, 0, 0, 0, 0, 0},
                              {0x3F, 0x80, 0, 0, 0x12, 0x34, 0xFF, 0xFF, 0xFF, 0xFE}}));
    EXPECT_EQ(in.text(100), "Stage left");
    EXPECT_EQ(in.f64(), 1.0);
    EXPECT_EQ(in.f32(), 1.0f);
    EXPECT_EQ(in.u16(), 0x1234);
    EXPECT_EQ(in.i32(), -2);
    EXPECT_FALSE(in.failed());
}

TEST(WireCodec, ReaderFailsOnShortInputAndOversizeTexts) {
    const Bytes whole = {0xFF, 0x00, 0x01, 0x00, 0x00};
    // Tries 0 to 4 of the 5 bytes. With none, the marker is missing; with 1 to 4, the marker 255
    // is read and the 32-bit number behind it is cut short. Both ways must answer 0 and fail.
    for (std::size_t n = 0; n < whole.size(); ++n) {
        fc::WireReader in(std::span<const std::uint8_t>(whole).first(n));
        EXPECT_EQ(in.compact(), 0) << n << " bytes";
        EXPECT_TRUE(in.failed()) << n << " bytes";
    }
    // All five bytes are there, so only the limit of 4 can refuse this text. The answer is empty,
    // not "Hell".
    fc::WireReader oversize(concat({{5}, textBytes("Hello")}));
    EXPECT_EQ(oversize.text(4), "");
    EXPECT_TRUE(oversize.failed());
    // The count reads as -1. It has to be refused as a signed number, before it is turned into a
    // size.
    fc::WireReader negative(Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    negative.text(100);
    EXPECT_TRUE(negative.failed());
    // The first failure sticks: later reads give 0 even where bytes remain.
    fc::WireReader sticky(Bytes{0x03, 'a', 0x07});
    // The count 3 is above the limit 2, so the reader fails with 'a' and 0x07 still unread. The
    // next read must not hand out 'a'.
    sticky.text(2);
    EXPECT_EQ(sticky.u8(), 0);
}

// The rows fit a 24-bit two's complement mantissa taken as a fraction of 2^23, times 2^(exponent -
// 0x8000). For 3.0 that is 0x600000 / 2^23 = 0.75, times 2^2. For -3.0, 0xA00000 stands for -0.75.
TEST(WireCodec, DspFloatValues) {
    const struct {
        std::int32_t exponent;
        std::int32_t mantissa;
        double value;
    } cases[] = {
        {0x8001, 0x400000, 1.0},  {0x8000, 0x800000, -1.0}, {0x8000, 0x400000, 0.5},
        {0x7FFF, 0x800000, -0.5}, {0x8002, 0x600000, 3.0},  {0x8002, 0xA00000, -3.0},
        {0x8014, 0x7A1200, 1e6},  {0x8000, 0, 0.0},
    };
    // These values are exact in binary, so they are compared without a tolerance.
    for (const auto& c : cases)
        EXPECT_EQ((fc::DspFloat{c.exponent, c.mantissa}.value()), c.value) << c.value;
    // 0.1 has no exact form: the mantissa keeps 23 bits of it.
    EXPECT_NEAR((fc::DspFloat{0x7FFD, 0x666666}.value()), 0.1, 0.1 / (1 << 22));
}

TEST(DiscoveryMessage, AnnouncementBytes) {
    fc::DiscoveryMessage m;
    m.kind = fc::DiscoveryMessage::announcement;
    m.info = 5;
    m.address = 0x7F000001;
    m.name = "Stage left";
    // 16 bytes of header end in the payload length 48. The payload is three 32-bit words, with the
    // 5 of info and the address as 127, 0, 0, 1, then the name padded with 26 zeros to 36 bytes:
    // 12 + 36 = 48.
    const Bytes expected = concat({{0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 48},
                                   {0, 0, 0, 0, 0, 0, 0, 5, 127, 0, 0, 1},
                                   textBytes("Stage left"),
                                   Bytes(26, 0)});
    // Encoder and decoder are each held against the same handmade bytes, so a mistake they shared
    // would not cancel out as it could in a round trip.
    EXPECT_EQ(m.encode(), expected);
    EXPECT_EQ(fc::DiscoveryMessage::decode(expected), m);
}

TEST(DiscoveryMessage, DecodesOnlyWholeType2Datagrams) {
    fc::DiscoveryMessage query;
    query.kind = fc::DiscoveryMessage::firstQuery;
    const Bytes good = query.encode();
    Bytes longerPayload = good;  // payload length 64, and 64 bytes of payload arrived
    // Byte 15 is the low byte of the payload length. The datagram grows to 16 + 64 = 80 bytes to
    // match, and the additional payload must not make decoding fail.
    longerPayload[15] = 64;
    longerPayload.resize(80, 0);
    Bytes announcedTooLong = good;
    // One more than the 48 payload bytes that are there.
    announcedTooLong[15] = 49;
    Bytes otherType = good;
    otherType[3] = 3;
    Bytes shortPayload = good;
    // All 64 bytes still arrive, but the length claims one byte less than the fixed layout needs.
    shortPayload[15] = 47;
    const struct {
        const char* what;
        Bytes datagram;
        bool decodes;
    } cases[] = {
        {"whole", good, true},
        {"longer payload", longerPayload, true},
        {"15 bytes", Bytes(good.begin(), good.begin() + 15), false},
        {"63 bytes", Bytes(good.begin(), good.end() - 1), false},
        {"payload length beyond what arrived", announcedTooLong, false},
        {"type 3", otherType, false},
        {"payload shorter than its layout", shortPayload, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fc::DiscoveryMessage::decode(c.datagram).has_value(), c.decodes) << c.what;

    // A name that fills its 36 bytes has no terminator; a longer one is cut.
    fc::DiscoveryMessage named;
    named.name = std::string(40, 'n');
    const Bytes full = named.encode();
    // The name field does not grow with the name: 16 + 12 + 36 stays 64.
    EXPECT_EQ(full.size(), 64u);
    EXPECT_EQ(fc::DiscoveryMessage::decode(full)->name, std::string(36, 'n'));
}
