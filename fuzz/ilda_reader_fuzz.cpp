// The ILDA reader on any bytes. Oracles: the whole-section read and the record-by-record read
// give the same message, frames and palettes; no frame passes the point cap and no file gives
// more points than its bytes can hold; every frame becomes well-formed geometry.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_bytes.h"
#include "fuzz/input_file.h"
#include "picture_readers/common/frame_geometry.h"
#include "picture_readers/pointread/ilda_reader.h"
#include "testing/readers/recording_sop_output.h"

using namespace qv::readers;
using qv::fuzz::check;

namespace {

// The smallest point record (format 1) and a section header.
constexpr std::size_t kSmallestPointRecord = 6;
constexpr std::size_t kHeaderSize = 32;

// Records the geometry in memory through out, then reads it back. The upper position bound is
// exclusive, so exactly 1.0 fails, and a NaN fails too because every comparison with it is false.
void checkGeometry(const FrameRecord& frame, bool raw) {
    testing::RecordingSopOutput out;
    frameToGeometry(&out, frame, raw);
    check(out.positions.size() == frame.points.size(), "one geometry point per frame point");
    for (const Position& p : out.positions) {
        check(
            p.x >= -1.0f && p.x < 1.0f && p.y >= -1.0f && p.y < 1.0f && p.z >= -1.0f && p.z < 1.0f,
            "positions within -1..1");
    }
    // Unlike positions, colours may reach 1.0 exactly. The number of colours is not checked, so a
    // frame recorded without any passes here.
    for (const Color& c : out.colors) {
        check(c.r >= 0.0f && c.r <= 1.0f && c.g >= 0.0f && c.g <= 1.0f && c.b >= 0.0f &&
                  c.b <= 1.0f && c.a >= 0.0f && c.a <= 1.0f,
              "colours within 0..1");
    }
    std::size_t drawn = 0;
    for (const auto& line : out.strips) {
        check(line.size() >= 2, "every strip joins at least two points");
        for (std::size_t k = 0; k < line.size(); ++k) {
            check(line[k] >= 0 && static_cast<std::size_t>(line[k]) < frame.points.size(),
                  "strip indices name points of the frame");
            // The test of k comes first so that line[k - 1] is never read before the strip's
            // start. Indices 4, 5, 6 pass; 4, 6 fails.
            check(k == 0 || line[k] == line[k - 1] + 1, "strips run through consecutive points");
        }
        drawn += line.size();
    }
    check(drawn <= frame.points.size(), "no point is in two strips");
    if (raw) {
        // A strip needs two points, so a raw frame of 0 or 1 points must give no strip and any
        // longer one exactly one.
        check(out.strips.size() == (frame.points.size() > 1 ? 1u : 0u),
              "raw output is one strip through every point");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Static, so all runs in the process rewrite one file, which is removed when the process exits
    // normally.
    static const qv::fuzz::InputFile file("ilda_reader");
    // The stream inside write is closed on return, so the readers below find all bytes on disk.
    const std::string path = file.write(data, size);

    IldaData block;
    IldaData perRecord;
    // Each mode fills its own IldaData, so neither result can leak into the other. A non-empty
    // message does not end the run: whatever was read must still match.
    const std::string message = readIldaFile(block, path, IldaReadMode::Block);
    const std::string perRecordMessage = readIldaFile(perRecord, path, IldaReadMode::PerRecord);
    check(message == perRecordMessage, "both read modes give the same message");
    check(block.format == perRecord.format, "both read modes see the same format");
    check(block.frames == perRecord.frames, "both read modes give the same frames");
    check(block.palettes.red == perRecord.palettes.red &&
              block.palettes.green == perRecord.palettes.green &&
              block.palettes.blue == perRecord.palettes.blue,
          "both read modes give the same palettes");

    std::size_t points = 0;
    for (const FrameRecord& frame : block.frames) {
        check(frame.points.size() <= kMaxFramePoints, "frames keep at most the point cap");
        points += frame.points.size();
        for (const FramePoint& p : frame.points) {
            check(p.blanked <= 1 && p.holdCount == 1, "blanking is 0 or 1; ILDA has no holds");
        }
    }
    // Counting each point at the smallest record size keeps the bound valid for larger formats.
    // Two frames with 5 points in total need at least 5 * 6 + 2 * 32 = 94 bytes.
    check(points * kSmallestPointRecord + block.frames.size() * kHeaderSize <= size,
          "no more points than the file's bytes hold");
    // Checking the block frames covers both reads, as they were found equal above.
    for (const FrameRecord& frame : block.frames) {
        checkGeometry(frame, false);
        checkGeometry(frame, true);
    }
    return 0;
}
