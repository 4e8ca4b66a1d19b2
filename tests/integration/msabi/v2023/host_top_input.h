// The host's OP_TOPInput of the 2023 generation: a texture of two 32-bit float channels whose
// downloads the host delivers when it calls deliverDownloads().
#pragma once

#include "CPlusPlus_Common.h"
#include "tests/integration/msabi/runtime/trap_slots.h"
#include "tests/integration/msabi/v2023/host_download.h"

namespace qv::msabi::v2023 {

// Describes a texture to the plug-in and turns each accepted download request into a HostDownload,
// kept in a table and returned inside an OP_SmartRef. The data pointer of a download is null until
// the host calls deliverDownloads, so a plug-in has to cope with a result that is not there yet.
// The table also lets the host add up the references still held.
class HostTopInput final : public TD::OP_TOPInput {
  public:
    static constexpr int kMaxDownloads = 256;

    HostTopInput(const float* texels, uint32_t width, uint32_t height) : texels_(texels) {
        opPath = "/msabi/warp";
        opId = 42;
        textureDesc.width = width;
        textureDesc.height = height;
        textureDesc.depth = 1;
        textureDesc.texDim = TD::OP_TexDim::e2D;
        // Two channels of 32 bits; the byte count in downloadTexture relies on this format.
        textureDesc.pixelFormat = TD::OP_PixelFormat::RG32Float;
        totalCooks = 1;
        customOP = nullptr;
    }
    ~HostTopInput() override { callLog().trap(kName, "the destructor"); }

    TD::OP_SmartRef<TD::OP_TOPDownloadResult> downloadTexture(
        const TD::OP_TOPInputDownloadOptions& options, void*) const override {
        // Invalid is accepted as a request for the texture's own format; no conversion is offered.
        const bool same = options.pixelFormat == TD::OP_PixelFormat::Invalid ||
                          options.pixelFormat == textureDesc.pixelFormat;
        callLog().expect(same, "a download in pixel format %d",
                         static_cast<int>(options.pixelFormat));
        // A refused request returns an empty reference and leaves the table unchanged.
        if (!same || count_ == kMaxDownloads)
            return {};
        // Widened first so the product is computed in 64 bits: 16 by 8 texels of 2 channels at 4
        // bytes make 1024.
        const uint64_t bytes = uint64_t{textureDesc.width} * textureDesc.height * 2 * 4;
        // All downloads point at the same texels, so they show the array's contents at the time of
        // reading.
        downloads_[count_] = new HostDownload(texels_, textureDesc, bytes);
        return TD::OP_SmartRef<TD::OP_TOPDownloadResult>(downloads_[count_++]);
    }
    const TD::OP_CUDAArrayInfo* getCUDAArray(const TD::OP_CUDAAcquireInfo&, void*) const override {
        return QV_UNSERVED(kName, "getCUDAArray");
    }

    int downloads() const { return count_; }
    // Covers only the downloads requested so far; a later one stays without data until the next
    // call.
    void deliverDownloads() const {
        for (int i = 0; i < count_; ++i)
            downloads_[i]->deliver();
    }
    // References the plug-in still holds on all downloads.
    int references() const {
        int n = 0;
        for (int i = 0; i < count_; ++i)
            n += downloads_[i]->references();
        return n;
    }

    QV_TRAP_SLOTS(kName)

  private:
    static constexpr const char* kName = "OP_TOPInput";

    void* reserved0() override { return QV_UNSERVED(kName, "reserved0"); }
    void* reserved1() override { return QV_UNSERVED(kName, "reserved1"); }
    void* reserved2() override { return QV_UNSERVED(kName, "reserved2"); }
    void* reserved3() override { return QV_UNSERVED(kName, "reserved3"); }
    void* reserved4() override { return QV_UNSERVED(kName, "reserved4"); }

    const float* texels_;
    // Entries are never removed, even at zero references, so indices below count_ stay valid.
    // Mutable because downloadTexture is const.
    mutable HostDownload* downloads_[kMaxDownloads] = {};
    mutable int count_ = 0;
};

}  // namespace qv::msabi::v2023
