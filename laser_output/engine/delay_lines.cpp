/*
 * Shifts the colour, DGC and brush rows of the output against the positions by sending each row
 * through a delay line of its own. setDelays turns the signed delays into line lengths, and write
 * then steps the eight lines by the same number of samples, whether the source holds rows or one
 * repeated sample.
 */
#include "laser_output/engine/delay_lines.h"

#include <algorithm>
#include <span>

namespace qv::laser {

namespace {

int32_t positivePart(int32_t v) {
    return std::max(v, 0);
}
int32_t negativePart(int32_t v) {
    return std::max(-v, 0);
}

}  // namespace

// A line cannot give out a value early, so a negative colour or DGC delay holds the positions back
// instead. With colour -3, DGC 2 and brush 0 the positions wait 3 samples, the colours 0 and the
// DGC 5: colour leads the positions by 3 and DGC trails them by 2.
void DelayLines::setDelays(int32_t colorDelay, int32_t dgcDelay, int32_t brushDelay) {
    positionLength =
        long{negativePart(colorDelay)} + negativePart(dgcDelay) + positivePart(brushDelay);
    colorLength =
        long{positivePart(colorDelay)} + negativePart(dgcDelay) + positivePart(brushDelay);
    dgcLength = long{negativePart(colorDelay)} + positivePart(dgcDelay) + positivePart(brushDelay);
    brushLength = long{negativePart(brushDelay)} + negativePart(dgcDelay);
}

bool DelayLines::delaying() const {
    return positionLength > 0 || colorLength > 0 || dgcLength > 0 || brushLength > 0;
}

void DelayLines::write(const StretchSource& source, int32_t count, const OutputChannels& out,
                       int32_t at) {
    const auto n = static_cast<std::size_t>(count);
    made.resize(n);
    unshown.resize(n);
    // The scratch row holds just n values, so `at` applies to a real output row but not to it.
    const auto step = [&](DelayLine<float>& line, long length, const float* from, float* to) {
        line.delay(length, std::span<const float>(from, n),
                   std::span<float>(to ? to + at : unshown.data(), n));
    };
    if (const FrameChannels* played = source.channels) {
        const std::size_t first = source.first;
        step(xLine, positionLength, played->x() + first, out.x);
        step(yLine, positionLength, played->y() + first, out.y);
        step(rLine, colorLength, played->r() + first, out.r);
        step(gLine, colorLength, played->g() + first, out.g);
        step(bLine, colorLength, played->b() + first, out.b);
        step(yellowLine, colorLength, played->yellow() + first, out.yellow);
        step(brushLine, brushLength, played->brush() + first, out.brush);
        const int32_t* const level = played->dgcLevel() + first;
        for (std::size_t i = 0; i < n; ++i)
            made[i] = dgcChannelValue(level[i]);
        step(dgcLine, dgcLength, made.data(), out.dgc);
    } else {
        // Without channels the source must point to a sample here. `made` can be refilled for the
        // next row because step has already copied it into the line.
        const LaserSample& s = *source.copies;
        const auto copies = [&](DelayLine<float>& line, long length, float value, float* to) {
            std::fill(made.begin(), made.end(), value);
            step(line, length, made.data(), to);
        };
        copies(xLine, positionLength, s.x, out.x);
        copies(yLine, positionLength, s.y, out.y);
        copies(rLine, colorLength, s.color.r, out.r);
        copies(gLine, colorLength, s.color.g, out.g);
        copies(bLine, colorLength, s.color.b, out.b);
        copies(yellowLine, colorLength, s.color.yellow, out.yellow);
        copies(brushLine, brushLength, s.color.brush, out.brush);
        copies(dgcLine, dgcLength, dgcChannelValue(s.dgcLevel), out.dgc);
    }
}

}  // namespace qv::laser
