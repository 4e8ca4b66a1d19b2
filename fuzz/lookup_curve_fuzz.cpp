// Lookup curves read from a CHOP: any channel and sample counts, missing arrays, any values.
// Oracles: a CHOP without data gives no curve; otherwise one point per sample of the first
// channel, each that sample clamped to the bounds and NaN at the lower bound.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "CPlusPlus_Common.h"
#include "fuzz/fuzz_bytes.h"
#include "laser_output/operator/lookup_curve_chop.h"

using namespace qv::laser;
using qv::fuzz::check;
using qv::fuzz::FuzzBytes;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzBytes in(data, size);
    const uint8_t shape = in.u8();
    const float lower = shape & 1 ? in.f32() : 0.0f;
    const float upper = shape & 2 ? in.f32() : 1.0f;
    // Bounds as the operator passes them: ordered and finite.
    if (!(std::isfinite(lower) && std::isfinite(upper) && lower <= upper)) {
        return 0;
    }
    const int32_t channels = shape & 4 ? static_cast<int32_t>(in.u8() % 8) - 2 : 1 + in.u8() % 3;
    const int32_t samples = shape & 8 ? static_cast<int32_t>(in.u16() % 4096) - 2 : in.u8();
    std::vector<std::vector<float>> values(static_cast<std::size_t>(std::max(channels, 0)));
    std::vector<const float*> pointers;
    for (auto& channel : values) {
        channel.resize(static_cast<std::size_t>(std::max(samples, 0)));
        for (float& v : channel) {
            v = in.flag() ? in.f32() : static_cast<float>(in.u8()) / 200.0f - 0.1f;
        }
        pointers.push_back(in.u8() == 0 ? nullptr : channel.data());
    }
    TD::OP_CHOPInput chop{};
    chop.numChannels = channels;
    chop.numSamples = samples;
    chop.channelData = shape & 16 || pointers.empty() ? nullptr : pointers.data();

    const LookupCurve curve = readLookupCurve(shape & 32 ? nullptr : &chop, {}, lower, upper);
    const bool hasData = !(shape & 32) && channels > 0 && samples > 0 && chop.channelData &&
                         chop.channelData[0] != nullptr;
    if (!hasData) {
        check(curve.empty(), "no data, no curve");
        return 0;
    }
    check(curve.size() == static_cast<std::size_t>(samples), "one point per sample");
    for (std::size_t i = 0; i < curve.size(); ++i) {
        const float v = values[0][i];
        const float expected = std::isnan(v) ? lower : std::fmin(std::fmax(v, lower), upper);
        check(curve[i] == expected, "each sample clamped to the bounds, NaN at the lower");
    }
    const LookupCurve again = readLookupCurve(&chop, curve, lower, upper);
    check(again.shares(curve), "an unchanged CHOP hands back the block read before");
    return 0;
}
