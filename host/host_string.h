// The host's string object: a plug-in hands texts to the host through it.
#pragma once

#include <string>

#include "CPlusPlus_Common.h"

namespace qv::host {

class HostString final : public TD::OP_String {
  public:
    HostString() = default;
    ~HostString() override = default;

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
    std::string text_;
    bool set_ = false;
};

}  // namespace qv::host
