// The host's OP_String of the 2020 generation: keeps a copy of the last text set.
#pragma once

#include "CPlusPlus_Common.h"
#include "tests/integration/msabi/runtime/text_copy.h"
#include "tests/integration/msabi/runtime/trap_slots.h"

namespace qv::msabi::v2020 {

class HostString final : public OP_String {
  public:
    ~HostString() override { callLog().trap("OP_String", "the destructor"); }

    void setString(const char* value) override {
        text_ = copyText(value);
        ++sets_;
    }

    const char* text() const { return text_; }
    int sets() const { return sets_; }
    void clear() {
        text_ = "";
        sets_ = 0;
    }

    QV_TRAP_SLOTS("OP_String")

  private:
    const char* text_ = "";
    int sets_ = 0;
};

}  // namespace qv::msabi::v2020
