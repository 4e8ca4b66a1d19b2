/*
 * Builds textures from channel values, produces the pixel copies that downloads hand out, and
 * queues those downloads until delivery. Conversion goes through RGBA floats, four per pixel,
 * between decodePixels and encodePixels. pixelCount is the shared gate: it reports 0 for textures
 * that are too large, and both building and downloading size their data by it.
 */
#include "host/top_texture.h"

#include <algorithm>

namespace qv::host {

namespace {

// Textures above this many pixels are served as empty rather than allocated.
constexpr uint64_t kMaxPixels = uint64_t{1} << 26;

}  // namespace

TopTexture TopTexture::fromValues(uint32_t width, uint32_t height, PixelFormat format,
                                  std::span<const float> values) {
    TopTexture texture;
    texture.desc.width = width;
    texture.desc.height = height;
    texture.desc.depth = 1;
    texture.desc.dim = TextureDim::Tex2D;
    texture.desc.pixelFormat = format;
    const auto layout = pixelLayout(format);
    const size_t count = texture.pixelCount();
    // An unknown format or a count of 0 returns a texture that has its description but no pixels.
    if (!layout || count == 0)
        return texture;
    // These formats store a single channel, which has to land in component 3 of the RGBA buffer
    // rather than in red.
    const bool alphaOnly = format == PixelFormat::A8Fixed || format == PixelFormat::A16Fixed ||
                           format == PixelFormat::A16Float || format == PixelFormat::A32Float;
    std::vector<float> rgba(count * 4, 0.0f);
    for (size_t i = 0; i < count; ++i) {
        // Alpha starts opaque and is overwritten below when the format stores it.
        rgba[i * 4 + 3] = 1.0f;
        for (int c = 0; c < layout->channels; ++c) {
            // With two channels, pixel 1 reads values 2 and 3; values missing at the end count as
            // 0.
            const size_t from = i * static_cast<size_t>(layout->channels) + static_cast<size_t>(c);
            const float value = from < values.size() ? values[from] : 0.0f;
            const int component = alphaOnly ? 3 : c;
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

DownloadedPixels TopTexture::download(PixelFormat format, bool verticalFlip) const {
    DownloadedPixels result{desc, {}};
    const size_t count = pixelCount();
    const auto source = pixelLayout(desc.pixelFormat);
    // Without a known layout on both sides the bytes stay as they are, and the result keeps the
    // source format in its description.
    const bool convert = format != PixelFormat::Invalid && format != desc.pixelFormat &&
                         pixelLayout(format) && source;
    auto& data = result.data;
    if (convert) {
        data = encodePixels(format, decodePixels(desc.pixelFormat, pixels, count), count);
        result.desc.pixelFormat = format;
    } else {
        data = pixels;
        if (source)
            data.resize(count * source->bytesPerPixel());
    }
    const uint32_t height = result.desc.height;
    const size_t layers = std::max<uint32_t>(result.desc.depth, 1);
    if (verticalFlip && source && height > 1) {
        // Bytes per row, taken from the data itself, so it holds for converted and unconverted
        // pixels alike.
        const size_t row = data.size() / (size_t{height} * layers);
        // Layers are flipped one by one, which keeps their order.
        for (size_t layer = 0; layer < layers; ++layer) {
            std::byte* base = data.data() + layer * row * height;
            // Stopping at half the height swaps each pair once; of five rows, 0 and 4 then 1 and 3
            // trade places and row 2 stays.
            for (uint32_t y = 0; y < height / 2; ++y)
                std::swap_ranges(base + y * row, base + (y + 1) * row,
                                 base + (height - 1 - y) * row);
        }
    }
    return result;
}

void DownloadQueue::add(std::shared_ptr<PendingDownload> download) {
    ++requests_;
    // Stored as a weak pointer, so the list does not keep a download alive. It must be filled
    // before the next line moves the pointer away.
    issued_.push_back(download);
    pending_.push_back(std::move(download));
}

void DownloadQueue::deliverAll() {
    for (auto& download : pending_)
        download->deliver();
    // Clearing comes before the erase below: until the queue lets go of its own pointers, none of
    // these downloads can have expired.
    pending_.clear();
    std::erase_if(issued_, [](const auto& weak) { return weak.expired(); });
}

// Sums over delivered and pending downloads that still exist; destroyed ones fail to lock and add
// nothing.
int DownloadQueue::heldReferences() const {
    int total = 0;
    for (const auto& weak : issued_) {
        if (auto download = weak.lock())
            total += download->references();
    }
    return total;
}

}  // namespace qv::host
