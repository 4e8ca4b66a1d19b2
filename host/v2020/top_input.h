// The host's OP_TOPInput of the 2020 generation: a record of the texture's size. Its pixels
// come through OP_Inputs::getTOPDataInCPUMemory.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/top_texture.h"
#include "host/v2020/sdk.h"

namespace qv::host::v2020 {

class TopInput final : public ::OP_TOPInput {
  public:
    explicit TopInput(TopTexture texture, std::shared_ptr<DownloadQueue> queue = nullptr,
                      const char* path = "/top");
    TopInput(const TopInput&) = delete;
    TopInput& operator=(const TopInput&) = delete;

    const TopTexture& texture() const { return texture_; }
    // The pixels in the asked format, kept until the next call.
    void* pixelsIn(OP_CPUMemPixelType type, bool verticalFlip) const;

  private:
    TopTexture texture_;
    std::string path_;
    mutable std::vector<std::byte> pixels_;
};

}  // namespace qv::host::v2020
