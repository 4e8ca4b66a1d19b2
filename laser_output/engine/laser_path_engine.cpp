#include "laser_output/engine/laser_path_engine.h"

#include <exception>

#include "laser_output/engine/geometry_reader.h"
#include "laser_output/engine/sample_count.h"

namespace qv::laser {

LaserPathEngine::LaserPathEngine() = default;

void LaserPathEngine::setParameters(const LaserParameters& p) {
    params = p;
    writer.setSettings(p);
    if (!params.colorConversion)
        return;

    const auto& w = params.wavelengths;
    const auto& pw = params.powers;
    const ColorSpacePrimaries& target = params.targetColorSpace;
    try {
        if (calibration.setup({.rgbWavelengths = {w[0], w[1], w[2]},
                               .yellowWavelength = w[3],
                               .cyanWavelength = w[4],
                               .rgbPowers = {pw[0], pw[1], pw[2]},
                               .yellowPower = pw[3],
                               .cyanPower = pw[4],
                               .targetPrimaries = target.primaryValues(),
                               .whiteX = target.whiteX,
                               .whiteY = target.whiteY})) {
            setupError.clear();
        }
    } catch (const std::exception& e) {
        setupError = e.what();
    } catch (...) {
        setupError = "Color calibration failed.";
    }
}

bool LaserPathEngine::writeChannels(const ChannelMap& channels, int32_t numSamples,
                                    GeometrySource* source) {
    return writer.write(channels, numSamples, builder, [this, source] { makeFrame(source); });
}

void LaserPathEngine::makeFrame(GeometrySource* source) {
    // The frame is made with this cook's settings to its end, however later cooks set them.
    builder.setSettings(params, &calibration);
    builder.clear();
    // Into the storage of the lines of the frame before, which has ended.
    std::vector<LaserPolyline>& lines = builder.frameLines();
    // Geometry of the version the lines were read from gives the same lines again.
    const LaserGeometry* const geometry = source ? &source->geometry() : nullptr;
    const bool sameLines = geometry && geometry->version != 0 &&
                           geometry->version == linesVersion &&
                           params.interpolateColors == linesInterpolated;
    if (!sameLines) {
        if (geometry)
            GeometryReader::read(*geometry, params.interpolateColors, lines);
        else
            lines.clear();
        linesVersion = geometry ? geometry->version : 0;
        linesInterpolated = params.interpolateColors;
    }
    // A download that arrived is read as a frame starts, and warps that frame to its end.
    const bool warped = params.gridWarpEnabled && params.gridWarpTexture;
    if (warped)
        gridWarp.consumeDownload();
    const GridWarpMap* const warp = warped && gridWarp.isValid() ? &gridWarp : nullptr;
    if (wholeFrames)
        builder.makeWhole(lines, warp);
    else
        builder.startStreamed(warp, sameLines);
}

}  // namespace qv::laser
