/*
 * Keeps two download handles so that a texture requested in one call is read in a later one. Each
 * load first promotes the pending handle, then makes a new request only if the TOP's id differs or
 * its cook count has risen.
 */
#include "laser_output/operator/grid_warp_download.h"

namespace qv::laser {

bool GridWarpDownload::isAcceptedFormat(const TD::OP_TOPInput* top) {
    if (top == nullptr)
        return false;
    switch (top->textureDesc.pixelFormat) {
        case TD::OP_PixelFormat::RGBA16Float:
        case TD::OP_PixelFormat::RG32Float:
        case TD::OP_PixelFormat::RG16Float:
        case TD::OP_PixelFormat::RGBA32Float:
            return true;
        default:
            return false;
    }
}

WarpGrid GridWarpDownload::load(const TD::OP_TOPInput& top) {
    // Must come before the request below, or the grid would be read from the download just asked
    // for. Without a new cook both handles end up on the same result, so the grid stays available.
    current = pending;
    if (static_cast<int32_t>(top.opId) != cachedTopId || cachedCookCount < top.totalCooks) {
        cachedTopId = static_cast<int32_t>(top.opId);
        cachedCookCount = top.totalCooks;
        TD::OP_TOPInputDownloadOptions options;
        options.pixelFormat = TD::OP_PixelFormat::RG32Float;
        pending = top.downloadTexture(options, nullptr);
    }
    if (!current)
        return {};
    // Described from the downloaded result, not from `top`, whose size may have changed since the
    // request.
    const TD::OP_TextureDesc& desc = current->textureDesc;
    return {static_cast<const float*>(current->getData()),
            current->size,
            desc.width,
            desc.height,
            desc.depth,
            desc.pixelFormat == TD::OP_PixelFormat::RG32Float};
}

}  // namespace qv::laser
