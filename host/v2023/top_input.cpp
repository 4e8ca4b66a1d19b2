/*
 * Hands textures to a plug-in as described records with pixel downloads that arrive later.
 * downloadTextureInto converts the pixels at once, wraps them in a TopDownload, queues it and
 * gives the plug-in a counted reference. The bytes stay hidden until the queue delivers the
 * download. While the plug-in's count is above zero the download owns itself, so it can outlive
 * both the queue and the input.
 */
#include "host/v2023/top_input.h"

#include <array>
#include <new>
#include <utility>

namespace qv::host::v2023 {

namespace {

// Serves lookups in both directions. Each format appears once on either side, so a value
// translated there and back returns unchanged. Keep it that way when adding a pair, and raise the
// array size with it.
constexpr std::array<std::pair<PixelFormat, TD::OP_PixelFormat>, 17> kFormats{{
    {PixelFormat::BGRA8Fixed, TD::OP_PixelFormat::BGRA8Fixed},
    {PixelFormat::RGBA8Fixed, TD::OP_PixelFormat::RGBA8Fixed},
    {PixelFormat::RGBA16Fixed, TD::OP_PixelFormat::RGBA16Fixed},
    {PixelFormat::RGBA16Float, TD::OP_PixelFormat::RGBA16Float},
    {PixelFormat::RGBA32Float, TD::OP_PixelFormat::RGBA32Float},
    {PixelFormat::Mono8Fixed, TD::OP_PixelFormat::Mono8Fixed},
    {PixelFormat::Mono16Fixed, TD::OP_PixelFormat::Mono16Fixed},
    {PixelFormat::Mono16Float, TD::OP_PixelFormat::Mono16Float},
    {PixelFormat::Mono32Float, TD::OP_PixelFormat::Mono32Float},
    {PixelFormat::RG8Fixed, TD::OP_PixelFormat::RG8Fixed},
    {PixelFormat::RG16Fixed, TD::OP_PixelFormat::RG16Fixed},
    {PixelFormat::RG16Float, TD::OP_PixelFormat::RG16Float},
    {PixelFormat::RG32Float, TD::OP_PixelFormat::RG32Float},
    {PixelFormat::A8Fixed, TD::OP_PixelFormat::A8Fixed},
    {PixelFormat::A16Fixed, TD::OP_PixelFormat::A16Fixed},
    {PixelFormat::A16Float, TD::OP_PixelFormat::A16Float},
    {PixelFormat::A32Float, TD::OP_PixelFormat::A32Float},
}};

TD::OP_TexDim sdkDim(TextureDim dim) {
    switch (dim) {
        case TextureDim::Tex2D:
            return TD::OP_TexDim::e2D;
        case TextureDim::Tex2DArray:
            return TD::OP_TexDim::e2DArray;
        case TextureDim::Tex3D:
            return TD::OP_TexDim::e3D;
        case TextureDim::Cube:
            return TD::OP_TexDim::eCube;
        default:
            return TD::OP_TexDim::eInvalid;
    }
}

}  // namespace

TD::OP_PixelFormat sdkPixelFormat(PixelFormat format) {
    for (const auto& [host, sdk] : kFormats) {
        if (host == format)
            return sdk;
    }
    // A format without a pair becomes Invalid instead of an error.
    return TD::OP_PixelFormat::Invalid;
}

PixelFormat hostPixelFormat(TD::OP_PixelFormat format) {
    for (const auto& [host, sdk] : kFormats) {
        if (sdk == format)
            return host;
    }
    return PixelFormat::Invalid;
}

TD::OP_TextureDesc sdkTextureDesc(const TextureDesc& desc) {
    TD::OP_TextureDesc record;
    record.width = desc.width;
    record.height = desc.height;
    record.depth = desc.depth;
    record.texDim = sdkDim(desc.dim);
    record.pixelFormat = sdkPixelFormat(desc.pixelFormat);
    record.aspectX = desc.aspectX;
    record.aspectY = desc.aspectY;
    return record;
}

std::shared_ptr<TopDownload> TopDownload::create(DownloadedPixels pixels) {
    auto download = std::make_shared<TopDownload>(Key{});
    // The description is read before the bytes are moved out, and size is taken from data_ because
    // pixels.data no longer holds them by then.
    download->textureDesc = sdkTextureDesc(pixels.desc);
    download->data_ = std::move(pixels.data);
    download->size = download->data_.size();
    return download;
}

void TopDownload::acquire() {
    // The first reference makes the object own itself. It must already be held by a shared_ptr,
    // which create ensures; otherwise shared_from_this throws.
    if (references_++ == 0)
        self_ = shared_from_this();
}

void TopDownload::release() {
    // A release without a matching acquire is ignored, so the count never drops below zero.
    if (references_ <= 0)
        return;
    if (--references_ == 0) {
        // The last plug-in reference is gone; the host's own handles may still keep it.
        auto last = std::move(self_);
    }
}

void* TopDownload::getData() {
    // Null means either not delivered yet or no pixels at all; size is filled in from the start
    // and does not tell the two apart.
    if (!delivered_ || data_.empty())
        return nullptr;
    return data_.data();
}

TopInput::TopInput(TopTexture texture, std::shared_ptr<DownloadQueue> queue, const char* path)
    : TD::OP_TOPInput(),
      texture_(std::move(texture)),
      queue_(queue ? std::move(queue) : std::make_shared<DownloadQueue>()),
      path_(path ? path : "") {
    // Refers to path_'s own buffer, so path_ must not change after this.
    opPath = path_.c_str();
    opId = texture_.id;
    textureDesc = sdkTextureDesc(texture_.desc);
    totalCooks = texture_.totalCooks;
    customOP = nullptr;
}

TD::OP_SmartRef<TD::OP_TOPDownloadResult>* TopInput::downloadTextureInto(
    TD::OP_SmartRef<TD::OP_TOPDownloadResult>* result,
    const TD::OP_TOPInputDownloadOptions& options, void*) const {
    try {
        // The local shared_ptr keeps the download alive until the smart reference has taken its
        // own count.
        auto download = TopDownload::create(
            texture_.download(hostPixelFormat(options.pixelFormat), options.verticalFlip));
        queue_->add(download);
        // The smart reference takes the plug-in's reference.
        return new (result) TD::OP_SmartRef<TD::OP_TOPDownloadResult>(download.get());
    } catch (...) {
        // result is raw storage that the caller will treat as a built object, so a failure must
        // construct an empty reference there too.
        return new (result) TD::OP_SmartRef<TD::OP_TOPDownloadResult>();
    }
}

}  // namespace qv::host::v2023
