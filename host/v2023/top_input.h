// The host's OP_TOPInput of the 2023 generation, and the downloads it hands out: counted
// as the SDK's smart reference expects, with data once the host delivers them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/host_object_deletion.h"
#include "host/top_texture.h"
#include "host/v2023/sdk.h"

namespace qv::host::v2023 {

// An unmatched format gives Invalid, here and in the reverse function.
TD::OP_PixelFormat sdkPixelFormat(PixelFormat format);
PixelFormat hostPixelFormat(TD::OP_PixelFormat format);
TD::OP_TextureDesc sdkTextureDesc(const TextureDesc& desc);

// Two kinds of ownership meet here: the host holds shared_ptrs, while the plug-in counts through
// acquire and release. The object goes away when both have let go.
class TopDownload final : public TD::OP_TOPDownloadResult,
                          public PendingDownload,
                          public std::enable_shared_from_this<TopDownload> {
    // Private, so outside code can't name it and has to go through create, while make_shared can
    // still call the public constructor.
    struct Key {};

  public:
    explicit TopDownload(Key) {}
    static std::shared_ptr<TopDownload> create(DownloadedPixels pixels);

    void acquire() override;
    void release() override;
    void* getData() override;

    void deliver() override { delivered_ = true; }
    // Counts the plug-in's references alone; the host's shared_ptrs are not included.
    int references() const override { return references_; }
    bool delivered() const { return delivered_; }

  private:
    // The host owns this object, so deletion through the SDK's interface is refused. The body has
    // no return value, so refuseHostObjectDeletion must not return.
    void* scalarDeletingDestructor(unsigned int) override {
        refuseHostObjectDeletion("OP_TOPDownloadResult");
    }
    void reserved0() override {}
    void reserved1() override {}
    void reserved2() override {}
    void reserved3() override {}
    void reserved4() override {}

    std::shared_ptr<TopDownload> self_;  // held while the plug-in holds references
    std::vector<std::byte> data_;
    int references_ = 0;
    // Set by deliver and never cleared; getData stays null until then.
    bool delivered_ = false;
};

class TopInput final : public TD::OP_TOPInput {
  public:
    // Each input made without a queue gets a fresh one. Pass a shared queue to deliver the
    // downloads of several inputs together.
    explicit TopInput(TopTexture texture,
                      std::shared_ptr<DownloadQueue> queue = std::make_shared<DownloadQueue>(),
                      const char* path = "/top");
    TopInput(const TopInput&) = delete;
    TopInput& operator=(const TopInput&) = delete;
    ~TopInput() = default;

    const TopTexture& texture() const { return texture_; }
    DownloadQueue& downloads() const { return *queue_; }
    // Delivers everything in the queue, including downloads of other inputs that share it.
    void deliverDownloads() const { queue_->deliverAll(); }

    // Converts to options.pixelFormat (Invalid keeps the texture's own); the data arrives
    // when the queue is delivered. Constructs the reference in *result.
    TD::OP_SmartRef<TD::OP_TOPDownloadResult>* downloadTextureInto(
        TD::OP_SmartRef<TD::OP_TOPDownloadResult>* result,
        const TD::OP_TOPInputDownloadOptions& options, void* reserved1) const override;
    // Null tells the plug-in that no CUDA array is available, whatever it asked for.
    const TD::OP_CUDAArrayInfo* getCUDAArray(const TD::OP_CUDAAcquireInfo&, void*) const override {
        return nullptr;
    }

  private:
    void* scalarDeletingDestructor(unsigned int) override {
        refuseHostObjectDeletion("OP_TOPInput");
    }
    void* reserved0() override { return nullptr; }
    void* reserved1() override { return nullptr; }
    void* reserved2() override { return nullptr; }
    void* reserved3() override { return nullptr; }
    void* reserved4() override { return nullptr; }

    TopTexture texture_;
    // Never null once constructed, which downloads() relies on.
    std::shared_ptr<DownloadQueue> queue_;
    std::string path_;
};

}  // namespace qv::host::v2023
