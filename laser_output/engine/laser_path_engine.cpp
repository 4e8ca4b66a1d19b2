#include "laser_path_engine.h"

#include <exception>

#include "sample_count.h"

LaserPathEngine::LaserPathEngine() = default;

void LaserPathEngine::setParameters(const LaserParameters& p) {
    params = p;
    if (!params.colorConversion)
        return;

    const auto& w = params.wavelengths;
    const auto& pw = params.powers;
    const ColorSpacePrimaries& target = params.targetColorSpace;
    try {
        if (calibration.setup({w[0], w[1], w[2]}, w[3], w[4], {pw[0], pw[1], pw[2]}, pw[3], pw[4],
                              target.primaryValues(), target.whiteX, target.whiteY)) {
            setupError.clear();
        }
    } catch (const std::exception& e) {
        setupError = e.what();
    } catch (...) {
        setupError = "Color calibration failed.";
    }
}

LaserColor LaserPathEngine::blankedColor(const LaserColor& c) const {
    if (params.debugBlanking)
        return {0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    return c.blacked();
}

LaserColor LaserPathEngine::litColor(const LaserColor& c) const {
    if (params.debugBlanking)
        return {0.0f, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f};
    return c;
}

int32_t LaserPathEngine::msToSamples(double ms) const {
    return msToSampleCount(ms, params.outputRate);
}
