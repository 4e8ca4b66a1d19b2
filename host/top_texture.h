// A TOP texture as a plain value, and the downloads of it that a plug-in asks for: their
// pixels are fixed when asked for and handed out once the host (or a test) delivers them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "host/pixel_format.h"

namespace qv::host {

enum class TextureDim { Invalid, Tex2D, Tex2DArray, Tex3D, Cube };

struct TextureDesc {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t depth = 1;
    TextureDim dim = TextureDim::Tex2D;
    PixelFormat pixelFormat = PixelFormat::Invalid;
    float aspectX = 0.0f;
    float aspectY = 0.0f;
};

struct DownloadedPixels {
    TextureDesc desc;
    std::vector<std::byte> data;
};

struct TopTexture {
    uint32_t id = 1;
    int64_t totalCooks = 1;
    TextureDesc desc;
    // width x height x depth pixels in desc.pixelFormat, row 0 first.
    std::vector<std::byte> pixels;

    // A 2D texture of the given format from channel values, as many per pixel as the format
    // stores (e.g. two for RG32Float), rows first.
    static TopTexture fromValues(uint32_t width, uint32_t height, PixelFormat format,
                                 std::span<const float> values);
    size_t pixelCount() const;
    // The pixels converted to `format` (Invalid keeps the texture's own), rows flipped when
    // asked for.
    DownloadedPixels download(PixelFormat format, bool verticalFlip) const;
};

// A download as the host's queue sees it; each SDK generation has its own record for it.
class PendingDownload {
  public:
    virtual ~PendingDownload() = default;
    virtual void deliver() = 0;
    // References the plug-in holds.
    virtual int references() const = 0;
};

// Downloads asked for but not yet delivered. A node shares one queue among its TOP inputs.
class DownloadQueue {
  public:
    void add(std::shared_ptr<PendingDownload> download);
    // Hands out every pending download's pixels.
    void deliverAll();
    size_t pendingCount() const { return pending_.size(); }
    size_t requestCount() const { return requests_; }
    // References the plug-in still holds, over every download it was given.
    int heldReferences() const;

  private:
    std::vector<std::shared_ptr<PendingDownload>> pending_;
    std::vector<std::weak_ptr<PendingDownload>> issued_;
    size_t requests_ = 0;
};

}  // namespace qv::host
