// The host's OP_ParameterManager of the 2023 generation.
#pragma once

#include "host/parameter_manager.h"
#include "host/v2023/sdk.h"

namespace qv::host::v2023 {

// The append calls overridden here create no parameter: each passes the parameter's name and its
// own name to unserved and returns the result that gives. Other append calls stay with
// ParameterManagerOf<Sdk>.
class ParameterManager : public ParameterManagerOf<Sdk> {
  public:
    using ParameterManagerOf<Sdk>::ParameterManagerOf;

    // Only sp.name is read, so defaults and labels in the record have no effect.
    Result appendOP(const Text& sp) override { return unserved(sp.name, "appendOP"); }
    Result appendCOMP(const Text& sp) override { return unserved(sp.name, "appendCOMP"); }
    Result appendMAT(const Text& sp) override { return unserved(sp.name, "appendMAT"); }
    Result appendPanelCOMP(const Text& sp) override { return unserved(sp.name, "appendPanelCOMP"); }
    Result appendHeader(const Text& sp) override { return unserved(sp.name, "appendHeader"); }
    // Takes the numeric record instead of the text one, so the name comes from np.
    Result appendMomentary(const Numeric& np) override {
        return unserved(np.name, "appendMomentary");
    }
    Result appendWH(const Numeric& np) override { return unserved(np.name, "appendWH"); }
    Result appendDynamicStringMenu(const Text& sp) override {
        return unserved(sp.name, "appendDynamicStringMenu");
    }
    Result appendDynamicMenu(const Numeric& np) override {
        return unserved(np.name, "appendDynamicMenu");
    }
};

}  // namespace qv::host::v2023
