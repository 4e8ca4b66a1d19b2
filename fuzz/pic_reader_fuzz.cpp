// The picture-file reader on any bytes. Oracles: a load fails with one of the reader's own
// messages and no frame, or gives one frame within the point cap whose geometry has finite
// positions, colours and attributes within their bounds; the load takes time in proportion
// to the file's length.
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_bytes.h"
#include "fuzz/input_file.h"
#include "picture_readers/common/frame_geometry.h"
#include "picture_readers/showread/pic_reader.h"
#include "testing/readers/recording_sop_output.h"

using namespace qv::readers;
using qv::fuzz::check;

namespace {

bool within(float v, float lo, float hi) {
    return v >= lo && v <= hi;  // false for NaN
}

void checkGeometry(const FrameRecord& frame, int32_t scanRate) {
    testing::RecordingSopOutput out;
    frameToGeometry(&out, frame, scanRate);
    const std::size_t n = frame.points.size();
    check(out.positions.size() == n, "one geometry point per frame point");
    for (const Position& p : out.positions) {
        check(within(p.x, -1.0f, 1.0f) && within(p.y, -1.0f, 1.0f) && within(p.z, -1.0f, 1.0f),
              "positions within -1..1");
    }
    for (const Color& c : out.colors) {
        check(within(c.r, 0, 1) && within(c.g, 0, 1) && within(c.b, 0, 1) && c.a == 1.0f,
              "colours within 0..1");
    }
    if (n == 0) {
        return;
    }
    const float longestHold = 8 * 1000.0f / static_cast<float>(scanRate);
    const struct {
        const char* name;
        float lo, hi;
    } bounds[] = {{kCornerAttribute, 1, 1},
                  {kCornerHoldAddAttribute, 0, longestHold * 1.0001f},
                  {kCornerHoldLookupFactorAttribute, 0, 0}};
    for (const auto& b : bounds) {
        const auto found = out.attributes.find(b.name);
        check(found != out.attributes.end() && found->second.values.size() == n,
              "every point carries the corner attributes");
        for (float v : found->second.values) {
            check(within(v, b.lo, b.hi), "corner attributes within their bounds");
        }
    }
    for (const auto& strip : out.strips) {
        check(strip.size() >= 1, "no empty strip");
        for (int32_t index : strip) {
            check(index >= 0 && static_cast<std::size_t>(index) < n,
                  "strip indices name points of the frame");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const qv::fuzz::InputFile file("pic_reader");
    // Buffers are reused between loads, as the operator reuses them.
    static PicData picture;
    const std::string path = file.write(data, size);

    picture.frames.clear();
    const auto start = std::chrono::steady_clock::now();
    const std::string message = readPicFile(picture, path);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Generous for the sanitizers; a walk that does not advance through the file breaks it.
    check(seconds < 0.5 + 20e-6 * static_cast<double>(size), "load time bounded by length");

    if (!message.empty()) {
        check(message == "Invalid header." || message == "Unknown file format.",
              "failures give the reader's own messages");
        check(picture.frames.empty(), "a failed load gives no frame");
        return 0;
    }
    check(size >= 14 && picture.frames.size() == 1, "a load gives one frame");
    const FrameRecord& frame = picture.frames.front();
    const std::size_t declared = std::size_t{data[6]} << 8 | data[7];
    check(frame.points.size() == std::min(declared, kMaxFramePoints),
          "the declared points up to the cap");
    check(declared * 8 + 14 <= size, "every declared point was in the file");
    for (const FramePoint& p : frame.points) {
        check(p.blanked <= 1 && p.holdCount >= 1 && p.holdCount <= 8, "status fields in range");
    }
    const auto scanRate = static_cast<int32_t>(1000 + (size * 7919) % 255001);
    checkGeometry(frame, scanRate);
    return 0;
}
