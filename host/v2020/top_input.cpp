/*
 * Presents a texture to a plug-in as a plain record of path, id, size and cook count, filled in
 * once by the constructor. Pixels are fetched separately: pixelsIn maps the SDK's format to the
 * host's, downloads in that format and keeps the bytes in the object. A format without a match, a
 * failed download and an empty one all give null.
 */
#include "host/v2020/top_input.h"

namespace qv::host::v2020 {

namespace {

// The SDK's R formats are the host's Mono formats; the other names agree on both sides.
PixelFormat hostPixelFormat(OP_CPUMemPixelType type) {
    switch (type) {
        case OP_CPUMemPixelType::BGRA8Fixed:
            return PixelFormat::BGRA8Fixed;
        case OP_CPUMemPixelType::RGBA8Fixed:
            return PixelFormat::RGBA8Fixed;
        case OP_CPUMemPixelType::RGBA32Float:
            return PixelFormat::RGBA32Float;
        case OP_CPUMemPixelType::R8Fixed:
            return PixelFormat::Mono8Fixed;
        case OP_CPUMemPixelType::RG8Fixed:
            return PixelFormat::RG8Fixed;
        case OP_CPUMemPixelType::R32Float:
            return PixelFormat::Mono32Float;
        case OP_CPUMemPixelType::RG32Float:
            return PixelFormat::RG32Float;
        case OP_CPUMemPixelType::R16Fixed:
            return PixelFormat::Mono16Fixed;
        case OP_CPUMemPixelType::RG16Fixed:
            return PixelFormat::RG16Fixed;
        case OP_CPUMemPixelType::RGBA16Fixed:
            return PixelFormat::RGBA16Fixed;
        case OP_CPUMemPixelType::R16Float:
            return PixelFormat::Mono16Float;
        case OP_CPUMemPixelType::RG16Float:
            return PixelFormat::RG16Float;
        case OP_CPUMemPixelType::RGBA16Float:
            return PixelFormat::RGBA16Float;
    }
    // Reached by a value that matches no case, such as an integer cast to the enum. pixelsIn turns
    // it into null without a download.
    return PixelFormat::Invalid;
}

}  // namespace

TopInput::TopInput(TopTexture texture, std::shared_ptr<DownloadQueue>, const char* path)
    : ::OP_TOPInput(), texture_(std::move(texture)), path_(path ? path : "") {
    // Points into path_, so the text lives as long as this object. A copy would point into the
    // original's string, which is why copying is deleted.
    opPath = path_.c_str();
    opId = texture_.id;
    width = static_cast<int32_t>(texture_.desc.width);
    height = static_cast<int32_t>(texture_.desc.height);
    depth = texture_.desc.depth;
    totalCooks = texture_.totalCooks;
}

void* TopInput::pixelsIn(OP_CPUMemPixelType type, bool verticalFlip) const {
    const PixelFormat format = hostPixelFormat(type);
    if (format == PixelFormat::Invalid)
        return nullptr;
    try {
        // Replaces the bytes of the previous call, so a pointer returned earlier must not be used
        // after this.
        pixels_ = texture_.download(format, verticalFlip).data;
    } catch (...) {
        // Drops the earlier pixels too, so a failed download can't return a picture from a
        // previous call.
        pixels_.clear();
    }
    return pixels_.empty() ? nullptr : pixels_.data();
}

}  // namespace qv::host::v2020
