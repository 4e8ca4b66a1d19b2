// One picture on its way to a controller: a header, the points and, optionally, one colour
// record per point. Pictures live in counted blocks and can be linked into node lists.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "controller/client/dsp_color_record.h"
#include "controller/client/dsp_point.h"
#include "controller/system/defines/a_mem.h"
#include "controller/system/g_node.h"

namespace hsdsp {

class LArchiveBase;

class Pic : public GNode {
  public:
    static constexpr std::int32_t kMaxPoints = 30000;
    static constexpr std::int32_t kMaxNameLength = 14;
    // Flag set when colour records follow the points.
    static constexpr std::uint16_t kWithColors = 8;

    // A picture of count points (a negative count counts as 0) named by the first 14
    // characters of name (empty for none), with colour records when withColors is set; only
    // the low 8 bits of the pen mask are kept. Null when memory runs out, and when the count
    // is above kMaxPoints or the points (or the records asked for) are missing, as a picture
    // cannot say more points than that.
    static AMem<Pic> Create(const char* name, std::int32_t count, bool withColors,
                            std::uint16_t penMask, const DspPoint* points,
                            const DspColorRecord* colors);
    // Bit p set when some point uses pen p.
    static std::uint16_t PenMaskOf(std::span<const DspPoint> points);

    Pic() = default;
    ~Pic() override = default;

    // The picture as a picture-upload request carries it.
    void Write(LArchiveBase& archive) const;
    // Rewrites the name in the controller character set, cut to 14 characters.
    void NameToDsp();

    const char* GetName() const { return name_.data(); }
    std::uint16_t GetFlags() const { return flags_; }
    std::uint16_t GetPenMask() const { return penMask_; }
    std::int32_t GetPointCount() const { return pointCount_; }
    std::span<const DspPoint> Points() const;
    // Empty without colour records.
    std::span<const DspColorRecord> Colors() const;

  private:
    void SetName(const char* name);

    std::uint16_t flags_ = 0;
    std::uint16_t reserved_ = 0;
    std::uint16_t penMask_ = 0;
    std::uint16_t reserved2_ = 0;
    std::uint16_t reserved3_ = 0;
    std::array<char, kMaxNameLength + 2> name_{};
    std::int16_t pointCount_ = 0;
    std::int16_t extra_ = 0;
    AMem<DspPoint> points_;
    AMem<DspColorRecord> colors_;
};

}  // namespace hsdsp
