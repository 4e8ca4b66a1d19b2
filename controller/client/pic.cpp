/*
 * Builds a picture from a caller's points and colours and writes it in the form an upload carries.
 * Create checks the input and copies it into blocks the picture owns, so the caller's arrays are
 * not needed afterwards; Write then sends header, points and colour records, each of the two
 * arrays behind its length in bytes. NameToDsp belongs between the two, when the name is still in
 * the Windows character set.
 */
#include "controller/client/pic.h"

#include <algorithm>
#include <span>

#include "controller/system/a_string.h"
#include "controller/system/dsp_charset.h"
#include "controller/system/l_archive_base.h"
#include "controller/system/plain_text.h"

namespace hsdsp {

AMem<Pic> Pic::Create(const char* name, std::int32_t count, bool withColors, std::uint16_t penMask,
                      const DspPoint* points, const DspColorRecord* colors) {
    count = std::max(count, 0);
    // Checked before the count is narrowed to 16 bits below: 30000 still fits a signed word, whose
    // limit is 32767. With a count of 0 both arrays may be null.
    if (count > kMaxPoints || (count > 0 && (points == nullptr || (withColors && !colors)))) {
        return {};
    }
    AMem<Pic> pic;
    Pic* made = pic.AllocObject();
    if (made == nullptr) {
        return {};
    }
    made->SetName(name);
    made->flags_ = withColors ? kWithColors : 0;
    made->penMask_ = penMask & 0xFF;
    made->pointCount_ = static_cast<std::int16_t>(count);
    if (count == 0) {
        return pic;
    }
    DspPoint* ownPoints = made->points_.Alloc(count);
    if (ownPoints == nullptr) {
        return {};
    }
    std::copy_n(points, count, ownPoints);
    if (withColors) {
        DspColorRecord* ownColors = made->colors_.Alloc(count);
        if (ownColors == nullptr) {
            return {};
        }
        std::copy_n(colors, count, ownColors);
    }
    return pic;
}

std::uint16_t Pic::PenMaskOf(std::span<const DspPoint> points) {
    unsigned mask = 0;
    for (const DspPoint& point : points) {
        // Pens 0 and 3 give 1 | 8 = 9; no points give 0. Create keeps only pens 0 to 7 of such a
        // mask.
        mask |= 1u << qv::pic::PenNumber(point.status);
    }
    return static_cast<std::uint16_t>(mask);
}

void Pic::SetName(const char* name) {
    // Cleared first, so no rest of a longer old name stays behind the new one; the array's two
    // spare bytes keep a 14-character name terminated.
    name_.fill(0);
    StrCopyMax(name, kMaxNameLength, name_.data());
}

void Pic::NameToDsp() {
    // Converts whatever bytes the name holds, so a second call would convert the converted name
    // again.
    const AString converted = AnsiTextToDsp(AString(name_.data()));
    SetName(converted.GetText());
}

std::span<const DspPoint> Pic::Points() const {
    return {points_.GetData(), static_cast<std::size_t>(points_.GetCount())};
}

std::span<const DspColorRecord> Pic::Colors() const {
    return {colors_.GetData(), static_cast<std::size_t>(colors_.GetCount())};
}

void Pic::Write(LArchiveBase& archive) const {
    const std::int32_t count = pointCount_;
    const bool withColors = (flags_ & kWithColors) != 0;
    archive.WriteCompactPair(0, 0);
    archive.WriteCompact(count);
    archive.WriteBool(ToLBool(withColors));
    archive.WriteText(name_.data());
    archive.WriteCompact(extra_);
    for (const std::uint16_t word : {flags_, reserved_, penMask_, reserved2_, reserved3_}) {
        archive.WriteUInt16(word);
    }
    // The length announced here must match the loop below, which puts out eight bytes a point.
    archive.WriteCompact(count * static_cast<std::int32_t>(qv::pic::kPicPointSize));
    // Four big-endian words a point, put together a chunk at a time: the same bytes as one
    // write per word, without a call per word.
    constexpr std::size_t kChunkPoints = 128;
    std::uint8_t chunk[kChunkPoints * qv::pic::kPicPointSize];
    const std::span<const DspPoint> points = Points();
    // 300 points go out as chunks of 128, 128 and 44. A coordinate of -2 becomes 0xFFFE and is
    // written as FF, then FE.
    for (std::size_t first = 0; first < points.size(); first += kChunkPoints) {
        const std::size_t n = std::min(kChunkPoints, points.size() - first);
        std::uint8_t* at = chunk;
        for (const DspPoint& point : points.subspan(first, n)) {
            for (const std::uint16_t word :
                 {point.status, static_cast<std::uint16_t>(point.x),
                  static_cast<std::uint16_t>(point.y), static_cast<std::uint16_t>(point.z)}) {
                *at++ = static_cast<std::uint8_t>(word >> 8);
                *at++ = static_cast<std::uint8_t>(word);
            }
        }
        archive.WriteBytes(chunk, static_cast<std::int32_t>(at - chunk));
    }
    if (withColors) {
        const std::int32_t bytes = count * static_cast<std::int32_t>(qv::pic::kPicColorSize);
        archive.WriteCompact(bytes);
        // Unlike the points, the records go out just as they lie in memory, so the layout of
        // DspColorRecord is part of the format.
        archive.WriteBytes(colors_.GetData(), bytes);
    } else {
        archive.WriteCompact(0);
    }
}

}  // namespace hsdsp
