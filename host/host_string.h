// The host's string object, for the OP_String of either SDK generation: a plug-in hands
// texts to the host through it.
#pragma once

#include <string>

#include "host/host_object_deletion.h"

namespace qv::host {

template <class StringBase>
class HostStringOf final : public StringBase {
  public:
    HostStringOf() = default;
    HostStringOf(const HostStringOf&) = delete;
    HostStringOf& operator=(const HostStringOf&) = delete;
    ~HostStringOf() = default;

    void setString(const char* data) override {
        try {
            text_ = data ? data : "";
            set_ = true;
        } catch (...) {
            text_.clear();
        }
    }

    void clear() {
        text_.clear();
        set_ = false;
    }
    const std::string& text() const { return text_; }
    bool wasSet() const { return set_; }

  private:
    void* scalarDeletingDestructor(unsigned int) override { refuseHostObjectDeletion("OP_String"); }

    std::string text_;
    bool set_ = false;
};

}  // namespace qv::host
