/*
 * Checks hsvToRgb and readPicFile with pictures built in memory, from a ten-byte stub to a sparse
 * 4 GiB file. load writes the bytes into a temporary folder, reads them back by path and hands
 * over the message, the frames and what went to stderr. A success is an empty message with one
 * frame, a failure a message with no frame; the unknown-chunk notice on stderr can come with
 * either. The larger tests number their points through x, so a wrong read position shows as a
 * wrong value.
 */
#include "picture_readers/showread/pic_reader.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "picture_readers/showread/showread_op.h"
#include "testing/readers/mutated_bytes.h"
#include "testing/readers/pic_file_writer.h"
#include "testing/readers/temp_file.h"

namespace qv::readers {
namespace {

using testing::TempFolder;

using qv::testing::pic_file::chunk;
using qv::testing::pic_file::colours;
using qv::testing::pic_file::picFile;
using PicPoint = qv::testing::pic_file::Point;

struct Loaded {
    std::string message;
    PicData data;
    std::string diagnostics;
};

Loaded load(const TempFolder& folder, const std::vector<uint8_t>& bytes) {
    Loaded result;
    const std::string path = folder.write("picture.pic", bytes);
    ::testing::internal::CaptureStderr();
    result.message = readPicFile(result.data, path);
    // GoogleTest allows one stderr capture at a time, so this one has to end before the next load
    // begins another.
    result.diagnostics = ::testing::internal::GetCapturedStderr();
    return result;
}

RgbBytes colorOf(const FramePoint& p) {
    return {p.r, p.g, p.b};
}

TEST(PicColors, HsvToRgbOnAHueScaleOf239) {
    const struct {
        uint8_t h, s, v;
        RgbBytes rgb;
    } cases[] = {
        {0, 255, 255, {255, 0, 0}},
        {239, 255, 255, {255, 0, 0}},   // a full turn
        {60, 255, 255, {125, 255, 0}},  // 90.38 degrees: sector 1, f = 0.506
        {30, 200, 255, {255, 205, 55}},
        {100, 255, 128, {0, 128, 65}},
        {120, 255, 255, {0, 251, 255}},
        {180, 77, 210, {179, 146, 210}},
        {200, 128, 100, {100, 49, 98}},
        {220, 255, 255, {255, 0, 121}},
        {13, 0, 77, {77, 77, 77}},
        {255, 255, 255, {255, 0, 0}},  // beyond a turn counts as 0 degrees
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.h) + "/" + std::to_string(c.s) + "/" + std::to_string(c.v));
        // Channels are cut to whole numbers, not rounded: at hue 60 the falling red is 255 * (1 -
        // 0.506276) = 125.9 and comes out as 125.
        EXPECT_EQ(hsvToRgb(c.h, c.s, c.v), c.rgb);
    }
}

// Rows pair a file with its message, the colour of point 0 and whether the notice appears. When a
// colour chunk is missing or too short for the point count, the palette colours stand and the file
// still loads.
TEST(PicFile, HeaderAndChunkCases) {
    const std::vector<PicPoint> two = {{4, 0, 0, 0}, {12, 0, 0, 0}};  // palette red, blue
    const RgbBytes red{255, 0, 0};
    const RgbBytes blue{0, 0, 255};
    const RgbBytes green = hsvToRgb(80, 255, 255);
    // Eight bytes of colours for the two points, then six more that the reader has to skip.
    std::vector<uint8_t> withTail = colours({80, 80});
    withTail.insert(withTail.end(), {1, 2, 3, 4, 5, 6});

    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* message;
        std::optional<RgbBytes> first;  // colour of point 0 on success
        bool diagnostic;
    } cases[] = {
        {"ten bytes", std::vector<uint8_t>(10, 0), "Invalid header.", {}, false},
        {"kind 3", picFile(two, {}, 3), "Unknown file format.", {}, false},
        {"no extension", picFile(two), "", red, false},
        {"colour chunk", picFile(two, chunk(2, colours({80, 80}))), "", green, false},
        {"colour chunk with more after the colours", picFile(two, chunk(2, withTail)), "", green,
         false},
        {"colour chunk 4 bytes short", picFile(two, chunk(2, colours({80}))), "", red, false},
        {"unknown chunk", picFile(two, chunk(7, std::vector<uint8_t>(16, 0x55))), "", red, true},
        {"unknown chunk, then colours",
         picFile(two,
                 [&] {
                     // The walk has to pass the unknown chunk's body exactly, or the colour chunk
                     // behind it would not be recognised.
                     auto ext = chunk(9, {1, 2, 3});
                     const auto c = chunk(2, colours({80, 80}));
                     ext.insert(ext.end(), c.begin(), c.end());
                     return ext;
                 }()),
         "", green, true},
        {"chunk longer than the extension area",
         picFile(two, chunk(2, colours({80, 80})), 4, 8 + 4),
         "Unknown file format.",
         {},
         false},
        {"extension area too short for a chunk", picFile(two, {9, 9, 9, 9, 9}), "", red, false},
        {"points cut short",
         [&] {
             // The last point keeps 7 of its 8 bytes; the whole file is refused instead of
             // yielding the first point alone.
             auto b = picFile(two);
             b.pop_back();
             return b;
         }(),
         "Unknown file format.",
         {},
         false},
        // Skips must not pass the end of the file, even with no points left to read.
        {"extension area past the end", picFile({}, {}, 4, 5), "Unknown file format.", {}, false},
        // An extension area longer than the rest of the file is refused before its chunks are
        // walked; one that fits exactly is walked (into the points, here).
        {"extension area one byte longer than the rest of the file",
         picFile(two, chunk(7, {}), 4, 8 + 16 + 1),
         "Unknown file format.",
         {},
         false},
        {"extension area exactly the rest of the file",
         picFile(two, chunk(7, {}), 4, 8 + 16),
         "Unknown file format.",
         {},
         true},
        {"file cut inside a chunk body",
         [&] {
             // The header still announces 108 bytes of extension, an 8-byte chunk header and its
             // body, but only 58 remain, so the file is refused before the walk and no notice
             // appears.
             auto b = picFile({}, chunk(7, std::vector<uint8_t>(100, 0)));
             b.resize(b.size() - 50);
             return b;
         }(),
         "Unknown file format.",
         {},
         false},
    };
    TempFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Loaded r = load(folder, c.bytes);
        EXPECT_EQ(r.message, c.message);
        // The comparison is exact, so a second notice or other text on stderr fails too.
        EXPECT_EQ(r.diagnostics, c.diagnostic ? "Unknown Extension Chunk!\n" : "");
        if (c.first) {
            ASSERT_EQ(r.data.frames.size(), 1u);
            ASSERT_EQ(r.data.frames[0].points.size(), 2u);
            EXPECT_EQ(colorOf(r.data.frames[0].points[0]), *c.first);
            // Red at point 0 means the palette was used, so point 1 has to show its own entry,
            // index 12, which is blue.
            if (*c.first == red) {
                EXPECT_EQ(colorOf(r.data.frames[0].points[1]), blue);
            }
        } else {
            EXPECT_TRUE(r.data.frames.empty());
        }
    }

    PicData data;
    EXPECT_EQ(readPicFile(data, ""), "No file specified.");
    EXPECT_EQ(readPicFile(data, TempFolder::utf8(folder.path())),
              "Cannot open file (permissions / missing file?).");
}

// Status 0x0E45 is read as palette index 5 from bits 0 to 5, blanking from bit 6, and 7 from bits
// 9 to 11, which stands for 8 repeats. z changes sign, except that -32768 has no positive 16-bit
// counterpart and stays as it is.
TEST(PicFile, StatusWordsAndPositions) {
    const struct {
        PicPoint in;
        FramePoint out;
    } cases[] = {
        {{0x0E45, 1, -1, 5}, {1, -1, -5, 1, 255, 128, 0, 8}},
        {{0x0000, -32768, 32767, -32768}, {-32768, 32767, -32768, 0, 255, 255, 255, 1}},
        {{0x1180, 0, 0, 32767}, {0, 0, -32767, 0, 255, 255, 255, 1}},  // bits 7, 8, 12 unread
        {{0xE20F, 0, 0, -1}, {0, 0, 1, 0, 255, 0, 128, 2}},            // pen bits unread
        {{0x0030, 0, 0, 0}, {0, 0, 0, 0, 255, 255, 255, 1}},           // index 48 is white
        {{0x0C4C, 0, 0, 0}, {0, 0, 0, 1, 0, 0, 255, 7}},
    };
    std::vector<PicPoint> points;
    for (const auto& c : cases) {
        points.push_back(c.in);
    }
    TempFolder folder;
    const Loaded r = load(folder, picFile(points));
    ASSERT_EQ(r.message, "");
    ASSERT_EQ(r.data.frames.size(), 1u);
    ASSERT_EQ(r.data.frames[0].points.size(), points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        EXPECT_EQ(r.data.frames[0].points[i], cases[i].out) << "point " << i;
    }
}

// The frame keeps at most 32768 points, but the file must still hold all the points its header
// declares.
TEST(PicFile, ReadsEveryDeclaredPointAndKeeps32768) {
    std::vector<PicPoint> points(40000);
    for (std::size_t i = 0; i < points.size(); ++i) {
        points[i].x = static_cast<int16_t>(i);
    }
    TempFolder folder;
    const Loaded all = load(folder, picFile(points));
    ASSERT_EQ(all.message, "");
    ASSERT_EQ(all.data.frames[0].points.size(), 32768u);
    // The last kept point has index 32767 and thus x 32767, so the surplus is dropped from the
    // end.
    EXPECT_EQ(all.data.frames[0].points.back().x, 32767);

    points.pop_back();
    // 39999 points follow a header that declares 40000: enough to fill the frame, yet the file is
    // refused.
    const Loaded missing = load(folder, picFile(points, {}, 4, std::nullopt, 40000));
    EXPECT_EQ(missing.message, "Unknown file format.");
}

TEST(PicFile, ManyUnknownChunksReportOnce) {
    std::vector<uint8_t> extension;
    for (int i = 0; i < 100000; ++i) {
        // Seven types, 100 to 106, take turns, so the single notice is per load and not per chunk
        // type.
        const auto c = chunk(static_cast<uint32_t>(100 + i % 7), {});
        extension.insert(extension.end(), c.begin(), c.end());
    }
    TempFolder folder;
    const Loaded r = load(folder, picFile({{0, 1, 2, 3}}, extension));
    EXPECT_EQ(r.message, "");
    EXPECT_EQ(r.diagnostics, "Unknown Extension Chunk!\n");
}

// The reader walks the extension area through a window of its own: chunk headers that
// straddle its edge, colours longer than it and bodies that end beyond it must read as they
// would byte by byte. The last colour chunk is the one that counts.
TEST(PicFile, ChunksAcrossTheReadWindow) {
    std::vector<PicPoint> points(600);
    std::vector<uint8_t> first, last;
    for (std::size_t i = 0; i < points.size(); ++i) {
        points[i].x = static_cast<int16_t>(i);
        first.push_back(static_cast<uint8_t>(200 - i % 200));
        // Hues stop at 238 because 239 is a full turn and would give the same red as 0.
        last.push_back(static_cast<uint8_t>(i % 239));
    }
    std::vector<uint8_t> extension;
    const auto append = [&](const std::vector<uint8_t>& bytes) {
        extension.insert(extension.end(), bytes.begin(), bytes.end());
    };
    // 8 + 1010 bytes end at 1018, so the next 8-byte header covers bytes 1018 to 1025 and crosses
    // 1024.
    append(chunk(9, std::vector<uint8_t>(1010, 0x55)));  // the next header straddles 1 KiB
    append(chunk(2, colours(first)));
    append(chunk(5, std::vector<uint8_t>(5000, 0x66)));
    std::vector<uint8_t> lastBody = colours(last);
    lastBody.insert(lastBody.end(), {1, 2, 3});
    append(chunk(2, lastBody));
    append(chunk(8, std::vector<uint8_t>(700, 0x77)));
    append({9, 9, 9, 9, 9});  // too short for a header

    TempFolder folder;
    const Loaded r = load(folder, picFile(points, extension));
    ASSERT_EQ(r.message, "");
    EXPECT_EQ(r.diagnostics, "Unknown Extension Chunk!\n");
    ASSERT_EQ(r.data.frames.size(), 1u);
    ASSERT_EQ(r.data.frames[0].points.size(), points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        // x equals the point's index, so resuming at the wrong byte after the extension area shows
        // here at once.
        ASSERT_EQ(r.data.frames[0].points[i].x, static_cast<int16_t>(i));
        ASSERT_EQ(colorOf(r.data.frames[0].points[i]), hsvToRgb(last[i], 255, 255)) << i;
    }
}

// A file of 4 GiB that costs a few kilobytes of disk, its extension area announcing nearly
// all of it: the holes read as zeros, that is as half a billion empty chunks.
TEST(PicFile, HugeSparseFileLoadsOrFailsQuickly) {
    TempFolder folder;
    const uint32_t extensionLength = 0xFFFFFFF0u;
    const std::string path = folder.write("sparse.pic", picFile({}, {}, 4, extensionLength, 1));
    // Going through u8string makes the path read as UTF-8 on Windows too, where a plain char
    // string would use the system's code page.
    const std::filesystem::path file(std::u8string(path.begin(), path.end()));
    std::error_code ec;
    const std::uintmax_t freeBefore = std::filesystem::space(folder.path(), ec).available;
    // 14 bytes of header, the extension area and one 8-byte point; the area alone is too long for
    // a signed 32-bit offset.
    std::filesystem::resize_file(file, 14 + std::uintmax_t{extensionLength} + 8, ec);
    if (ec) {
        GTEST_SKIP() << "cannot make a 4 GiB file here: " << ec.message();
    }
    const std::uintmax_t freeAfter = std::filesystem::space(folder.path(), ec).available;
    // Other programs may use the disk meanwhile, so a loss of up to 1 GiB is tolerated; storing
    // the holes would cost about 4 GiB.
    if (ec || freeAfter + (std::uintmax_t{1} << 30) < freeBefore) {
        std::filesystem::remove(file, ec);
        GTEST_SKIP() << "this filesystem stores the holes of a sparse file";
    }

    PicData data;
    const auto start = std::chrono::steady_clock::now();
    ::testing::internal::CaptureStderr();
    const std::string message = readPicFile(data, path);
    ::testing::internal::GetCapturedStderr();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Well under a second here; walked 8 bytes at a time it took over a minute.
    EXPECT_LT(seconds, 10.0);
    EXPECT_TRUE(message.empty() || message == "Unknown file format.") << message;
}

// A small file with an unknown chunk, a colour chunk and status words that set blanking and
// repeats, so cuts and mutations can hit the header, the chunks and the points.
std::vector<uint8_t> sweepFile() {
    std::vector<uint8_t> extension = chunk(5, {1, 2, 3});
    const auto c = chunk(2, colours({0, 40, 80}));
    extension.insert(extension.end(), c.begin(), c.end());
    return picFile({{0x0004, 1, 1, 1}, {0x0E45, -2, 2, -2}, {0x0200, 3, -3, 3}}, extension);
}

// Below 14 bytes the header is incomplete; from 14 on, something the header announces is missing,
// down to the last byte of the last point.
TEST(PicFile, EveryTruncationFailsWithTheMessageOfItsPosition) {
    const std::vector<uint8_t> file = sweepFile();
    TempFolder folder;
    for (std::size_t length = 0; length < file.size(); ++length) {
        SCOPED_TRACE(length);
        const Loaded r = load(folder, std::vector<uint8_t>(file.begin(), file.begin() + length));
        EXPECT_EQ(r.message, length < 14 ? "Invalid header." : "Unknown file format.");
        EXPECT_TRUE(r.data.frames.empty());
    }
    const Loaded whole = load(folder, file);
    ASSERT_EQ(whole.message, "");
    EXPECT_EQ(colorOf(whole.data.frames[0].points[1]), hsvToRgb(40, 255, 255));
}

TEST(PicFile, MutatedFilesNeverCrash) {
    const std::vector<uint8_t> file = sweepFile();
    TempFolder folder;
    // The fixed seed gives the same random sequence in each run, so a failing round can be
    // repeated.
    std::mt19937 random(7031);
    for (int round = 0; round < 1500; ++round) {
        const std::vector<uint8_t> bytes = testing::mutatedBytes(file, random);
        const Loaded r = load(folder, bytes);
        // A mutation may leave the file readable, so either outcome passes as long as message and
        // frames agree.
        if (r.message.empty()) {
            ASSERT_EQ(r.data.frames.size(), 1u);
            ASSERT_LE(r.data.frames[0].points.size(), kMaxFramePoints);
        } else {
            ASSERT_TRUE(r.message == "Invalid header." || r.message == "Unknown file format.")
                << r.message;
            ASSERT_TRUE(r.data.frames.empty());
        }
    }
}

// sizeof counts only the vector objects inside PicData, not the memory they manage; turning a
// buffer into an array member would break the limit.
TEST(Showread, KeepsItsPictureBuffersOffTheObject) {
    // The two buffers hold about 1 MB; the operator object itself stays small.
    EXPECT_LT(sizeof(Showread), 16u * 1024u);
    TempFolder folder;
    const Loaded r = load(folder, picFile({{0, 0, 0, 0}}));
    ASSERT_EQ(r.message, "");
    // One point is read, yet the buffers take the largest count a header can declare: 65535 * 8 =
    // 524280 bytes for points and 65535 * 4 = 262140 for colours.
    EXPECT_GE(r.data.pointBuffer.size(), 65535u * 8u);
    EXPECT_GE(r.data.colorBuffer.size(), 65535u * 4u);
}

}  // namespace
}  // namespace qv::readers
