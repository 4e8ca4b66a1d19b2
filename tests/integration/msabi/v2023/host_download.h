// A texture download handed to the plug-in: its data arrives when the host delivers it, at the
// start of the node's next cook as a real host's arrives a frame later; counts the references
// the plug-in holds through OP_SmartRef, which must be back to zero once the instance is
// destroyed.
#pragma once

#include "CPlusPlus_Common.h"
#include "tests/integration/msabi/runtime/trap_slots.h"

namespace qv::msabi::v2023 {

class HostDownload final : public TD::OP_TOPDownloadResult {
  public:
    HostDownload(const float* texels, const TD::OP_TextureDesc& desc, uint64_t bytes)
        : texels_(texels) {
        textureDesc = desc;
        size = bytes;
    }
    ~HostDownload() override { callLog().trap(kName, "the destructor"); }

    void acquire() override { ++references_; }
    void release() override {
        callLog().expect(references_ > 0, "a download released more often than acquired");
        --references_;
    }
    void* getData() override { return delivered_ ? const_cast<float*>(texels_) : nullptr; }

    void deliver() { delivered_ = true; }
    int references() const { return references_; }

    QV_TRAP_SLOTS(kName)

  private:
    static constexpr const char* kName = "OP_TOPDownloadResult";

    void reserved0() override { QV_UNSERVED(kName, "reserved0"); }
    void reserved1() override { QV_UNSERVED(kName, "reserved1"); }
    void reserved2() override { QV_UNSERVED(kName, "reserved2"); }
    void reserved3() override { QV_UNSERVED(kName, "reserved3"); }
    void reserved4() override { QV_UNSERVED(kName, "reserved4"); }

    const float* texels_;
    int references_ = 0;
    bool delivered_ = false;
};

}  // namespace qv::msabi::v2023
