// A reply holding every kind of item the client reads, taken apart by the archive when it
// arrives whole, cut short at every length, and damaged at random.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "controller/system/c_error.h"
#include "controller/system/h_array_read.h"
#include "controller/system/l_archive_base.h"
#include "testing/controller/memory_archive.h"
#include "tools/fake_controller/wire_writer.h"

namespace hsdsp {
namespace {

using qv::fake_controller::WireWriter;
using testing::MemoryArchive;
using Bytes = std::vector<std::uint8_t>;

// One step of the reply. The two functions must mirror each other, because the items share one
// stream and each starts where the one before it ended. Every value is turned into text so that
// one comparison serves all types.
struct Item {
    const char* what;
    std::function<void(WireWriter&)> encode;
    std::function<std::string(LArchiveBase&)> read;
    std::string expected;
};

// Built once on first use, so the returned reference stays valid. The order of the rows is the
// order on the wire. The version check expects "-1" because the archive's true has all bits set.
const std::vector<Item>& ReplyItems() {
    static const std::vector<Item> items = {
        {"format versions", [](WireWriter& w) { w.compact(1).compact(0); },
         [](LArchiveBase& a) { return std::to_string(a.CheckFormat(1, 0)); }, "-1"},
        {"error object",
         [](WireWriter& w) {
             w.error({2, 300, "Bad name"});
         },
         [](LArchiveBase& a) {
             CError error;
             error.Read(a);
             return std::to_string(error.GetSeverity()) + " " + std::to_string(error.GetCode()) +
                    " " + error.GetText().GetText();
         },
         "2 300 Bad name"},
        {"no error",
         [](WireWriter& w) {
             w.error({0, 0, ""});
         },
         [](LArchiveBase& a) {
             // Starts out filled, so that the result "0" proves both the severity and the text
             // were cleared by the read.
             CError error(AString("x"), 1);
             error.Read(a);
             return std::to_string(error.GetSeverity()) + error.GetText().GetText();
         },
         "0"},
        {"uint8", [](WireWriter& w) { w.u8(0xAB); },
         [](LArchiveBase& a) { return std::to_string(a.ReadUInt8()); }, "171"},
        {"uint16", [](WireWriter& w) { w.u16(0xBEEF); },
         [](LArchiveBase& a) { return std::to_string(a.ReadUInt16()); }, "48879"},
        {"int32", [](WireWriter& w) { w.i32(-123456789); },
         [](LArchiveBase& a) { return std::to_string(a.ReadInt32()); }, "-123456789"},
        {"float 1.5", [](WireWriter& w) { w.u32(0x3FC00000); },
         [](LArchiveBase& a) { return std::to_string(a.ReadFloat()); }, "1.500000"},
        {"double 0.1", [](WireWriter& w) { w.u32(0x3FB99999).u32(0x9999999A); },
         [](LArchiveBase& a) {
             // The bits are compared because std::to_string prints six decimals, which would hide
             // an error in the low bytes.
             return std::to_string(std::bit_cast<std::uint64_t>(a.ReadDouble()));
         },
         std::to_string(0x3FB999999999999Aull)},
        {"compact integers",
         [](WireWriter& w) { w.compact(253).compact(254).compact(65536).compact(-1); },
         [](LArchiveBase& a) {
             std::string values;
             for (int i = 0; i < 4; ++i) {
                 values += std::to_string(a.ReadCompact()) + " ";
             }
             return values;
         },
         "253 254 65536 -1 "},
        {"text", [](WireWriter& w) { w.text("hello"); },
         [](LArchiveBase& a) {
             AString text;
             a >> text;
             return std::string(text.GetText());
         },
         "hello"},
        {"text cut to 2", [](WireWriter& w) { w.text("abcdef"); },
         [](LArchiveBase& a) {
             AString text;
             // The four bytes not kept must still be consumed, or the array that follows would
             // take "c" for its count.
             a.ReadAString(text, 2);
             return std::string(text.GetText());
         },
         "ab"},
        {"array of texts", [](WireWriter& w) { w.compact(3).text("x").text("").text("yz"); },
         [](LArchiveBase& a) {
             HArray<AString> array;
             HArrayRead(a, array);
             std::string texts;
             for (const AString& text : array.Elements()) {
                 // The separator makes the empty text in the middle visible.
                 texts += std::string(text.GetText()) + "|";
             }
             return texts;
         },
         "x||yz|"},
        {"raw block",
         [](WireWriter& w) {
             w.compact(5).raw(Bytes{1, 2, 3, 4, 5});
         },
         [](LArchiveBase& a) {
             std::uint8_t out[8] = {};
             // The compact count is read first, as an argument, and then limited to 8, the size of
             // the array. A damaged count therefore cannot make the read or the loop below run
             // past it.
             const std::int32_t n = a.ReadCountMinMax(out, a.ReadCompact(), 0, 8, kLTrue);
             std::string bytes;
             for (std::int32_t i = 0; i < n; ++i) {
                 bytes += std::to_string(out[i]) + ",";
             }
             return bytes;
         },
         "1,2,3,4,5,"},
    };
    return items;
}

// Each item's end in the encoded reply.
Bytes EncodeReply(std::vector<std::size_t>& ends) {
    WireWriter wire;
    for (const Item& item : ReplyItems()) {
        item.encode(wire);
        // Running total, so the first entry is 2 for the two one-byte versions. Entries are
        // appended, so the caller must pass an empty vector.
        ends.push_back(wire.bytes().size());
    }
    return wire.bytes();
}

struct ReadSetup {
    std::int32_t capacity;
    std::int32_t pieceSize;
};
// Pieces of three in a buffer of eight leave items lying across deliveries: an int32 needs at
// least two of them.
constexpr ReadSetup kReadSetups[] = {{0, 0}, {1, 0}, {3, 1}, {8, 0}, {8, 3}, {1460, 0}};

// Some items read more than once from a stream that ran dry (a count, its bytes, the rest
// skipped); anything beyond that is a reader that does not stop.
int MaxTimeouts() {
    // A budget for the whole reply, 39 for its 13 items, not a limit for each one: the four
    // compact integers alone can time out four times.
    return 3 * static_cast<int>(ReplyItems().size());
}

TEST(LArchiveReply, ReadsEveryItemOfAWholeReply) {
    std::vector<std::size_t> ends;
    const Bytes reply = EncodeReply(ends);
    for (const ReadSetup& setup : kReadSetups) {
        SCOPED_TRACE(std::to_string(setup.capacity) + "/" + std::to_string(setup.pieceSize));
        Bytes buffer(static_cast<std::size_t>(setup.capacity));
        MemoryArchive archive(reply);
        archive.SetPieceSize(setup.pieceSize);
        archive.SetReadBuffer(buffer.data(), setup.capacity);
        for (std::size_t i = 0; i < ReplyItems().size(); ++i) {
            EXPECT_EQ(ReplyItems()[i].read(archive), ReplyItems()[i].expected)
                << ReplyItems()[i].what;
            // A right value is not enough; an item that consumed too much or too little would go
            // wrong only in a later item, so its end is checked at once.
            EXPECT_EQ(archive.GetPosition(), static_cast<std::int32_t>(ends[i]))
                << ReplyItems()[i].what;
        }
        EXPECT_FALSE(archive.IsError());
        // Together with the last position this shows that the reply was used up to its final byte.
        EXPECT_EQ(archive.Unread(), 0u);
    }
}

TEST(LArchiveReply, AReplyCutShortAtEveryLengthKeepsWhatArrivedAndTimesOut) {
    std::vector<std::size_t> ends;
    const Bytes reply = EncodeReply(ends);
    for (const ReadSetup& setup : kReadSetups) {
        // The full length is left out, so at least one byte is missing in each pass and the
        // time-out expected below must occur.
        for (std::size_t length = 0; length < reply.size(); ++length) {
            SCOPED_TRACE(std::to_string(setup.capacity) + "/" + std::to_string(setup.pieceSize) +
                         ", cut at " + std::to_string(length));
            Bytes buffer(static_cast<std::size_t>(setup.capacity));
            MemoryArchive archive(Bytes(reply.begin(), reply.begin() + length));
            archive.SetPieceSize(setup.pieceSize);
            archive.SetReadBuffer(buffer.data(), setup.capacity);
            for (std::size_t i = 0; i < ReplyItems().size(); ++i) {
                // Items beyond the cut are read as well, to show that reading on after a time-out
                // still ends. Their values are not checked, since leftover bytes of a partial item
                // may be taken up by a later one.
                const std::string value = ReplyItems()[i].read(archive);
                // An item that ends at or before the cut arrived whole, and everything before it
                // did too, so its value must be intact.
                if (ends[i] <= length) {
                    EXPECT_EQ(value, ReplyItems()[i].expected) << ReplyItems()[i].what;
                }
            }
            EXPECT_EQ(std::string(archive.GetError().GetText().GetText()),
                      "UnbufferedReadRaw: Timeout!");
            // Not an equality, because bytes of an item that could not be completed may stay
            // unread.
            EXPECT_LE(archive.GetPosition(), static_cast<std::int32_t>(length));
            EXPECT_LE(archive.Timeouts(), MaxTimeouts());
        }
    }
}

// Makes one to four random changes: replace a byte, flip a bit, cut the end off, or insert the
// marker of a longer compact integer. The bytes are taken by value, so the caller's reply stays
// whole for the next run.
Bytes Mutated(Bytes bytes, std::mt19937& random) {
    const int changes = 1 + static_cast<int>(random() % 4);
    // A cut at offset 0 empties the reply; the loop then has to stop, as the modulo below would
    // divide by zero.
    for (int c = 0; c < changes && !bytes.empty(); ++c) {
        const std::size_t at = random() % bytes.size();
        switch (random() % 5) {
            case 0:
                bytes[at] = static_cast<std::uint8_t>(random());
                break;
            case 1:
                bytes[at] ^= static_cast<std::uint8_t>(1u << (random() % 8));
                break;
            case 2:
                bytes.resize(at);
                break;
            case 3:
                // The start of a large compact integer: a count or length from 2^24 up.
                bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), {0xFF, 0x7F});
                break;
            default:
                // In front of a one-byte length the marker absorbs the next two bytes: the text 05
                // 'h' 'e' turns into a length of 0x0568, or 1384.
                bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), 0xFE);
                break;
        }
    }
    return bytes;
}

TEST(LArchiveReply, DamagedRepliesEndPromptlyWithinTheirBytes) {
    std::vector<std::size_t> ends;
    const Bytes reply = EncodeReply(ends);
    // A fixed seed makes every execution produce the same damaged replies. The state carries on
    // from run to run, so a failing run can be repeated only by going through those before it.
    std::mt19937 random(20150112);
    for (int run = 0; run < 3000; ++run) {
        const Bytes input = Mutated(reply, random);
        // The setups take turns, which gives each of the six 500 runs.
        const ReadSetup& setup =
            kReadSetups[static_cast<std::size_t>(run) % std::size(kReadSetups)];
        SCOPED_TRACE(run);
        Bytes buffer(static_cast<std::size_t>(setup.capacity));
        MemoryArchive archive(input);
        archive.SetPieceSize(setup.pieceSize);
        archive.SetReadBuffer(buffer.data(), setup.capacity);
        for (const Item& item : ReplyItems()) {
            // Damaged bytes may decode to anything, so the values are ignored; what matters is
            // that no read throws.
            ASSERT_NO_THROW(item.read(archive)) << item.what;
        }
        EXPECT_LE(archive.GetPosition(), static_cast<std::int32_t>(input.size()));
        // Guards against a huge damaged count being followed element by element over a stream that
        // has already run dry.
        EXPECT_LE(archive.Timeouts(), MaxTimeouts());
    }
}

}  // namespace
}  // namespace hsdsp
