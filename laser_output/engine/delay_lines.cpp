#include "laser_output/engine/delay_lines.h"

#include <algorithm>

namespace qv::laser {

namespace {

// Samples taken through the lines at a time: enough to step them in bulk, few enough to stay
// in the cache.
constexpr int32_t kDelayBlock = 512;

int32_t positivePart(int32_t v) {
    return std::max(v, 0);
}
int32_t negativePart(int32_t v) {
    return std::max(-v, 0);
}

}  // namespace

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
    for (int32_t start = 0; start < count; start += kDelayBlock) {
        const std::size_t size = static_cast<std::size_t>(std::min(kDelayBlock, count - start));
        positionBlock.resize(size);
        colorBlock.resize(size);
        brushBlock.resize(size);
        dgcBlock.resize(size);
        if (const FrameChannels* played = source.channels) {
            const std::size_t first = source.first + static_cast<std::size_t>(start);
            const float* const sx = played->x() + first;
            const float* const sy = played->y() + first;
            const float* const sr = played->r() + first;
            const float* const sg = played->g() + first;
            const float* const sb = played->b() + first;
            const float* const syellow = played->yellow() + first;
            const float* const sbrush = played->brush() + first;
            const int32_t* const slevel = played->dgcLevel() + first;
            for (std::size_t i = 0; i < size; ++i) {
                positionBlock[i] = {sx[i], sy[i]};
                // Cyan has no channel.
                colorBlock[i] = {sr[i], sg[i], sb[i], syellow[i], 0.0f, sbrush[i]};
                brushBlock[i] = sbrush[i];
                dgcBlock[i] = dgcChannelValue(slevel[i]);
            }
        } else {
            const LaserSample& s = *source.copies;
            const LaserColor& c = s.color;
            std::fill(positionBlock.begin(), positionBlock.end(), std::pair{s.x, s.y});
            std::fill(colorBlock.begin(), colorBlock.end(),
                      LaserColor{c.r, c.g, c.b, c.yellow, 0.0f, c.brush});
            std::fill(brushBlock.begin(), brushBlock.end(), c.brush);
            std::fill(dgcBlock.begin(), dgcBlock.end(), dgcChannelValue(s.dgcLevel));
        }
        positionLine.delayBlock(positionLength, positionBlock);
        colorLine.delayBlock(colorLength, colorBlock);
        brushLine.delayBlock(brushLength, brushBlock);
        dgcLine.delayBlock(dgcLength, dgcBlock);
        const int32_t o = at + start;
        for (std::size_t i = 0; i < size; ++i) {
            out.x[o + static_cast<int32_t>(i)] = positionBlock[i].first;
            out.y[o + static_cast<int32_t>(i)] = positionBlock[i].second;
            out.r[o + static_cast<int32_t>(i)] = colorBlock[i].r;
            out.g[o + static_cast<int32_t>(i)] = colorBlock[i].g;
            out.b[o + static_cast<int32_t>(i)] = colorBlock[i].b;
        }
        if (out.yellow) {
            for (std::size_t i = 0; i < size; ++i)
                out.yellow[o + static_cast<int32_t>(i)] = colorBlock[i].yellow;
        }
        if (out.dgc)
            std::copy(dgcBlock.begin(), dgcBlock.end(), out.dgc + o);
        if (out.brush)
            std::copy(brushBlock.begin(), brushBlock.end(), out.brush + o);
    }
}

}  // namespace qv::laser
