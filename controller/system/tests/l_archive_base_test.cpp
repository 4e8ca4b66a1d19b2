/*
 * Pins down the byte format and buffering of the archive by running it over an in-memory stream
 * and comparing the result with bytes written out by hand. Values go in through the typed writes,
 * gather in an attached buffer and reach the stream on a flush; reads go the other way and report
 * missing bytes as a time-out. The tests vary the buffer capacity and the size of the pieces
 * delivered, because neither may change the values or the bytes. Later tests cover limits on
 * counts and texts, version checks, and one block serving both directions, where pending output
 * and unread input must give way to each other.
 */
#include "controller/system/l_archive_base.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "testing/controller/memory_archive.h"
#include "tools/fake_controller/wire_writer.h"

namespace hsdsp {
namespace {

using qv::fake_controller::WireWriter;
using testing::MemoryArchive;
using Bytes = std::vector<std::uint8_t>;

constexpr std::int32_t kIntMin = std::numeric_limits<std::int32_t>::min();
// Given as the maximum of a text read, this means the caller sets no limit of its own, so the
// archive's own limit decides.
constexpr std::int32_t kIntMax = std::numeric_limits<std::int32_t>::max();

// Read buffers from none at all to the one TCP segment the client uses, fed whole or one byte
// at a time.
struct ReadSetup {
    // Zero means no read buffer, so items come directly from the stream.
    std::int32_t capacity;
    // The most bytes the stream hands over at a time; 0 sets no such limit.
    std::int32_t pieceSize;
};
// Capacity 3 cannot hold a four-byte item, and with pieces of one byte each longer item also has
// to be put together from several deliveries.
constexpr ReadSetup kReadSetups[] = {{0, 0}, {1, 0}, {3, 1}, {8, 0}, {8, 1}, {1460, 0}};

std::string Describe(const ReadSetup& setup) {
    return "read buffer " + std::to_string(setup.capacity) + ", pieces " +
           std::to_string(setup.pieceSize);
}

// Keeps an archive together with the buffer it reads into, since the archive is given a bare
// pointer and the storage has to last as long as it reads.
class Reader {
  public:
    // Members are built in declaration order, the archive before the buffer, so the buffer can be
    // attached only here in the body, once its storage exists.
    Reader(const Bytes& input, const ReadSetup& setup)
        : archive(input), buffer(static_cast<std::size_t>(setup.capacity)) {
        archive.SetPieceSize(setup.pieceSize);
        archive.SetReadBuffer(buffer.data(), setup.capacity);
    }
    MemoryArchive archive;

  private:
    Bytes buffer;
};

// The error holds its text as an AString, hence the second GetText. Returning a std::string makes
// the checks compare characters instead of pointers, and an archive without an error gives an
// empty string.
std::string ErrorText(const LArchiveBase& archive) {
    return archive.GetError().GetText().GetText();
}

// The values sit on both sides of each change in length. Up to 253 a value is its own single byte;
// 254 and 255 cannot be, because 0xFE announces two more bytes and 0xFF four, high byte first. So
// 254 becomes FE 00 FE, and 65536, which is 0x00010000, becomes FF 00 01 00 00. Negative values
// take the five-byte form.
TEST(LArchiveBase, CompactIntegersMatchTheirHandEncodedBytes) {
    const struct {
        std::int32_t value;
        Bytes bytes;
    } cases[] = {
        {0, {0x00}},
        {1, {0x01}},
        {253, {0xFD}},
        {254, {0xFE, 0x00, 0xFE}},
        {255, {0xFE, 0x00, 0xFF}},
        {65535, {0xFE, 0xFF, 0xFF}},
        {65536, {0xFF, 0x00, 0x01, 0x00, 0x00}},
        {-1, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {kIntMin, {0xFF, 0x80, 0x00, 0x00, 0x00}},
        {kIntMax, {0xFF, 0x7F, 0xFF, 0xFF, 0xFF}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // Other tests build their input with WireWriter, so it is held to the same hand-written
        // bytes as the archive.
        EXPECT_EQ(WireWriter().compact(c.value).bytes(), c.bytes);
        Bytes buffer(16);
        MemoryArchive writer;
        writer.SetWriteBuffer(buffer.data(), 16);
        writer.WriteCompact(c.value);
        // The longest form is five bytes and stays in the 16-byte buffer, so nothing shows in
        // Written() until this flush.
        writer.FlushWrite();
        EXPECT_EQ(writer.Written(), c.bytes);
        for (const ReadSetup& setup : kReadSetups) {
            SCOPED_TRACE(Describe(setup));
            Reader reader(c.bytes, setup);
            EXPECT_EQ(reader.archive.ReadCompact(), c.value);
            // The position must advance by exactly the encoded length, or the next item would
            // start at the wrong byte.
            EXPECT_EQ(reader.archive.GetPosition(), static_cast<std::int32_t>(c.bytes.size()));
            EXPECT_FALSE(reader.archive.IsError());
        }
    }
}

// Each row is written to a fresh archive for each buffer capacity, so the bytes must come out the
// same whether they were gathered or passed straight through. Texts and blocks carry a compact
// length in front and no terminator; a null text is sent like an empty one, as the single byte 0.
// A truth value is normalised to 1, even when the value in memory is 2 or has all bits set.
TEST(LArchiveBase, TypedWritesMatchTheirHandEncodedBytes) {
    const Bytes block300(300, 0x5A);
    const struct {
        const char* what;
        std::function<void(LArchiveBase&)> write;
        Bytes bytes;
    } cases[] = {
        {"uint8", [](LArchiveBase& a) { a.WriteUInt8(0xAB); }, {0xAB}},
        {"false", [](LArchiveBase& a) { a.WriteBool(kLFalse); }, {0x00}},
        {"true, all bits set", [](LArchiveBase& a) { a.WriteBool(kLTrue); }, {0x01}},
        {"any non-zero truth", [](LArchiveBase& a) { a.WriteBool(2); }, {0x01}},
        {"uint16", [](LArchiveBase& a) { a.WriteUInt16(0x1234); }, {0x12, 0x34}},
        {"uint16 chained", [](LArchiveBase& a) { a << std::uint16_t{0xFFFE}; }, {0xFF, 0xFE}},
        {"int32", [](LArchiveBase& a) { a.WriteInt32(-2); }, {0xFF, 0xFF, 0xFF, 0xFE}},
        {"int32 chained",
         [](LArchiveBase& a) { a << std::int32_t{0x01020304}; },
         {0x01, 0x02, 0x03, 0x04}},
        {"float 1", [](LArchiveBase& a) { a.WriteFloat(1.0f); }, {0x3F, 0x80, 0x00, 0x00}},
        {"float -0.5", [](LArchiveBase& a) { a.WriteFloat(-0.5f); }, {0xBF, 0x00, 0x00, 0x00}},
        {"float pi", [](LArchiveBase& a) { a.WriteFloat(3.14159274f); }, {0x40, 0x49, 0x0F, 0xDB}},
        {"null text", [](LArchiveBase& a) { a.WriteText(nullptr); }, {0x00}},
        {"empty text", [](LArchiveBase& a) { a.WriteText(""); }, {0x00}},
        {"text", [](LArchiveBase& a) { a.WriteText("abc"); }, {0x03, 'a', 'b', 'c'}},
        {"empty AString", [](LArchiveBase& a) { a.WriteAString(AString()); }, {0x00}},
        {"AString", [](LArchiveBase& a) { a.WriteAString(AString("hi")); }, {0x02, 'h', 'i'}},
        {"empty block", [](LArchiveBase& a) { a.WriteBlock("x", 0); }, {0x00}},
        {"compact pair",
         [](LArchiveBase& a) { a.WriteCompactPair(254, -1); },
         {0xFE, 0x00, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
    };
    // Capacity 2 holds a uint16 but not an int32, and 4 holds an int32 exactly; 0 has no room for
    // anything.
    for (const std::int32_t capacity : {0, 2, 4, 16, 1460}) {
        SCOPED_TRACE("write buffer " + std::to_string(capacity));
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            Bytes buffer(static_cast<std::size_t>(capacity));
            MemoryArchive archive;
            archive.SetWriteBuffer(buffer.data(), capacity);
            c.write(archive);
            archive.FlushWrite();
            EXPECT_EQ(archive.Written(), c.bytes);
            EXPECT_FALSE(archive.IsError());
        }
        // Only the 1460-byte buffer can hold this block whole; with the others the data is longer
        // than the buffer, and its length must still come out ahead of it.
        Bytes buffer(static_cast<std::size_t>(capacity));
        MemoryArchive archive;
        archive.SetWriteBuffer(buffer.data(), capacity);
        archive.WriteBlock(block300.data(), 300);
        archive.FlushWrite();
        // Three length bytes plus 300 data bytes. 300 is 0x012C and above 253, so the length is FE
        // 01 2C.
        Bytes expected(303, 0x5A);
        expected[0] = 0xFE;
        expected[1] = 0x01;
        expected[2] = 0x2C;
        EXPECT_EQ(archive.Written(), expected);
    }
}

// The items lie end to end without padding, so the reads have to follow the order of the table
// exactly; one wrong width would spoil every later value.
TEST(LArchiveBase, TypedReadsDecodeHandEncodedBytes) {
    const Bytes input = {
        0xAB,                                            // uint8
        0x12, 0x34,                                      // uint16
        0xFF, 0xFF, 0xFF, 0xFE,                          // int32 -2
        0x40, 0x49, 0x0F, 0xDB,                          // float pi
        0x3F, 0xF0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // double 1
        0x3F, 0xB9, 0x99, 0x99, 0x99, 0x99, 0x99, 0x9A,  // double 0.1
        0xC0, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // double -2.5
        0x7F, 0xC0, 0x00, 0x01,                          // float quiet NaN with a payload
        0x03, 'a',  'b',  'c',                           // text
        0xFE, 0x01, 0x2C,                                // compact 300
    };
    for (const ReadSetup& setup : kReadSetups) {
        SCOPED_TRACE(Describe(setup));
        Reader reader(input, setup);
        LArchiveBase& a = reader.archive;
        EXPECT_EQ(a.ReadUInt8(), 0xAB);
        EXPECT_EQ(a.ReadUInt16(), 0x1234);
        EXPECT_EQ(a.ReadInt32(), -2);
        // Exact comparison is right here, since the bits 0x40490FDB are precisely this float and
        // no arithmetic takes place.
        EXPECT_EQ(a.ReadFloat(), 3.14159274f);
        EXPECT_EQ(a.ReadDouble(), 1.0);
        EXPECT_EQ(a.ReadDouble(), 0.1);
        EXPECT_EQ(a.ReadDouble(), -2.5);
        // A NaN is unequal even to itself, so the bits are compared. This also shows that the
        // payload in the low bits survives the byte swapping.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(a.ReadFloat()), 0x7FC00001u);
        AString text;
        std::int32_t compact = 0;
        a >> text;
        a.ReadCompactTo(compact);
        EXPECT_STREQ(text.GetText(), "abc");
        EXPECT_EQ(compact, 300);
        EXPECT_FALSE(a.IsError());
        EXPECT_EQ(a.GetPosition(), static_cast<std::int32_t>(input.size()));
    }
    Reader chained(input, {8, 0});
    std::uint8_t u8 = 0;
    std::uint16_t u16 = 0;
    std::int32_t i32 = 0;
    float skippedFloat = 0;
    double d = 0;
    chained.archive >> u8 >> u16 >> i32;
    // The four float bytes lie between the int32 and the first double and must be consumed before
    // the chain goes on. This part stops after 19 of the input bytes.
    skippedFloat = chained.archive.ReadFloat();
    chained.archive >> d;
    EXPECT_EQ(u8, 0xAB);
    EXPECT_EQ(u16, 0x1234);
    EXPECT_EQ(i32, -2);
    EXPECT_EQ(skippedFloat, 3.14159274f);
    EXPECT_EQ(d, 1.0);
}

// A read that cannot be completed returns zero and consumes nothing. With 01 02 03 present, an
// int32 lacks one byte: the position stays 0, and once 04 arrives the same read gives 0x01020304.
// An error already set does not stop later reads.
TEST(LArchiveBase, MissingBytesReadAsZeroAndStayBufferedBehindTheFirstError) {
    MemoryArchive archive({0x01, 0x02, 0x03});
    Bytes buffer(8);
    archive.SetReadBuffer(buffer.data(), 8);
    // Set before the time-out, so that the check below can tell which of the two errors is kept.
    archive.SetError("Socket error: Connection shutdown!", 0);
    EXPECT_EQ(archive.ReadInt32(), 0);
    EXPECT_EQ(archive.Timeouts(), 1);
    EXPECT_EQ(archive.GetPosition(), 0);
    // The time-out does not replace the first error.
    EXPECT_EQ(ErrorText(archive), "Socket error: Connection shutdown!");
    const std::uint8_t last = 0x04;
    archive.Feed({&last, 1});
    EXPECT_EQ(archive.ReadInt32(), 0x01020304);

    MemoryArchive dry({0x05, 0x06, 0x07});
    dry.SetReadBuffer(buffer.data(), 8);
    EXPECT_EQ(dry.ReadInt32(), 0);
    EXPECT_EQ(ErrorText(dry), "UnbufferedReadRaw: Timeout!");
    // The failed int32 left all three bytes in the buffer, so they are still there for smaller
    // items: 05 06, then 07, and after that zero again.
    EXPECT_EQ(dry.ReadUInt16(), 0x0506);
    EXPECT_EQ(dry.ReadCompact(), 0x07);
    EXPECT_EQ(dry.ReadCompact(), 0);
}

TEST(LArchiveBase, WritesGatherInTheBufferAndBypassItWhenLarge) {
    // Eight-byte buffer: the stream sees whole buffers, and blocks too large to gather go
    // straight through after what was pending.
    const struct {
        // Bytes already gathered before the tested write.
        std::int32_t pending;
        std::int32_t length;
        // Lengths of the stream writes expected before any flush.
        std::vector<std::int32_t> writes;
        // Bytes still gathered afterwards; the flush must send them as one more write.
        std::int32_t pendingAfter;
    } cases[] = {
        {0, 7, {}, 7},   {0, 8, {8}, 0},      {0, 20, {20}, 0}, {3, 5, {}, 8},
        {3, 12, {8}, 7}, {3, 13, {3, 13}, 0}, {8, 1, {8}, 1},   {8, 8, {8, 8}, 0},
    };
    // If the data left after topping up the buffer is shorter than the buffer, it is gathered.
    // With 3 pending and 12 more, 5 fill the buffer, 8 go out and 7 stay. With 13 more, 8 would be
    // left, so the 3 go out alone and the 13 follow in one write. A buffer that is exactly full
    // waits: 3 and 5 cause no write yet.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.pending) + " pending, " + std::to_string(c.length));
        Bytes buffer(8);
        MemoryArchive archive;
        archive.SetWriteBuffer(buffer.data(), 8);
        Bytes expected;
        for (std::int32_t i = 0; i < c.pending; ++i) {
            archive.WriteUInt8(static_cast<std::uint8_t>(i));
            expected.push_back(static_cast<std::uint8_t>(i));
        }
        Bytes data;
        for (std::int32_t i = 0; i < c.length; ++i) {
            // Starting at 100 keeps the data apart from the pending bytes 0 to 7, so a mix-up in
            // order would show.
            data.push_back(static_cast<std::uint8_t>(100 + i));
        }
        archive.WriteBytes(data.data(), c.length);
        EXPECT_EQ(archive.WriteCalls(), c.writes);
        // The position includes bytes that are gathered but not yet written to the stream.
        EXPECT_EQ(archive.GetPosition(), c.pending + c.length);
        archive.FlushWrite();
        std::vector<std::int32_t> writes = c.writes;
        // With nothing pending the flush must not make an empty write, so the expected list stays
        // as it is.
        if (c.pendingAfter > 0) {
            writes.push_back(c.pendingAfter);
        }
        EXPECT_EQ(archive.WriteCalls(), writes);
        expected.insert(expected.end(), data.begin(), data.end());
        EXPECT_EQ(archive.Written(), expected);
    }
    // An item that does not fit the room left goes out whole after what was pending.
    Bytes buffer(5);
    MemoryArchive archive;
    archive.SetWriteBuffer(buffer.data(), 5);
    archive.WriteUInt16(0x0102);
    archive.WriteUInt16(0x0304);
    // Two uint16 fill four of the five bytes. The int32 is not split over the one byte left: the
    // four pending bytes go out first and it starts an empty buffer.
    archive.WriteInt32(0x05060708);
    EXPECT_EQ(archive.WriteCalls(), std::vector<std::int32_t>{4});
    // Detaching the buffer writes out what it still holds, here the int32, without a call to
    // FlushWrite.
    archive.SetWriteBuffer(nullptr, 0);
    EXPECT_EQ(archive.WriteCalls(), (std::vector<std::int32_t>{4, 4}));
    EXPECT_EQ(archive.Written(), (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
}

// A four-byte field fits neither capacity, so it must take the direct path. 70000 is 0x00011170,
// which gives FF 00 01 11 70.
TEST(LArchiveBase, WritesWithoutARoomyBufferGoStraightToTheStream) {
    for (const std::int32_t capacity : {0, 2}) {
        SCOPED_TRACE(capacity);
        Bytes buffer(static_cast<std::size_t>(capacity));
        MemoryArchive archive;
        archive.SetWriteBuffer(buffer.data(), capacity);
        archive.WriteCompact(70000);
        archive.WriteFloat(1.0f);
        archive.FlushWrite();
        EXPECT_EQ(archive.Written(), (Bytes{0xFF, 0x00, 0x01, 0x11, 0x70, 0x3F, 0x80, 0x00, 0x00}));
    }
}

// Each input byte equals its own offset, so a value read also tells where it came from.
TEST(LArchiveBase, ReadsFillTheBufferAndBypassItForLargeBlocks) {
    Bytes input(20);
    for (std::size_t i = 0; i < input.size(); ++i) {
        input[i] = static_cast<std::uint8_t>(i);
    }
    MemoryArchive archive(input);
    Bytes buffer(8);
    archive.SetReadBuffer(buffer.data(), 8);
    Bytes out(20);
    EXPECT_EQ(archive.ReadUInt8(), 0);
    // Seven bytes, 1 to 7, are still buffered, so five are missing. The stream is asked for at
    // least 5 and delivers 8, which leaves 13, 14 and 15 in the buffer.
    EXPECT_EQ(archive.ReadBytes(out.data(), 12, 12), 12);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[11], 12);
    // A minimum of 0 is met by the three buffered bytes, so the stream is not asked although up to
    // 9 were welcome.
    EXPECT_EQ(archive.ReadBytes(out.data(), 0, 9), 3);
    EXPECT_EQ(out[2], 15);
    EXPECT_EQ(archive.ReadBytes(out.data(), 4, 8), 4);
    EXPECT_EQ(out[3], 19);
    using Call = MemoryArchive::ReadCall;
    // Each entry gives the least and the most bytes asked for, then the number delivered. The last
    // call accepts 4 of 8 because its minimum is met, and therefore no error is set.
    EXPECT_EQ(archive.ReadCalls(), (std::vector<Call>{{1, 8, 8}, {5, 8, 8}, {4, 8, 4}}));
    EXPECT_EQ(archive.GetPosition(), 20);
    EXPECT_FALSE(archive.IsError());
}

// An item that straddles the buffered bytes asks the stream only for what is missing: asking
// for the whole item would wait for bytes that never come once the reply is complete.
TEST(LArchiveBase, AFillAsksOnlyForTheMissingBytes) {
    MemoryArchive archive(Bytes{0x01, 0x00, 0x00, 0x00, 0x05});
    // Pieces of two leave one byte of the int32 buffered after the first read. Three are missing
    // and exactly three are left in the stream; asking for four would time out.
    archive.SetPieceSize(2);
    Bytes buffer(16);
    archive.SetReadBuffer(buffer.data(), 16);
    EXPECT_EQ(archive.ReadUInt8(), 1);
    EXPECT_EQ(archive.ReadInt32(), 5);
    EXPECT_FALSE(archive.IsError()) << ErrorText(archive);
}

TEST(LArchiveBase, SkipTakesBufferedBytesFirstThenWholeChunks) {
    Bytes input(30);
    for (std::size_t i = 0; i < input.size(); ++i) {
        input[i] = static_cast<std::uint8_t>(i);
    }
    for (const std::int32_t capacity : {0, 4}) {
        SCOPED_TRACE(capacity);
        MemoryArchive archive(input);
        Bytes buffer(4);
        // Without a buffer the skipped bytes have to be taken from the stream itself, and the
        // values must come out the same.
        archive.SetReadBuffer(capacity > 0 ? buffer.data() : nullptr, capacity);
        EXPECT_EQ(archive.ReadUInt8(), 0);
        EXPECT_EQ(archive.Skip(10, 10), 10);
        EXPECT_EQ(archive.ReadUInt8(), 11);
        // A null destination discards the bytes, so this acts as a skip over 12 and 13.
        EXPECT_EQ(archive.ReadBytes(nullptr, 2, 2), 2);
        EXPECT_EQ(archive.ReadUInt8(), 14);
        // A negative maximum moves nothing and returns 0.
        EXPECT_EQ(archive.Skip(0, -1), 0);
        // Offsets 15 to 29 are left, so 15 bytes are skipped and counted before the missing ones
        // cause the time-out.
        EXPECT_EQ(archive.Skip(100, 100), 15);
        EXPECT_EQ(archive.GetPosition(), 30);
        EXPECT_EQ(ErrorText(archive), "UnbufferedReadRaw: Timeout!");
    }
}

// Each input ends with the compact integer 42. It reads back correctly only if the whole text was
// consumed, including the part that was not kept.
TEST(LArchiveBase, TextsKeepTheirLimitAndSkipTheRest) {
    const std::string atLimit(LArchiveBase::kMaxReadTextLength, 'q');
    const std::string tooLong(LArchiveBase::kMaxReadTextLength + 6, 'q');
    const struct {
        const char* what;
        Bytes input;
        // The library's limit applies to the length that would be kept, not the length sent: an
        // overlong text cut to 5 is fine, while the same text without a caller's maximum is
        // refused and comes back empty.
        std::int32_t maximum;
        std::string text;
        std::string error;
    } cases[] = {
        {"cut to the maximum", WireWriter().text("abcdefghij").compact(42).bytes(), 4, "abcd", ""},
        {"whole", WireWriter().text("abc").compact(42).bytes(), 3, "abc", ""},
        {"maximum 0", WireWriter().text("abc").compact(42).bytes(), 0, "", ""},
        {"at the library's limit", WireWriter().text(atLimit).compact(42).bytes(), kIntMax, atLimit,
         ""},
        {"one byte beyond the library's limit",
         WireWriter().text(atLimit + "q").compact(42).bytes(), kIntMax, "",
         "Out of memory while reading AString!"},
        {"beyond the library's limit", WireWriter().text(tooLong).compact(42).bytes(), kIntMax, "",
         "Out of memory while reading AString!"},
        {"beyond the limit, kept to a maximum", WireWriter().text(tooLong).compact(42).bytes(), 5,
         "qqqqq", ""},
        {"negative length", WireWriter().compact(-3).compact(42).bytes(), kIntMax, "",
         "LArchiveBase::ReadCountMinMax: -3 bytes available, but min 0 bytes required!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes buffer(1460);
        MemoryArchive archive(c.input);
        archive.SetReadBuffer(buffer.data(), 1460);
        // Old content must be replaced in every case, also when the text is refused or its length
        // is negative.
        AString text("old");
        EXPECT_EQ(archive.ReadAString(text, c.maximum), static_cast<std::int32_t>(c.text.size()));
        EXPECT_EQ(std::string(text.GetText()), c.text);
        EXPECT_EQ(ErrorText(archive), c.error);
        EXPECT_EQ(archive.ReadCompact(), 42);
    }
    // A length near 2^31 from a peer allocates nothing; the stream runs dry skipping it.
    MemoryArchive huge(WireWriter().compact(kIntMax - 1).raw(Bytes{'a', 'b'}).bytes());
    // Only two bytes follow the announced length, so the time-out is the error that stands, and
    // the old content is gone here too.
    AString text("old");
    huge >> text;
    EXPECT_EQ(text.GetLength(), 0);
    EXPECT_EQ(ErrorText(huge), "UnbufferedReadRaw: Timeout!");
}

TEST(LArchiveBase, CountedBlocksCheckTheirCountAndStayInStep) {
    const struct {
        std::int32_t count;
        std::int32_t minimum;
        std::int32_t maximum;
        // Strictness changes only whether too large a count is reported: 9 bytes against a maximum
        // of 4 store 4 and skip 5 either way.
        LBool strict;
        bool destination;
        // Bytes stored, which is also the return value; it is 0 without a destination, although
        // the 6 bytes are still consumed.
        std::int32_t stored;
        std::string error;
    } cases[] = {
        {3, 0, 8, kLTrue, true, 3, ""},
        {9, 0, 4, kLFalse, true, 4, ""},
        {9, 0, 4, kLTrue, true, 4,
         "LArchiveBase::ReadCountMinMax: 9 bytes available, but max 4 bytes expected!"},
        {2, 4, 8, kLTrue, true, 2,
         "LArchiveBase::ReadCountMinMax: 2 bytes available, but min 4 bytes required!"},
        {6, 0, 8, kLTrue, false, 0, ""},
        {0, 0, 8, kLTrue, true, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        WireWriter wire;
        for (std::int32_t i = 0; i < c.count; ++i) {
            wire.u8(static_cast<std::uint8_t>(0x10 + i));
        }
        wire.compact(42);
        MemoryArchive archive(wire.bytes());
        Bytes buffer(8);
        archive.SetReadBuffer(buffer.data(), 8);
        // The filler differs from all data bytes, so a write past the stored count would show up
        // below.
        Bytes out(8, 0xEE);
        EXPECT_EQ(archive.ReadCountMinMax(c.destination ? out.data() : nullptr, c.count, c.minimum,
                                          c.maximum, c.strict),
                  c.stored);
        for (std::int32_t i = 0; i < 8; ++i) {
            EXPECT_EQ(out[static_cast<std::size_t>(i)], i < c.stored ? 0x10 + i : 0xEE) << i;
        }
        EXPECT_EQ(ErrorText(archive), c.error);
        // Reading 42 shows that surplus bytes were skipped, and that a count below the minimum
        // consumed no more than its own bytes.
        EXPECT_EQ(archive.ReadCompact(), 42);
    }
}

// Each side supports the range from its oldest to its newest version, and one shared version is
// enough: 5 to 1 against 1 to 0 meets at 1. A peer whose oldest is 2 is too new for an own newest
// of 1; a peer whose newest is 0 is too old for an own oldest of 1.
TEST(LArchiveBase, FormatVersionsMustOverlap) {
    const struct {
        std::int32_t peerNewest;
        std::int32_t peerOldest;
        std::int32_t ownNewest;
        std::int32_t ownOldest;
        LBool answer;
        std::string error;
    } cases[] = {
        {1, 0, 1, 0, kLTrue, ""},
        {5, 1, 1, 0, kLTrue, ""},
        {1, 1, 3, 1, kLTrue, ""},
        {2, 2, 1, 0, kLFalse, "Cannot handle incompatible (newer) format!"},
        {0, 0, 1, 1, kLFalse, "Cannot handle incompatible (old) format!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.peerNewest) + "/" + std::to_string(c.peerOldest));
        MemoryArchive archive(WireWriter().compact(c.peerNewest).compact(c.peerOldest).bytes());
        // No row uses -7, so the check below proves that the peer's version is handed out even
        // when the answer is false.
        std::int32_t peerNewest = -7;
        EXPECT_EQ(archive.ReadFormat(c.ownNewest, c.ownOldest, peerNewest), c.answer);
        EXPECT_EQ(peerNewest, c.peerNewest);
        EXPECT_EQ(archive.GetPeerOldestFormat(), c.peerOldest);
        EXPECT_EQ(ErrorText(archive), c.error);
    }
    // Versions that never arrive: compatible numbers, but the time-out makes it false.
    MemoryArchive dry;
    EXPECT_EQ(dry.CheckFormat(1, 0), kLFalse);
    EXPECT_EQ(ErrorText(dry), "UnbufferedReadRaw: Timeout!");
}

TEST(LArchiveBase, PositionCountsWhatThePeerHasSeen) {
    Bytes buffer(16);
    MemoryArchive writer;
    writer.SetWriteBuffer(buffer.data(), 16);
    writer.WriteInt32(7);
    writer.WriteUInt8(1);
    // Nothing has been flushed yet; gathered bytes count as written.
    EXPECT_EQ(writer.GetPosition(), 5);
    EXPECT_EQ(writer.IsSeekable(), kLFalse);
    EXPECT_EQ(writer.Reserved(), 0);
    // The failed seek returns the unchanged position, 5.
    EXPECT_EQ(writer.SeekRel(-5), 5);
    EXPECT_EQ(ErrorText(writer), "LArchiveBase::SeekRel () unsupported!");

    MemoryArchive reader(Bytes(10, 0));
    reader.SetReadBuffer(buffer.data(), 16);
    reader.ReadUInt16();
    // The first fill can take all ten bytes into the buffer, yet the position counts only those
    // handed to the caller.
    EXPECT_EQ(reader.GetPosition(), 2);
    reader.ReadInt32();
    EXPECT_EQ(reader.GetPosition(), 6);
}

// The client attaches one block as both buffers and alternates requests and replies.
class SharedBlock : public ::testing::Test {
  protected:
    // Both directions share the same 16 bytes, so unread input and pending output cannot be held
    // at once, and each change of direction has to clear the other side.
    SharedBlock() {
        archive.SetReadBuffer(block.data(), 16);
        archive.SetWriteBuffer(block.data(), 16);
    }
    // Declared before the archive, so the storage is destroyed after the archive that points into
    // it.
    Bytes block = Bytes(16);
    MemoryArchive archive;
};

// The first read takes 1, 2 and 3 into the block. Writing 20 reuses that space, so 2 and 3 are
// dropped, and the next read returns 9 from the new reply.
TEST_F(SharedBlock, ARequestDropsTheUnreadRestOfTheLastReply) {
    archive.Feed(std::vector<std::uint8_t>{1, 2, 3});
    EXPECT_EQ(archive.ReadCompact(), 1);
    archive.WriteCompactPair(20, 21);
    archive.FlushWrite();
    EXPECT_EQ(archive.Written(), (Bytes{20, 21}));
    archive.Feed(std::vector<std::uint8_t>{9});
    EXPECT_EQ(archive.ReadCompact(), 9);
    EXPECT_FALSE(archive.IsError());
}

// There is no explicit flush here. The reply would overwrite the request in the shared block, so
// the request must reach the stream before anything is read; a skip has to do the same as a read.
TEST_F(SharedBlock, AReadWritesOutThePendingRequestFirst) {
    archive.WriteCompactPair(20, 21);
    archive.Feed(std::vector<std::uint8_t>{9, 8});
    EXPECT_EQ(archive.ReadCompact(), 9);
    EXPECT_EQ(archive.Written(), (Bytes{20, 21}));
    EXPECT_EQ(archive.ReadCompact(), 8);
    archive.Feed(std::vector<std::uint8_t>{7});
    archive.WriteText(nullptr);
    archive.Skip(1, 1);
    EXPECT_EQ(archive.Written(), (Bytes{20, 21, 0}));
}

TEST_F(SharedBlock, AttachingToAnotherStreamDropsWhatCameFromTheOldOne) {
    archive.Feed(std::vector<std::uint8_t>{1, 2, 3});
    EXPECT_EQ(archive.ReadCompact(), 1);
    archive.WriteUInt8(5);
    // The pending 5 is written out while attaching. The unread 2 and 3 were already dropped when 5
    // was written into the shared block.
    archive.Attach({7});
    EXPECT_EQ(archive.Written(), Bytes{5});
    EXPECT_EQ(archive.ReadCompact(), 7);
}

TEST(LArchiveBase, AttachingDropsUnreadInputAlsoWithSeparateBuffers) {
    Bytes readBuffer(16);
    MemoryArchive archive({1, 2, 3});
    archive.SetReadBuffer(readBuffer.data(), 16);
    EXPECT_EQ(archive.ReadCompact(), 1);
    // No write has cleared the buffer here, so attaching must itself drop 2 and 3; otherwise the
    // next read would return 2.
    archive.Attach({7});
    EXPECT_EQ(archive.ReadCompact(), 7);
}

}  // namespace
}  // namespace hsdsp
