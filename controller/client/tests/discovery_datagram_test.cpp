/*
 * Checks the discovery messages on the wire: a query must encode to exactly 64 bytes, and a
 * received block must decode to kind, info, address and name or be dropped whole. Builders from
 * the testing header make big-endian datagrams with chosen header words; Decode copies the bytes,
 * calls the library and turns the result into Fields, which compare and print. The last test sets
 * 50000 altered datagrams against Reference, a second reader that does not call the library.
 */
#include "controller/client/discovery_datagram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "testing/controller/discovery_bytes.h"

namespace hsdsp {
namespace {

using testing::AppendBigEndian;
using testing::DiscoveryBytes;
using testing::DiscoveryHeader;
using testing::DiscoveryMessage;
using Bytes = std::vector<std::uint8_t>;

struct Fields {
    std::uint32_t kind;
    std::uint32_t info;
    std::uint32_t address;
    std::string name;
    bool operator==(const Fields&) const = default;
};

// GoogleTest prints Fields through this operator when a comparison fails; it is found because it
// stands in the same namespace as Fields.
std::ostream& operator<<(std::ostream& out, const Fields& f) {
    return out << "kind " << f.kind << " info " << f.info << " address " << f.address << " name \""
               << f.name << "\"";
}

// Decodes from a block of exactly the datagram's size, so a read past what arrived is caught
// by the address sanitizer.
std::optional<Fields> Decode(const Bytes& bytes) {
    const auto heap = std::make_unique<std::uint8_t[]>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), heap.get());
    const auto datagram = DiscoveryDatagram::Decode({heap.get(), bytes.size()});
    if (!datagram) {
        return std::nullopt;
    }
    return Fields{datagram->kind, datagram->info, datagram->address, datagram->name.GetText()};
}

TEST(DiscoveryDatagram, QueryIsTheSixtyFourBytesOfTheWireForm) {
    // Five big-endian words lead: type 2, version 1, a zero third word, payload length 48 and the
    // kind. The rest is zero up to 16 + 48 = 64 bytes.
    Bytes expected = {0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 48, 0, 0, 0, 3};
    expected.resize(64, 0);
    const auto first = DiscoveryDatagram::EncodeQuery(3);
    EXPECT_EQ(Bytes(first.begin(), first.end()), expected);
    expected[19] = 2;
    const auto later = DiscoveryDatagram::EncodeQuery(2);
    EXPECT_EQ(Bytes(later.begin(), later.end()), expected);
}

TEST(DiscoveryDatagram, KeepsOrDropsByHeaderLengthAndPayload) {
    const std::string name36(36, 'A');
    Bytes unterminated = DiscoveryMessage(0, 1, 0x0A000001, name36);
    // The name field holds 36 bytes, offsets 28 to 63, and the A's fill it. The B's lie beyond it,
    // so a reader that went on until a zero byte would wrongly take them in.
    unterminated.insert(unterminated.end(), {'B', 'B', 'B', 'B'});
    // Three words and no name make the shortest payload that is kept: 16 + 12 = 28 bytes in all.
    Bytes payload12;
    AppendBigEndian(payload12, 0);
    AppendBigEndian(payload12, 9);
    AppendBigEndian(payload12, 0xC0A80001);
    Bytes nameCutByEnd = payload12;
    nameCutByEnd.insert(nameCutByEnd.end(), {'S', 't', 'a'});
    Bytes fifteen = DiscoveryMessage(0, 0, 1, "A");
    fifteen.resize(15);

    struct Case {
        const char* what;
        Bytes bytes;
        std::optional<Fields> expected;
    };
    // The announced length only has to fit in what arrived. A length of 0 still yields all the
    // fields, while 49 is more than the payload holds and is dropped. Lengths near 2^32 must be
    // dropped too, although 16 + length, cut to 32 bits, looks small.
    const std::vector<Case> cases = {
        {"an announcement", DiscoveryMessage(0, 7, 0xC0A80102, "Stage left"),
         Fields{0, 7, 0xC0A80102, "Stage left"}},
        {"every kind is read; the handler picks", DiscoveryMessage(9, 0, 1, "X"),
         Fields{9, 0, 1, "X"}},
        {"third word 1 is kept", DiscoveryMessage(1, 0, 5, "R", {.third = 1}),
         Fields{1, 0, 5, "R"}},
        {"third word 2 is dropped", DiscoveryMessage(0, 0, 5, "R", {.third = 2}), std::nullopt},
        {"third word above 1 unsigned", DiscoveryMessage(0, 0, 5, "R", {.third = 0xFFFFFFFF}),
         std::nullopt},
        {"another type is ignored", DiscoveryMessage(0, 0, 5, "R", {.type = 3}), std::nullopt},
        {"the version is not looked at", DiscoveryMessage(0, 0, 5, "R", {.version = 77}),
         Fields{0, 0, 5, "R"}},
        {"15 bytes", fifteen, std::nullopt},
        {"header only", DiscoveryBytes({}, {}), std::nullopt},
        {"payload length beyond what arrived",
         DiscoveryMessage(0, 0, 5, "R", {.payloadLength = 49}), std::nullopt},
        {"16 + length wraps to 8", DiscoveryMessage(0, 0, 5, "R", {.payloadLength = 0xFFFFFFF8}),
         std::nullopt},
        {"16 + length wraps to 0", DiscoveryMessage(0, 0, 5, "R", {.payloadLength = 0xFFFFFFF0}),
         std::nullopt},
        {"length 2^31", DiscoveryMessage(0, 0, 5, "R", {.payloadLength = 0x80000000}),
         std::nullopt},
        {"shorter announced length, fields from what arrived",
         DiscoveryMessage(0, 3, 5, "R", {.payloadLength = 0}), Fields{0, 3, 5, "R"}},
        {"payload without the address",
         DiscoveryBytes({}, Bytes(payload12.begin(), payload12.begin() + 11)), std::nullopt},
        {"payload of just kind, info and address", DiscoveryBytes({}, payload12),
         Fields{0, 9, 0xC0A80001, ""}},
        {"name cut by the datagram's end", DiscoveryBytes({}, nameCutByEnd),
         Fields{0, 9, 0xC0A80001, "Sta"}},
        {"name without a terminator ends with its field", unterminated,
         Fields{0, 1, 0x0A000001, name36}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Decode(c.bytes), c.expected) << c.what;
    }
}

TEST(DiscoveryDatagram, EveryTruncationOfAnAnnouncementIsDropped) {
    const Bytes whole = DiscoveryMessage(0, 1, 0x7F000001, "Beam");
    // The header still announces the full payload, so even a cut that spares the address and the
    // whole name must be refused.
    for (std::size_t n = 0; n < whole.size(); ++n) {
        EXPECT_EQ(Decode(Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n))),
                  std::nullopt)
            << n << " bytes";
    }
    EXPECT_EQ(Decode(whole), (Fields{0, 1, 0x7F000001, "Beam"}));
}

// The reading of a datagram as the protocol states it, written apart from the library.
std::optional<Fields> Reference(const Bytes& b) {
    auto word = [&b](std::size_t at) {
        return std::uint32_t(b[at]) << 24 | std::uint32_t(b[at + 1]) << 16 |
               std::uint32_t(b[at + 2]) << 8 | b[at + 3];
    };
    // This check comes first because word reads without bounds; the last word taken, at offset 24,
    // ends at byte 27.
    if (b.size() < 28) {
        return std::nullopt;
    }
    // The sum is taken in 64 bits: 16 + 0xFFFFFFF0 would be 0 in 32 bits and pass.
    if (std::uint64_t{16} + word(12) > b.size() || word(8) > 1 || word(0) != 2) {
        return std::nullopt;
    }
    std::string name;
    for (std::size_t i = 28; i < b.size() && i < 64 && b[i] != 0; ++i) {
        name.push_back(static_cast<char>(b[i]));
    }
    return Fields{word(16), word(20), word(24), name};
}

TEST(DiscoveryDatagram, MutatedDatagramsDecodeAsTheReferenceReadsThem) {
    // Values at the edges of the header checks: 12 and 48 are the shortest and the full payload,
    // 0xFFFFFFEF is the largest length to which 16 can be added in 32 bits, and 0xFFFFFFF0 is the
    // first that wraps.
    const std::uint32_t hostile[] = {
        0, 1, 2, 11, 12, 48, 256, 0x7FFFFFFF, 0x80000000, 0xFFFFFFEF, 0xFFFFFFF0, 0xFFFFFFFF};
    std::mt19937 random(0x5EED8201);
    int kept = 0;
    for (int round = 0; round < 50000; ++round) {
        Bytes bytes = DiscoveryMessage(random() % 4, random(), random(),
                                       std::string(random() % 40, 'n'), {.payloadLength = 48});
        // Up to 219 bytes of one value follow, so datagrams longer than their announced length are
        // covered as well.
        bytes.resize(bytes.size() + random() % 220, static_cast<std::uint8_t>(random()));
        switch (random() % 4) {
            case 0:
                for (int flips = 1 + random() % 4; flips > 0; --flips) {
                    bytes[random() % bytes.size()] ^= static_cast<std::uint8_t>(1 + random() % 255);
                }
                break;
            case 1: {
                const std::uint32_t value = hostile[random() % std::size(hostile)];
                const std::size_t at = 4 * (random() % 4);
                for (int i = 0; i < 4; ++i) {
                    bytes[at + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
                }
                // About half the time the type's low byte is set to 2 again, so more rounds get
                // past the type check and reach the other header words.
                bytes[3] = random() % 2 ? 2 : bytes[3];
                break;
            }
            case 2:
                bytes.resize(random() % (bytes.size() + 1));
                break;
            default: {
                // Either nothing is announced or exactly what follows the header, the largest
                // length that still fits.
                const std::uint32_t length =
                    random() % 2 ? 0 : static_cast<std::uint32_t>(bytes.size() - 16);
                for (int i = 0; i < 4; ++i) {
                    bytes[12 + i] = static_cast<std::uint8_t>(length >> (24 - 8 * i));
                }
                break;
            }
        }
        const auto expected = Reference(bytes);
        ASSERT_EQ(Decode(bytes), expected) << "round " << round;
        kept += expected.has_value();
    }
    // The run reaches the paths that take fields, not only the early drops.
    EXPECT_GT(kept, 5000);
}

}  // namespace
}  // namespace hsdsp
