// An independent reader of the visualiser datagrams, for the previewer listener and the tests.
// It shares no code with the senders: its own byte reader, CRC-32 table and layout table.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"

namespace datagram_decoder {

// The enumerator values index kLayouts, so the order here and the order of the table's rows must
// change together.
enum class Program { glimpse, lightConverse, depence, capture, wysiwyg };

struct Point {
    std::int16_t x;  // only the bits the packing keeps; the rest zero
    std::int16_t y;
    std::uint8_t r;  // as written on the wire (Depence's and LightConverse's reduced forms)
    std::uint8_t g;
    std::uint8_t b;
    bool operator==(const Point&) const = default;
};

// What decode returns once all its checks have passed. timeStamp and rate stay empty for programs
// whose layout has no such field.
struct Datagram {
    Program program;
    std::uint32_t key;
    std::optional<std::uint32_t> timeStamp;
    std::string sourceName;
    std::uint8_t stream;
    std::uint8_t frameCounter;
    std::uint8_t packetNumber;
    std::uint8_t packetCount;
    std::optional<std::uint8_t> rate;
    std::vector<Point> points;
    std::vector<std::uint8_t> plain;  // the whole datagram after descrambling
};

// Where the fields of one program's datagram sit, as byte offsets from its start. timeStamp and
// rate are signed because -1 means that the program has no such field. The CRC-32 covers the bytes
// from crcFrom to the end, and per is the largest number of points a datagram may hold.
struct Layout {
    Program program;
    std::string_view name;
    std::size_t size;
    std::size_t per;
    std::size_t pointBytes;
    std::string_view text;
    std::size_t markerAt;
    std::uint8_t marker;
    std::size_t key, crc, crcFrom;
    int timeStamp;
    std::size_t nameAt, nameWidth, stream, counter, packet, count, pointCount;
    int rate;
    std::size_t firstPoint;
    std::uint32_t increment;  // what the receiving program expects
};

// The rows follow the order of Program. The points must fit behind the header: for Glimpse 42 +
// 204 * 7 = 1470 fills the datagram exactly, while for Depence 52 + 202 * 7 = 1466 leaves six
// bytes that must be zero.
inline constexpr std::array<Layout, 5> kLayouts{{
    {Program::glimpse,
     "QV.glimpse",
     1470,
     204,
     7,
     "QV.glimpse",
     11,
     1,
     12,
     16,
     20,
     -1,
     20,
     16,
     36,
     37,
     38,
     39,
     40,
     41,
     42,
     0x9E3779B9u},
    {Program::lightConverse,
     "LightConverse",
     1472,
     234,
     6,
     "DSP-LIGHTCONVERSE V1.0",
     63,
     0x6F,
     32,
     59,
     64,
     36,
     40,
     15,
     55,
     56,
     57,
     58,
     67,
     -1,
     68,
     0},
    {Program::depence,
     "Depence",
     1472,
     202,
     7,
     "Helioscant DSP - V:3D",
     22,
     1,
     24,
     28,
     32,
     -1,
     32,
     12,
     44,
     45,
     46,
     47,
     49,
     48,
     52,
     0x6D2B79F5u},
    {Program::capture,
     "Capture",
     1472,
     235,
     6,
     "Helioscant DSP - Capture Polar",
     31,
     1,
     32,
     36,
     40,
     -1,
     40,
     12,
     52,
     53,
     54,
     55,
     56,
     57,
     58,
     0x7F4A7C15u},
    {Program::wysiwyg,
     "WYSIWYG",
     1472,
     236,
     6,
     "Helioscant DSP - wysiwyg",
     25,
     1,
     26,
     30,
     34,
     -1,
     34,
     12,
     46,
     47,
     48,
     49,
     50,
     51,
     52,
     0x2545F491u},
}};

inline const Layout& layoutOf(Program program) {
    return kLayouts[static_cast<std::size_t>(program)];
}

// Bytewise table, built from the polynomial the standard names.
inline std::uint32_t crc32(std::span<const std::uint8_t> bytes) {
    // Built on the first call and then reused. The bits are shifted to the right, so the
    // polynomial is in its reflected form: entry 128 reaches 1 after seven shifts, and the eighth
    // turns it into 0xEDB88320.
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    // The register starts as all ones and is inverted at the end, so an empty span gives 0.
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::uint8_t b : bytes)
        c = table[(c ^ b) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Reads little-endian numbers without checking bounds. The caller must keep the offsets in range
// and the viewed bytes alive; decode does so by checking the size first.
class ByteReader {
  public:
    explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::uint8_t u8(std::size_t at) const { return bytes_[at]; }
    std::uint16_t u16(std::size_t at) const {
        return static_cast<std::uint16_t>(bytes_[at] | bytes_[at + 1] << 8);
    }
    // The bytes 01 02 03 04 give 0x04030201.
    std::uint32_t u32(std::size_t at) const {
        return static_cast<std::uint32_t>(u16(at)) | static_cast<std::uint32_t>(u16(at + 2)) << 16;
    }

  private:
    std::span<const std::uint8_t> bytes_;
};

// Which program a datagram is for, by its size and header text.
inline std::optional<Program> identify(std::span<const std::uint8_t> bytes) {
    for (const Layout& l : kLayouts) {
        // Four of the layouts share the size 1472, so size alone cannot decide. The check also has
        // to come first because it keeps the text comparison below within the bytes.
        if (bytes.size() != l.size)
            continue;
        // The header text lies before the scrambled part, so it can be compared in the raw
        // datagram. The zero required after it rejects a longer text that merely begins the same
        // way.
        if (std::string_view(reinterpret_cast<const char*>(bytes.data()), l.text.size()) ==
                l.text &&
            bytes[l.text.size()] == 0) {
            return l.program;
        }
    }
    return std::nullopt;
}

// p must point at as many readable bytes as the program's pointBytes.
inline Point unpack(Program program, const std::uint8_t* p) {
    const auto word = [](std::uint8_t lo, std::uint8_t hi) {
        return static_cast<std::int16_t>(static_cast<std::uint16_t>(lo | hi << 8));
    };
    switch (program) {
        case Program::glimpse:
        case Program::depence:
            return {word(p[0], p[1]), word(p[2], p[3]), p[4], p[5], p[6]};
        case Program::lightConverse: {
            // The colour is a 16-bit word with five bits of red, six of green and five of blue.
            // Each is moved to the top of its byte, so 0xFFFF becomes 248, 252, 248. The x bytes
            // arrive inverted, y does not.
            const unsigned color = p[4] | p[5] << 8;
            return {word(static_cast<std::uint8_t>(~p[0]), static_cast<std::uint8_t>(~p[1])),
                    word(p[2], p[3]), static_cast<std::uint8_t>((color >> 11) << 3),
                    static_cast<std::uint8_t>(((color >> 5) & 0x3F) << 2),
                    static_cast<std::uint8_t>((color & 0x1F) << 3)};
        }
        case Program::capture:
        case Program::wysiwyg:
            // Positions keep 12 bits: a high byte each, and a shared byte with x's next four bits
            // on top and y's below. The bytes 0x12, 0x34, 0x56 give x = 0x1250 and y = 0x3460.
            return {word(p[2] & 0xF0, p[0]), word(static_cast<std::uint8_t>(p[2] << 4), p[1]), p[3],
                    p[4], p[5]};
    }
    return {0, 0, 0, 0, 0};
}

// Descrambles, checks every fixed byte, the CRC-32, the counts and the zero tail, and unpacks.
// On failure says why.
inline qv::Result<Datagram> decode(Program program, std::span<const std::uint8_t> bytes) {
    const Layout& l = layoutOf(program);
    const auto fail = [&](const std::string& why) -> qv::Result<Datagram> {
        return qv::Error<>{0, std::string(l.name) + ": " + why};
    };
    // The fixed offsets used from here on are in range only because the size matches the layout.
    if (bytes.size() != l.size)
        return fail("size " + std::to_string(bytes.size()));

    std::vector<std::uint8_t> plain(bytes.begin(), bytes.end());
    const std::uint32_t key = ByteReader(plain).u32(l.key);
    // The scrambling starts right after the key and takes four bytes at a time, low byte first.
    // For Glimpse the word at 16 uses the key itself and the word at 20 the key plus the
    // increment, wrapping at 32 bits. An increment of 0 applies the same key throughout.
    std::uint32_t k = key;
    for (std::size_t i = l.key + 4; i < plain.size(); i += 4, k += l.increment) {
        // The second bound serves a short last word: Glimpse has 1454 scrambled bytes, which is
        // 363 words and two bytes over.
        for (std::size_t j = 0; j < 4 && i + j < plain.size(); ++j) {
            plain[i + j] ^= static_cast<std::uint8_t>(k >> (8 * j));
        }
    }
    const ByteReader in(plain);
    if (in.u32(l.crc) != crc32(std::span(plain).subspan(l.crcFrom)))
        return fail("CRC-32");

    // Every byte the layout does not name must be zero.
    std::vector<bool> named(plain.size(), false);
    const auto name = [&](std::size_t from, std::size_t n) {
        for (std::size_t i = from; i < from + n; ++i)
            named[i] = true;
    };
    for (std::size_t i = 0; i < l.text.size(); ++i) {
        if (plain[i] != static_cast<std::uint8_t>(l.text[i]))
            return fail("header text");
    }
    name(0, l.text.size());
    if (plain[l.markerAt] != l.marker)
        return fail("fixed byte");
    name(l.markerAt, 1);
    name(l.key, 4);
    name(l.crc, 4);
    if (l.timeStamp >= 0)
        name(static_cast<std::size_t>(l.timeStamp), 4);
    // The last byte of the field must be zero, so a name has at most nameWidth - 1 characters, 15
    // for Glimpse.
    if (plain[l.nameAt + l.nameWidth - 1] != 0)
        return fail("source name not terminated");
    name(l.nameAt, l.nameWidth);
    for (std::size_t at : {l.stream, l.counter, l.packet, l.count, l.pointCount})
        name(at, 1);
    if (l.rate >= 0)
        name(static_cast<std::size_t>(l.rate), 1);

    Datagram d{program,
               key,
               std::nullopt,
               {},
               in.u8(l.stream),
               in.u8(l.counter),
               in.u8(l.packet),
               in.u8(l.count),
               std::nullopt,
               {},
               {}};
    if (l.timeStamp >= 0)
        d.timeStamp = in.u32(static_cast<std::size_t>(l.timeStamp));
    if (l.rate >= 0)
        d.rate = in.u8(static_cast<std::size_t>(l.rate));
    for (std::size_t i = l.nameAt; i < l.nameAt + l.nameWidth && plain[i] != 0; ++i) {
        d.sourceName += static_cast<char>(plain[i]);
    }
    // The whole name field is marked as named, so the zero check at the end would pass over stray
    // bytes behind the terminator. They are caught here.
    for (std::size_t i = l.nameAt + d.sourceName.size(); i < l.nameAt + l.nameWidth; ++i) {
        if (plain[i] != 0)
            return fail("source name tail");
    }
    const std::size_t points = in.u8(l.pointCount);
    // This bound keeps the unpacking below inside the datagram. A count of zero is accepted.
    if (points > l.per)
        return fail("point count " + std::to_string(points));
    // Packets are numbered from 1, so a count of zero fails as well, whatever the number.
    if (d.packetNumber < 1 || d.packetNumber > d.packetCount || d.packetCount > 254) {
        return fail("packet number/count");
    }
    // Just the points in use are marked, so unused slots must be zero. Ten Glimpse points take
    // bytes 42 to 111, and everything from 112 on is checked.
    name(l.firstPoint, points * l.pointBytes);
    for (std::size_t i = 0; i < points; ++i) {
        d.points.push_back(unpack(program, &plain[l.firstPoint + i * l.pointBytes]));
    }
    for (std::size_t i = 0; i < plain.size(); ++i) {
        if (!named[i] && plain[i] != 0)
            return fail("non-zero byte at " + std::to_string(i));
    }
    // Moved last, because the reader and the checks above all look into this buffer.
    d.plain = std::move(plain);
    return d;
}

}  // namespace datagram_decoder
