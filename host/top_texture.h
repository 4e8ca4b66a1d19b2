// A TOP texture as a plain value, and its view through the host's TOP input interface with
// downloads whose data arrives later, when the host (or a test) delivers it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "CPlusPlus_Common.h"

namespace qv::host {

struct TopTexture {
    uint32_t id = 1;
    int64_t totalCooks = 1;
    TD::OP_TextureDesc desc;
    // width x height x depth pixels in desc.pixelFormat, row 0 first.
    std::vector<std::byte> pixels;

    // A 2D texture of the given format from channel values, as many per pixel as the format
    // stores (e.g. two for RG32Float), rows first.
    static TopTexture fromValues(uint32_t width, uint32_t height, TD::OP_PixelFormat format,
                                 std::span<const float> values);
    size_t pixelCount() const;
};

// One download: its pixels are fixed when it is asked for and handed out once delivered.
// Reference-counted as the SDK's smart reference expects; it frees itself at zero.
class TopDownload final : public TD::OP_TOPDownloadResult,
                          public std::enable_shared_from_this<TopDownload> {
    struct Key {};

  public:
    explicit TopDownload(Key) {}
    static std::shared_ptr<TopDownload> create(TD::OP_TextureDesc desc,
                                               std::vector<std::byte> data);

    void acquire() override;
    void release() override;
    void* getData() override;

    void deliver() { delivered_ = true; }
    bool delivered() const { return delivered_; }
    int references() const { return references_; }

  private:
    std::shared_ptr<TopDownload> self_;  // held while the plug-in holds references
    std::vector<std::byte> data_;
    int references_ = 0;
    bool delivered_ = false;
};

// Downloads asked for but not yet delivered. A node shares one queue among its TOP inputs.
class DownloadQueue {
  public:
    void add(std::shared_ptr<TopDownload> download);
    // Hands out every pending download's pixels.
    void deliverAll();
    size_t pendingCount() const { return pending_.size(); }
    size_t requestCount() const { return requests_; }
    // References the plug-in still holds, over every download it was given.
    int heldReferences() const;

  private:
    std::vector<std::shared_ptr<TopDownload>> pending_;
    std::vector<std::weak_ptr<TopDownload>> issued_;
    size_t requests_ = 0;
};

class TopInput final : public TD::OP_TOPInput {
  public:
    explicit TopInput(TopTexture texture,
                      std::shared_ptr<DownloadQueue> queue = std::make_shared<DownloadQueue>(),
                      const char* path = "/top");
    TopInput(const TopInput&) = delete;
    TopInput& operator=(const TopInput&) = delete;
    ~TopInput() override = default;

    const TopTexture& texture() const { return texture_; }
    DownloadQueue& downloads() const { return *queue_; }
    void deliverDownloads() const { queue_->deliverAll(); }

    // Converts to options.pixelFormat (Invalid keeps the texture's own). A Delayed download
    // has no data until delivered; an Instant one has it at once.
    TD::OP_SmartRef<TD::OP_TOPDownloadResult> downloadTexture(
        const TD::OP_TOPInputDownloadOptions& options, void* reserved) const override;

  private:
    TopTexture texture_;
    std::shared_ptr<DownloadQueue> queue_;
    std::string path_;
};

}  // namespace qv::host
