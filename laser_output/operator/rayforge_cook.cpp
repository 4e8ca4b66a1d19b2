/*
 * Performs one cook: it reads the parameters, passes them and the grid warp to the engine, and has
 * the engine write the SOP as samples into the host's buffers. Settings and warp must reach the
 * engine before writeChannels, since the samples are built from them. A check that fails ends the
 * cook through fail, with silence and a text. The text is cleared by an inactive cook or a
 * successful write.
 */
#include <algorithm>
#include <map>
#include <string>

#include "laser_output/color/color_space_chop.h"
#include "laser_output/operator/chop_channels.h"
#include "laser_output/operator/laser_settings.h"
#include "laser_output/operator/rayforge.h"
#include "laser_output/operator/sop_geometry_source.h"

namespace qv::laser {
namespace {

constexpr const char* kGridWarpFormatError =
    "Grid warp texture format not supported. Please use 16 or 32 bit float with at least 2 "
    "channels.";
constexpr const char* kNoSopError = "Requires a SOP source.";
constexpr const char* kNonPolygonError = "Input geometry contains non-polygon primitives.";
constexpr const char* kMissingChannelError = "Output is missing one of the channels x, y, r, g, b.";

// The comparison stops at the first mismatch, so a name shorter than three characters is not read
// past its terminator: "pad0" matches, "pa" does not.
bool isPadChannel(const char* name) {
    return name[0] == 'p' && name[1] == 'a' && name[2] == 'd';
}

// A SOP without primitives passes, as there is nothing in it to refuse.
bool hasOnlyPolygons(const TD::OP_SOPInput& sop) {
    const std::int32_t count = sop.getNumPrimitives();
    for (std::int32_t i = 0; i < count; ++i) {
        if (sop.getPrimitive(i).type != TD::PrimitiveType::Polygon) {
            return false;
        }
    }
    return true;
}

// Pad channels are zeroed here; the stream writer leaves every unknown name alone.
LaserPathEngine::ChannelMap bindOutputBuffers(TD::CHOP_Output& output) {
    LaserPathEngine::ChannelMap buffers;
    if (output.names == nullptr || output.channels == nullptr) {
        return buffers;
    }
    for (std::int32_t c = 0; c < output.numChannels; ++c) {
        const char* name = output.names[c];
        float* buffer = output.channels[c];
        if (name == nullptr) {
            continue;
        }
        if (buffer == nullptr) {
            // An empty slice may come without buffers; the writer writes nothing into it but
            // still needs every required name bound.
            static float nothing = 0.0f;
            // With samples to write, a channel without a buffer stays unbound, so that a required
            // one ends in kMissingChannelError.
            if (output.numSamples > 0) {
                continue;
            }
            buffer = &nothing;
        }
        if (isPadChannel(name)) {
            std::fill(buffer, buffer + std::max(output.numSamples, 0), 0.0f);
        }
        buffers[name] = buffer;
    }
    return buffers;
}

}  // namespace

void Rayforge::cook(TD::CHOP_Output& output, const TD::OP_Inputs& inputs) {
    if (inputs.getParInt("Active") == 0) {
        errorText_.clear();
        writeSilence(output);
        return;
    }

    // The engine's current parameters go in as well, so that an unchanged lookup curve can keep
    // the block the engine already holds.
    LaserParameters params =
        readLaserParameters(inputs, defaultCornerHoldCurve_, engine_.parameters());

    // Parsed before setParameters, so a malformed colour space leaves the engine with its previous
    // settings.
    if (const TD::OP_CHOPInput* space = inputs.getParCHOP("Colorspacechop")) {
        const qv::Result<ColorSpacePrimaries> parsed = parseColorSpaceChop(chopChannels(*space));
        if (!parsed) {
            fail(output, "Color Space CHOP Error: ", parsed.error().text.c_str());
            return;
        }
        params.targetColorSpace = *parsed;
    }

    engine_.setParameters(params);

    const TD::OP_TOPInput* warp = inputs.getParTOP("Gridwarp");
    if (params.gridWarpEnabled && warp != nullptr) {
        // Checked only while the warp is enabled; a texture that is connected but unused cannot
        // stop the output.
        if (!GridWarpDownload::isAcceptedFormat(warp)) {
            fail(output, kGridWarpFormatError);
            return;
        }
        engine_.offerGridWarp(gridWarpDownload_.load(*warp));
    }

    if (params.colorConversion && engine_.hasError()) {
        const std::string setupError = engine_.errorText();
        fail(output, setupError.c_str());
        return;
    }

    LaserPathEngine::ChannelMap outputBuffers = bindOutputBuffers(output);

    const TD::OP_SOPInput* sop = inputs.getParSOP("Sop");
    if (sop == nullptr) {
        fail(output, kNoSopError);
        return;
    }
    if (!hasOnlyPolygons(*sop)) {
        fail(output, kNonPolygonError);
        return;
    }

    const std::int32_t samples = std::max(output.numSamples, 0);
    // The source lives for this cook, while sopGeometry_ carries the lists and their version over
    // to the next, which is how an unchanged SOP is recognised.
    SopGeometrySource source(*sop, sopGeometry_);
    if (!engine_.writeChannels(outputBuffers, samples, &source)) {
        // Silence rather than whatever the host's buffers held before.
        fail(output, kMissingChannelError);
        return;
    }
    errorText_.clear();
}

}  // namespace qv::laser
