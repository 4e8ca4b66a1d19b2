// The visualiser programs Glowscope sends to, one row each: adding a program is adding a row
// (and its datagram layout).
#pragma once

#include <algorithm>
#include <cstddef>

#include "visualiser/senders/datagram_layout.h"
#include "visualiser/senders/point_packing.h"
#include "visualiser/senders/sample_frame.h"
#include "visualiser/senders/target_id.h"

namespace qv {

struct VisualiserTarget {
    TargetId id;         // frames go to the enabled targets in ascending id order
    const char* toggle;  // the operator's toggle parameter that enables the target
    const char* label;   // and its label
    bool onByDefault;
    const DatagramLayout* layout;
    std::size_t dwell;  // blanked points added at the first and at the last point of a frame
};

// In the order of the operator's toggle parameters, which is also the order it applies them.
inline constexpr VisualiserTarget kVisualiserTargets[] = {
    {0, "Sendqvglimpse", "Send to QV-Glimpse", true, &kQVGlimpseLayout, 20},
    {3, "Sendcapture", "Send to Capture", false, &kCaptureLayout, 0},
    {2, "Senddepence", "Send to Depence", false, &kDepenceLayout, 0},
    {1, "Sendlightconverse", "Send to LightConverse", false, &kLightConverseLayout, 0},
    {5, "Sendwysiwyg", "Send to wysiwyg", false, &kWYSIWYGLayout, 0},
};

// Whether two layouts are the same program's: each program's header text is its own.
constexpr bool sameProgram(const DatagramLayout& a, const DatagramLayout& b) {
    return a.headerText == b.headerText;
}

// The target whose datagrams have this layout; no such target does not compile.
consteval const VisualiserTarget& targetOf(const DatagramLayout& layout) {
    for (const VisualiserTarget& target : kVisualiserTargets) {
        if (sameProgram(*target.layout, layout))
            return target;
    }
    throw "no visualiser target has this layout";
}

namespace visualiser_targets_checks {

// A point takes the bytes its packing makes; every point of every datagram fits in front of the
// datagram's end; and a colour delay longer
// than the colour-delay cap could not change a datagram, since no target sends more points.
constexpr bool holdsItsPoints(const VisualiserTarget& t) {
    const DatagramLayout& l = *t.layout;
    return l.bytesPerPoint == packedPointBytes(l.packing) &&
           l.firstPointOffset + l.pointsPerDatagram * l.bytesPerPoint <= l.size &&
           kMaxPacketsPerFrame * l.pointsPerDatagram <= kMaxColorDelaySamples;
}
static_assert(std::ranges::all_of(kVisualiserTargets, holdsItsPoints));

constexpr bool idsAndProgramsAreUnique() {
    for (const VisualiserTarget& a : kVisualiserTargets) {
        for (const VisualiserTarget& b : kVisualiserTargets) {
            if (&a != &b && (a.id == b.id || sameProgram(*a.layout, *b.layout)))
                return false;
        }
    }
    return true;
}
static_assert(idsAndProgramsAreUnique());

}  // namespace visualiser_targets_checks

}  // namespace qv
