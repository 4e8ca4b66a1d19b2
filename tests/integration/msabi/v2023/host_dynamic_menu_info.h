// The record a 2023-generation host hands buildDynamicMenu: counts the entries the plug-in
// adds to the menu being filled.
#pragma once

#include "CPlusPlus_Common.h"
#include "tests/integration/msabi/runtime/trap_slots.h"

namespace qv::msabi::v2023 {

class HostDynamicMenuInfo final : public TD::OP_BuildDynamicMenuInfo {
  public:
    HostDynamicMenuInfo(void* operatorInstance, const char* menu) {
        instance = operatorInstance;
        name = menu;
    }

    bool addMenuEntry(const char* entry, const char*) override {
        callLog().expect(entry != nullptr, "a menu entry without a name");
        ++entries_;
        return true;
    }

    int entries() const { return entries_; }

    QV_TRAP_SLOTS("OP_BuildDynamicMenuInfo")

  private:
    int entries_ = 0;
};

}  // namespace qv::msabi::v2023
