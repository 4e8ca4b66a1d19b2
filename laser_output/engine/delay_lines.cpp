#include "delay_lines.h"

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

void DelayLines::write(const FrameChannels& played, std::size_t first, int32_t count,
                       const OutputChannels& out, int32_t at) {
    const float* const sx = played.x() + first;
    const float* const sy = played.y() + first;
    const float* const sr = played.r() + first;
    const float* const sg = played.g() + first;
    const float* const sb = played.b() + first;
    const float* const syellow = played.yellow() + first;
    const float* const sbrush = played.brush() + first;
    const int32_t* const slevel = played.dgcLevel() + first;
    for (int32_t start = 0; start < count; start += kDelayBlock) {
        const std::size_t size = static_cast<std::size_t>(std::min(kDelayBlock, count - start));
        positionBlock.resize(size);
        colorBlock.resize(size);
        brushBlock.resize(size);
        dgcBlock.resize(size);
        for (std::size_t i = 0; i < size; ++i) {
            const std::size_t q = static_cast<std::size_t>(start) + i;
            positionBlock[i] = {sx[q], sy[q]};
            // Cyan has no channel.
            colorBlock[i] = {sr[q], sg[q], sb[q], syellow[q], 0.0f, sbrush[q]};
            brushBlock[i] = sbrush[q];
            dgcBlock[i] = dgcChannelValue(slevel[q]);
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
