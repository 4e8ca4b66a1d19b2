/*
 * Tests the ILDA reader on files written to a temporary folder, and on reference files when the
 * shared data folder has them. Small hand-made records pin down the decoding, structural cases pin
 * down the messages and the frames kept after a failure, and palette cases check which frames a
 * palette reaches. A truncation sweep and random mutations then cover damaged files. Many tests
 * read the same bytes in both IldaReadMode values, because the two must not differ in result.
 */
#include "picture_readers/pointread/ilda_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "formats/ilda_writer.h"
#include "testing/readers/mutated_bytes.h"
#include "testing/readers/temp_file.h"

namespace qv::readers {
namespace {

using ilda_writer::IldaWriter;
using ilda_writer::Record;
using testing::TempFolder;

// Keeps the message and the data together, since a failed read may still have left frames behind.
struct Result {
    std::string message;
    IldaData data;
};

// Starts from a fresh IldaData each time; the reader appends, so a shared one would mix the frames
// of several reads.
Result readBytes(const TempFolder& folder, const std::vector<uint8_t>& bytes,
                 IldaReadMode mode = IldaReadMode::Block) {
    Result result;
    const std::string path = folder.write("file.ild", bytes);
    result.message = readIldaFile(result.data, path, mode);
    return result;
}

FramePoint point(int16_t x, int16_t y, int16_t z, bool blanked, uint8_t r, uint8_t g, uint8_t b) {
    FramePoint p;
    p.x = x;
    p.y = y;
    p.z = z;
    p.blanked = blanked ? 1 : 0;
    p.r = r;
    p.g = g;
    p.b = b;
    return p;
}

// A section header written by hand: the magic, the format word, 16 name bytes, the record
// count, 4 unused bytes, the projector and the reserved byte.
std::vector<uint8_t> header(uint8_t format, uint8_t records, uint8_t projector = 0) {
    std::vector<uint8_t> h(32, 0);
    h[0] = 'I';
    h[1] = 'L';
    h[2] = 'D';
    h[3] = 'A';
    // Format and count are big-endian and just their low bytes are set: byte 7 of the word at 4 to
    // 7, and byte 25 of the pair at 24 and 25. A header made here can therefore announce at most
    // 255 records.
    h[7] = format;
    h[25] = records;
    h[30] = projector;
    return h;
}

// Zero records mark the end of the file; the format given does not matter.
std::vector<uint8_t> endHeader() {
    return header(0, 0);
}

// One record as it stands in the file, with the point it must decode to.
struct RecordCase {
    uint8_t format;
    std::vector<uint8_t> record;
    FramePoint expected;
};

// The cases take coordinates to both ends of the signed range and vary the status byte. 0xFF9C is
// 65436, less 65536 gives -100. Status 0x40, 0x7F and 0xC0 contain the blanking bit, while 0x00,
// 0x80 and 0xBF do not. True colour bytes 0x11, 0x22, 0x33 are blue, green, red, so the expected
// point lists them in reverse.
TEST(IldaRecords, DecodeEveryPointFormat) {
    // Default palette entries from the ILDA standard: 0 red, 24 green, 63 (255, 32, 32).
    const RecordCase cases[] = {
        {0,
         {0x80, 0x00, 0x7F, 0xFF, 0xFF, 0xFB, 0x40, 0},
         point(-32768, 32767, -5, true, 255, 0, 0)},
        {0,
         {0x00, 0x01, 0xFF, 0xFF, 0x7F, 0xFF, 0xBF, 63},
         point(1, -1, 32767, false, 255, 32, 32)},
        {1, {0xFF, 0x9C, 0x00, 0x64, 0x00, 24}, point(-100, 100, 0, false, 0, 255, 0)},
        {1, {0x00, 0x00, 0x00, 0x00, 0xC0, 24}, point(0, 0, 0, true, 0, 255, 0)},
        {4,
         {0x80, 0x00, 0x00, 0x02, 0x80, 0x00, 0x00, 0x11, 0x22, 0x33},
         point(-32768, 2, -32768, false, 0x33, 0x22, 0x11)},
        {4,
         {0x00, 0x00, 0x00, 0x00, 0x00, 0x07, 0x7F, 0xAA, 0xBB, 0xCC},
         point(0, 0, 7, true, 0xCC, 0xBB, 0xAA)},
        {5,
         {0x7F, 0xFF, 0x80, 0x00, 0x40, 0x01, 0x02, 0x03},
         point(32767, -32768, 0, true, 3, 2, 1)},
        {5,
         {0x12, 0x34, 0xED, 0xCC, 0x80, 0xFF, 0x00, 0x80},
         point(0x1234, -0x1234, 0, false, 0x80, 0x00, 0xFF)},
    };
    TempFolder folder;
    for (const RecordCase& c : cases) {
        SCOPED_TRACE("format " + std::to_string(c.format));
        std::vector<uint8_t> bytes;
        // Each file is a complete one: a header for one record, the record, then an end section.
        for (const auto& part : {header(c.format, 1), c.record, endHeader()}) {
            bytes.insert(bytes.end(), part.begin(), part.end());
        }

        for (IldaReadMode mode : {IldaReadMode::Block, IldaReadMode::PerRecord}) {
            Result r = readBytes(folder, bytes, mode);
            ASSERT_EQ(r.message, "");
            // Asserted, not expected, because the next lines index into these vectors.
            ASSERT_EQ(r.data.frames.size(), 1u);
            ASSERT_EQ(r.data.frames[0].points.size(), 1u);
            EXPECT_EQ(r.data.frames[0].points[0], c.expected);
        }
    }
}

// Testing just the low byte would take 0x100 for format 0, and a signed comparison would let
// 0x80000000 through as a negative number below 5. Both must be refused.
TEST(IldaRecords, FormatWordIsCheckedAsOneUnsignedNumber) {
    const struct {
        uint32_t word;
        bool known;
    } cases[] = {
        {0, true},           {1, true},           {2, true},           {4, true},
        {5, true},           {3, false},          {6, false},          {0x100, false},
        {0x01000000, false}, {0x80000000, false}, {0x80000001, false}, {0xFFFFFFFF, false},
    };
    TempFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        IldaWriter w;
        // With no records, a known format ends the read at once and without a message.
        w.header(c.word, 0);
        Result r = readBytes(folder, w.bytes());
        EXPECT_EQ(r.message, c.known ? "" : "Unknown format.");
        // The code is reported even when refused; 0xFFFFFFFF reads back as -1.
        EXPECT_EQ(r.data.format, static_cast<int32_t>(c.word));
    }
}

TEST(IldaFile, StructuralMessages) {
    IldaWriter frame;
    // Left without an end section, so the files built from it below can continue in different
    // ways.
    frame.frame(5, {Record{}, Record{}});
    std::vector<uint8_t> withGarbage = frame.bytes();
    // Four bytes that are not the magic count as damage, and the frame before them is kept.
    withGarbage.insert(withGarbage.end(), {'J', 'U', 'N', 'K'});
    std::vector<uint8_t> withStub = frame.bytes();
    // Three bytes are too few for a magic, so this counts as a plain end of file, even though they
    // spell its beginning.
    withStub.insert(withStub.end(), {'I', 'L', 'D'});
    // Works on a copy, so frame itself stays without an end section for the cases below.
    std::vector<uint8_t> afterEnd = IldaWriter(frame).end().bytes();
    afterEnd.insert(afterEnd.end(), {'x', 'y', 'z', 'w', 'v'});

    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* message;
        std::size_t frames;
    } cases[] = {
        {"empty", {}, "No ILDA header found.", 0},
        {"not ilda", {'P', 'K', 3, 4, 0, 0}, "No ILDA header found.", 0},
        {"no end section", frame.bytes(), "", 1},
        {"garbage after the last section", withGarbage, "Error reading file.", 1},
        {"three bytes after the last section", withStub, "", 1},
        {"anything after the end section", afterEnd, "", 1},
        {"short header", {'I', 'L', 'D', 'A', 0, 0, 0}, "Invalid ILDA header.", 0},
    };
    TempFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Result r = readBytes(folder, c.bytes);
        EXPECT_EQ(r.message, c.message);
        EXPECT_EQ(r.data.frames.size(), c.frames);
    }

    // These calls fail before any section is read; a folder and a missing file give the same
    // message.
    IldaData data;
    EXPECT_EQ(readIldaFile(data, ""), "No file specified.");
    EXPECT_EQ(readIldaFile(data, TempFolder::utf8(folder.path())),
              "Cannot open file (permissions / missing file?).");
    EXPECT_EQ(readIldaFile(data, TempFolder::utf8(folder.path() / "missing.ild")),
              "Cannot open file (permissions / missing file?).");
}

// A record whose colour comes from a palette entry, for formats 0 and 1.
Record indexed(uint8_t index, int16_t x = 0) {
    Record r;
    r.x = x;
    r.index = index;
    return r;
}

TEST(IldaPalettes, PaletteSectionsChangeLaterFramesOfTheirProjectorOnly) {
    // 300 colours are more than a palette holds. If the surplus wrapped around, record 261 would
    // land on entry 5 with blue 261 / 2 = 130 instead of 2; red and green would be the same, so
    // blue is what reveals it.
    std::vector<std::array<uint8_t, 3>> colors(300);
    for (std::size_t i = 0; i < colors.size(); ++i) {
        colors[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i % 256),
                     static_cast<uint8_t>(i / 2)};
    }
    IldaWriter w;
    // The palette for projector 7 sits between two frames of that projector, and a frame for
    // projector 8 follows. The first must show the defaults, the second the new colours, the third
    // the defaults again.
    w.frame(0, {indexed(5), indexed(64), indexed(255)}, 7)
        .palette(colors, 7)
        .frame(1, {indexed(5), indexed(128), indexed(255)}, 7)
        .frame(0, {indexed(5), indexed(200)}, 8)
        .end();

    TempFolder folder;
    for (IldaReadMode mode : {IldaReadMode::Block, IldaReadMode::PerRecord}) {
        Result r = readBytes(folder, w.bytes(), mode);
        ASSERT_EQ(r.message, "");
        ASSERT_EQ(r.data.frames.size(), 3u);
        const auto color = [&](std::size_t f, std::size_t i) {
            const FramePoint& p = r.data.frames[f].points[i];
            return std::array<uint8_t, 3>{p.r, p.g, p.b};
        };
        using C = std::array<uint8_t, 3>;
        // Before the palette: the default colours, white from entry 64 on.
        EXPECT_EQ(color(0, 0), (C{255, 80, 0}));
        EXPECT_EQ(color(0, 1), (C{255, 255, 255}));
        EXPECT_EQ(color(0, 2), (C{255, 255, 255}));
        // After it: entries 0 to 255 of the 300 records; indices above 127 stay unsigned.
        EXPECT_EQ(color(1, 0), (C{5, 250, 2}));
        // Entry 128 holds 128, 255 - 128 = 127 and 128 / 2 = 64. An index read as a signed byte
        // would be negative here and miss the entry.
        EXPECT_EQ(color(1, 1), (C{128, 127, 64}));
        EXPECT_EQ(color(1, 2), (C{255, 0, 127}));
        // Another projector keeps the defaults.
        EXPECT_EQ(color(2, 0), (C{255, 80, 0}));
        EXPECT_EQ(color(2, 1), (C{255, 255, 255}));
        // The field follows the last header read, so the format 1 of the middle frame is gone.
        EXPECT_EQ(r.data.format, 0);
    }
}

// 200 and 72 differ just in the top bit (200 - 128 = 72), so a projector number cut to seven bits
// would give both the same palette. The second frame must stay white to show that they are
// separate.
TEST(IldaPalettes, ProjectorNumbersAbove127AreTheirOwn) {
    std::vector<std::array<uint8_t, 3>> colors(256, {9, 9, 9});
    colors[200] = {1, 2, 3};
    IldaWriter w;
    w.palette(colors, 200).frame(0, {indexed(200)}, 200).frame(0, {indexed(200)}, 72).end();
    TempFolder folder;
    Result r = readBytes(folder, w.bytes());
    ASSERT_EQ(r.message, "");
    ASSERT_EQ(r.data.frames.size(), 2u);
    EXPECT_EQ(r.data.frames[0].points[0], point(0, 0, 0, false, 1, 2, 3));
    EXPECT_EQ(r.data.frames[1].points[0], point(0, 0, 0, false, 255, 255, 255));
    // Looks at the plane itself, at slot 72 * 256 + 200 = 18632, not at a decoded point.
    EXPECT_EQ(r.data.palettes.red[IldaPalettes::slot(72, 200)], 255);
}

// Loads two files into the same IldaData. The first changes entry 0, the second has no palette
// section and must show the default red again.
TEST(IldaPalettes, EveryLoadStartsFromTheDefaults) {
    IldaWriter withPalette;
    withPalette.palette({{1, 2, 3}}).frame(0, {indexed(0)}).end();
    IldaWriter plain;
    plain.frame(0, {indexed(0)}).end();

    TempFolder folder;
    IldaData data;
    const std::string first = folder.write("a.ild", withPalette.bytes());
    const std::string second = folder.write("b.ild", plain.bytes());
    ASSERT_EQ(readIldaFile(data, first), "");
    // back() is the frame just read: the second load appends behind the first one's.
    EXPECT_EQ(data.frames.back().points[0], point(0, 0, 0, false, 1, 2, 3));
    ASSERT_EQ(readIldaFile(data, second), "");
    EXPECT_EQ(data.frames.back().points[0], point(0, 0, 0, false, 255, 0, 0));
}

// Writes 40000 points, so 7232 must be read and thrown away. The marker frame behind them proves
// it: if the surplus were left in the file, the next header would be looked for among point
// records.
TEST(IldaFile, LongFramesKeep32768PointsAndConsumeTheRest) {
    std::vector<Record> records(40000);
    for (std::size_t i = 0; i < records.size(); ++i) {
        // Kept below 30000 so that the value fits int16_t without wrapping.
        records[i].x = static_cast<int16_t>(i % 30000);
        records[i].r = static_cast<uint8_t>(i);
    }
    Record marker;
    marker.x = -77;
    marker.g = 99;
    IldaWriter w;
    w.frame(5, records).frame(4, {marker}).end();

    TempFolder folder;
    for (IldaReadMode mode : {IldaReadMode::Block, IldaReadMode::PerRecord}) {
        Result r = readBytes(folder, w.bytes(), mode);
        ASSERT_EQ(r.message, "");
        ASSERT_EQ(r.data.frames.size(), 2u);
        ASSERT_EQ(r.data.frames[0].points.size(), 32768u);
        // The last point kept is record 32767: x is 32767 - 30000 = 2767 and red is its low byte,
        // 255. So the first records are kept, not the last ones.
        EXPECT_EQ(r.data.frames[0].points[32767].x, 32767 % 30000);
        EXPECT_EQ(r.data.frames[0].points[32767].r, static_cast<uint8_t>(32767));
        EXPECT_EQ(r.data.frames[1].points, (std::vector{point(-77, 0, 0, false, 0, 99, 0)}));
    }
}

// Palette (3 entries), a format-0 frame of 4 points, a format-5 frame of 3, the end section.
struct SweepFile {
    std::vector<uint8_t> bytes;
    // Bytes start up to but not including end. dataMessage is what the reader answers when the
    // file stops after this section's header but before its end; the end section has no records
    // and so no message.
    struct Section {
        std::size_t start;
        std::size_t end;
        const char* dataMessage;
    };
    std::vector<Section> sections;
};

// Takes each boundary from the writer's length after a section was added. With 32-byte headers and
// records of 3, 8 and 8 bytes, the sections cover 0 to 41, 41 to 105, 105 to 161 and 161 to 193.
SweepFile sweepFile() {
    SweepFile f;
    IldaWriter w;
    w.palette({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
    f.sections.push_back({0, w.bytes().size(), "Invalid data section (Format 2)."});
    std::size_t start = w.bytes().size();
    w.frame(0, {indexed(0), indexed(1), indexed(2), indexed(3)});
    f.sections.push_back({start, w.bytes().size(), "Invalid data section (Format 0)."});
    start = w.bytes().size();
    w.frame(5, {Record{}, Record{}, Record{}});
    f.sections.push_back({start, w.bytes().size(), "Invalid data section (Format 5)."});
    start = w.bytes().size();
    w.end();
    f.sections.push_back({start, w.bytes().size(), ""});
    f.bytes = w.bytes();
    return f;
}

// Cuts the file at each possible length and works out the expected answer from the section
// boundaries. At 43 bytes two bytes follow the palette, so the file just ends; at 60 the second
// header is incomplete; at 80 its records are; at 105 the first frame is whole and counts.
TEST(IldaFile, EveryTruncationGivesTheMessageOfItsPosition) {
    const SweepFile file = sweepFile();
    TempFolder folder;
    // Includes the full length, where the loop over the sections runs through and the message
    // stays empty.
    for (std::size_t length = 0; length <= file.bytes.size(); ++length) {
        SCOPED_TRACE(length);
        std::string expected;
        std::size_t frames = 0;
        for (std::size_t s = 0; s < file.sections.size(); ++s) {
            const auto& section = file.sections[s];
            if (length < section.start) {
                break;
            }
            if (length < section.start + 4) {
                // Fewer than four bytes at the very start mean no header was found; after a
                // complete section they are an ordinary end.
                expected = s == 0 ? "No ILDA header found." : "";
                break;
            }
            if (length < section.start + 32) {
                expected = "Invalid ILDA header.";
                break;
            }
            if (length < section.end) {
                expected = section.dataMessage;
                break;
            }
            // Sections 1 and 2 hold points. The palette and the end section add no frame.
            frames += (s == 1 || s == 2) ? 1 : 0;
        }
        const std::vector<uint8_t> cut(file.bytes.begin(),
                                       file.bytes.begin() + static_cast<std::ptrdiff_t>(length));
        for (IldaReadMode mode : {IldaReadMode::Block, IldaReadMode::PerRecord}) {
            Result r = readBytes(folder, cut, mode);
            EXPECT_EQ(r.message, expected);
            EXPECT_EQ(r.data.frames.size(), frames);
        }
    }
}

// There is no expected result for a mutated file, so the two modes serve as a check on each other:
// message, frames and format must agree.
TEST(IldaFile, MutatedFilesReadAlikeInBothModes) {
    const SweepFile file = sweepFile();
    TempFolder folder;
    // A fixed seed repeats the same sequence of random numbers, so the round number in a failure
    // message is enough to find the file again.
    std::mt19937 random(20240611);
    for (int round = 0; round < 1500; ++round) {
        const std::vector<uint8_t> bytes = testing::mutatedBytes(file.bytes, random);
        const std::string path = folder.write("mutated.ild", bytes);
        // Separate data for each mode, as a shared one would collect the frames of both.
        Result block;
        Result single;
        block.message = readIldaFile(block.data, path, IldaReadMode::Block);
        single.message = readIldaFile(single.data, path, IldaReadMode::PerRecord);
        ASSERT_EQ(block.message, single.message) << "round " << round;
        ASSERT_EQ(block.data.frames, single.data.frames) << "round " << round;
        ASSERT_EQ(block.data.format, single.data.format) << "round " << round;
        for (const FrameRecord& frame : block.data.frames) {
            // The limit must hold even where a mutation has raised the record count.
            ASSERT_LE(frame.points.size(), kMaxFramePoints);
        }
    }
}

// Compares the built-in colours with a table in the shared data folder and is skipped where that
// table is absent.
TEST(IldaPalettes, DefaultsAreThePublishedPalette) {
    const std::filesystem::path csv =
        std::filesystem::path(QV_SHARED_DATA_DIR) / "ilda_default_palette.csv";
    std::ifstream in(csv);
    if (!in) {
        GTEST_SKIP() << "reference palette not found at " << csv;
    }
    IldaData data;
    resetPalettes(data);
    std::string line;
    std::getline(in, line);  // index,r,g,b
    int entries = 0;
    while (std::getline(in, line)) {
        unsigned index = 0, r = 0, g = 0, b = 0;
        // A line without four numbers stops the test, so a damaged table cannot pass for a
        // matching one.
        ASSERT_EQ(std::sscanf(line.c_str(), "%u,%u,%u,%u", &index, &r, &g, &b), 4) << line;
        // The first and the last projector show that the defaults were copied over the whole
        // plane.
        for (uint8_t projector : {0, 255}) {
            const std::size_t slot = IldaPalettes::slot(projector, static_cast<uint8_t>(index));
            EXPECT_EQ(data.palettes.red[slot], r) << index;
            EXPECT_EQ(data.palettes.green[slot], g) << index;
            EXPECT_EQ(data.palettes.blue[slot], b) << index;
        }
        ++entries;
    }
    // A table that is cut short would otherwise pass with fewer comparisons.
    EXPECT_EQ(entries, 64);
}

std::filesystem::path sharedIlda() {
    return std::filesystem::path(QV_SHARED_DATA_DIR) / "ilda";
}

// Checks frame, point and blanking counts on real files, including two that stop with an error;
// for those the frames read before the error are counted. SIZE_MAX in a column leaves that count
// unchecked.
TEST(IldaRealFiles, LoadWithTheCountsTheirSourcesGive) {
    if (!std::filesystem::is_directory(sharedIlda())) {
        GTEST_SKIP() << "reference ILDA files not found in " << sharedIlda();
    }
    const struct {
        const char* name;
        const char* message;
        std::size_t frames;
        std::size_t points;
        std::size_t blanked;  // SIZE_MAX: not stated
    } cases[] = {
        {"ilda_testpattern_f0.ild", "", 1, 1191, 467},
        {"ilda_testpattern_small_f0.ild", "", 1, 1353, 443},
        {"ilda12k_testpattern_f0.ild", "", 1, 1191, SIZE_MAX},
        // Its first header carries junk in the three reserved bytes before the format code.
        {"ilda_testpattern_f0_noeof.ild", "Unknown format.", 0, 0, 0},
        // Fails at its format-3 section, after a format-1 frame and a format-0 frame.
        {"laserboy_formatt_f1_f2_f0_f3.ild", "Unknown format.", 2, 511 + 702, SIZE_MAX},
        {"laserboy_font_simple_vector_f1.ild", "", 94, SIZE_MAX, SIZE_MAX},
        {"laserboy_in_f1_f0.ild", "", 73, 31622, SIZE_MAX},
        {"j4cdac_rainbowcircle_f0_f1_f4_f5.ild", "", 360, SIZE_MAX, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        IldaData data;
        const std::string path = TempFolder::utf8(sharedIlda() / c.name);
        EXPECT_EQ(readIldaFile(data, path), c.message);
        EXPECT_EQ(data.frames.size(), c.frames);
        std::size_t points = 0;
        std::size_t blanked = 0;
        for (const FrameRecord& frame : data.frames) {
            points += frame.points.size();
            for (const FramePoint& p : frame.points) {
                // blanked is 0 or 1 for decoded points, so the sum is the number of blanked
                // points.
                blanked += p.blanked;
            }
        }
        if (c.points != SIZE_MAX) {
            EXPECT_EQ(points, c.points);
        }
        if (c.blanked != SIZE_MAX) {
            EXPECT_EQ(blanked, c.blanked);
        }
        // Reads the file again record by record and must arrive at the same frames, after a failed
        // read too.
        IldaData single;
        readIldaFile(single, path, IldaReadMode::PerRecord);
        EXPECT_EQ(single.frames, data.frames);
    }
}

// Checks properties that hold for whole files: no depth in a two-dimensional font, and plausible
// frame sizes in a file that mixes four point formats.
TEST(IldaRealFiles, FontFramesAndRainbowFormats) {
    if (!std::filesystem::is_directory(sharedIlda())) {
        GTEST_SKIP() << "reference ILDA files not found in " << sharedIlda();
    }
    IldaData font;
    ASSERT_EQ(
        readIldaFile(font, TempFolder::utf8(sharedIlda() / "laserboy_font_simple_vector_f1.ild")),
        "");
    EXPECT_EQ(font.format, 0);  // its end section is written as format 0
    for (const FrameRecord& frame : font.frames) {
        // Format 1 records carry no z, so a value other than zero would mean that status or index
        // bytes were taken for a coordinate.
        for (const FramePoint& p : frame.points) {
            EXPECT_EQ(p.z, 0);  // format 1 is two-dimensional
        }
    }
    IldaData rainbow;
    ASSERT_EQ(readIldaFile(rainbow,
                           TempFolder::utf8(sharedIlda() / "j4cdac_rainbowcircle_f0_f1_f4_f5.ild")),
              "");
    for (const FrameRecord& frame : rainbow.frames) {
        // The bounds apply to each frame, so a record size that is wrong for one of the formats is
        // likely to show up here or in the message above.
        EXPECT_GE(frame.points.size(), 50u);
        EXPECT_LE(frame.points.size(), 495u);
    }
}

}  // namespace
}  // namespace qv::readers
