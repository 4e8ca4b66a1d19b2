#include "host/top_texture.h"

#include <algorithm>
#include <cstring>

#include "host/pixel_format.h"

namespace qv::host {

namespace {

// Textures above this many pixels are served as empty rather than allocated.
constexpr uint64_t kMaxPixels = uint64_t{1} << 26;

}  // namespace

TopTexture TopTexture::fromValues(uint32_t width, uint32_t height, TD::OP_PixelFormat format,
                                  std::span<const float> values) {
    TopTexture texture;
    texture.desc.width = width;
    texture.desc.height = height;
    texture.desc.depth = 1;
    texture.desc.texDim = TD::OP_TexDim::e2D;
    texture.desc.pixelFormat = format;
    const auto layout = pixelLayout(format);
    const size_t count = texture.pixelCount();
    if (!layout || count == 0)
        return texture;
    std::vector<float> rgba(count * 4, 0.0f);
    for (size_t i = 0; i < count; ++i) {
        rgba[i * 4 + 3] = 1.0f;
        for (int c = 0; c < layout->channels; ++c) {
            const size_t from = i * static_cast<size_t>(layout->channels) + static_cast<size_t>(c);
            const float value = from < values.size() ? values[from] : 0.0f;
            int component = c;
            if (format == TD::OP_PixelFormat::A8Fixed)
                component = 3;
            rgba[i * 4 + static_cast<size_t>(component)] = value;
        }
    }
    texture.pixels = encodePixels(format, rgba, count);
    return texture;
}

size_t TopTexture::pixelCount() const {
    const uint64_t count =
        uint64_t{desc.width} * uint64_t{desc.height} * uint64_t{std::max<uint32_t>(desc.depth, 1)};
    return count > kMaxPixels ? 0 : static_cast<size_t>(count);
}

std::shared_ptr<TopDownload> TopDownload::create(TD::OP_TextureDesc desc,
                                                 std::vector<std::byte> data) {
    auto download = std::make_shared<TopDownload>(Key{});
    download->textureDesc = desc;
    download->data_ = std::move(data);
    download->size = static_cast<int64_t>(download->data_.size());
    return download;
}

void TopDownload::acquire() {
    if (references_++ == 0)
        self_ = shared_from_this();
}

void TopDownload::release() {
    if (references_ <= 0)
        return;
    if (--references_ == 0) {
        // The last plug-in reference is gone; the host's own handles may still keep it.
        auto last = std::move(self_);
    }
}

void* TopDownload::getData() {
    if (!delivered_ || data_.empty())
        return nullptr;
    return data_.data();
}

void DownloadQueue::add(std::shared_ptr<TopDownload> download) {
    ++requests_;
    issued_.push_back(download);
    pending_.push_back(std::move(download));
}

void DownloadQueue::deliverAll() {
    for (auto& download : pending_)
        download->deliver();
    pending_.clear();
    std::erase_if(issued_, [](const auto& weak) { return weak.expired(); });
}

int DownloadQueue::heldReferences() const {
    int total = 0;
    for (const auto& weak : issued_) {
        if (auto download = weak.lock())
            total += download->references();
    }
    return total;
}

TopInput::TopInput(TopTexture texture, std::shared_ptr<DownloadQueue> queue, const char* path)
    : texture_(std::move(texture)),
      queue_(queue ? std::move(queue) : std::make_shared<DownloadQueue>()),
      path_(path ? path : "") {
    opPath = path_.c_str();
    opId = texture_.id;
    textureDesc = texture_.desc;
    totalCooks = texture_.totalCooks;
}

TD::OP_SmartRef<TD::OP_TOPDownloadResult> TopInput::downloadTexture(
    const TD::OP_TOPInputDownloadOptions& options, void*) const {
    try {
        TD::OP_TextureDesc desc = texture_.desc;
        const size_t count = texture_.pixelCount();
        std::vector<std::byte> data;
        const auto source = pixelLayout(texture_.desc.pixelFormat);
        const bool convert = options.pixelFormat != TD::OP_PixelFormat::Invalid &&
                             options.pixelFormat != texture_.desc.pixelFormat &&
                             pixelLayout(options.pixelFormat) && source;
        if (convert) {
            const auto rgba = decodePixels(texture_.desc.pixelFormat, texture_.pixels, count);
            data = encodePixels(options.pixelFormat, rgba, count);
            desc.pixelFormat = options.pixelFormat;
        } else {
            data = texture_.pixels;
            if (source)
                data.resize(count * source->bytesPerPixel());
        }
        if (options.verticalFlip && source && desc.height > 1) {
            const size_t row =
                data.size() / (size_t{desc.height} * std::max<uint32_t>(desc.depth, 1));
            for (size_t layer = 0; layer < std::max<uint32_t>(desc.depth, 1); ++layer) {
                std::byte* base = data.data() + layer * row * desc.height;
                for (uint32_t y = 0; y < desc.height / 2; ++y) {
                    std::swap_ranges(base + y * row, base + (y + 1) * row,
                                     base + (desc.height - 1 - y) * row);
                }
            }
        }
        auto download = TopDownload::create(desc, std::move(data));
        download->acquire();  // the reference handed to the plug-in
        if (options.downloadType == TD::OP_TOPInputDownloadType::Instant)
            download->deliver();
        else
            queue_->add(download);
        return TD::OP_SmartRef<TD::OP_TOPDownloadResult>(download.get());
    } catch (...) {
        return {};
    }
}

}  // namespace qv::host
