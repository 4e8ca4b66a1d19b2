// What the host hands a cook: the node's parameters (declared through the stand-in host's
// parameter store) and the wired input CHOP. Reads of undeclared names are recorded so that
// a name drift between declaration and use fails the test.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "CHOP_CPlusPlusBase.h"
#include "host/chop_channels.h"
#include "host/node_inputs.h"
#include "host/parameter_store.h"
#include "host/v2020/inputs.h"
#include "host/v2020/parameter_manager.h"

namespace qv::glowscope::test {

// The store the parameters are declared in; the host's inputs beneath stay unwired.
struct CookState {
    // Must stay declared before unwired, whose initialiser takes it.
    host::ParameterStore parameters;
    // Shares the store above, so both have to live equally long.
    host::NodeInputs unwired{parameters, std::make_shared<host::DownloadQueue>()};
};

// CookState has to remain the first base: bases are constructed in the order listed, and Inputs is
// handed unwired, which must already exist by then.
class CookInputs final : public CookState, public host::v2020::Inputs {
  public:
    // Runs the operator's own declarations into the store, so later reads find just the names it
    // declared. The manager lives only for this call.
    explicit CookInputs(CHOP_CPlusPlusBase& op) : host::v2020::Inputs(unwired) {
        host::v2020::ParameterManager manager(parameters);
        op.setupParameters(&manager, nullptr);
    }

    // Replaces any earlier input, which invalidates pointers getInputCHOP returned for it.
    void wire(host::ChopChannels channels) {
        input = std::make_unique<host::v2020::ChopInput>(std::move(channels));
    }

    std::unique_ptr<host::v2020::ChopInput> input;
    // Lets the count disagree with the wiring: 1 with nothing wired makes getInputCHOP(0) return
    // null.
    int32_t numInputsOverride = -1;  // >= 0: reported instead of whether an input is wired
    bool nullParameterText = false;
    bool throwFromParameters = false;
    // Mutable because the const getters add to it. Every failed read adds an entry, so one
    // getParDouble3 of an unknown name adds three.
    mutable std::vector<std::string> undeclared;

    int32_t getNumInputs() const override {
        return numInputsOverride >= 0 ? numInputsOverride : (input ? 1 : 0);
    }
    const OP_CHOPInput* getInputCHOP(int32_t index) const override {
        return index == 0 ? input.get() : nullptr;
    }
    const OP_SOPInput* getInputSOP(int32_t) const override { return nullptr; }

    double getParDouble(const char* name, int32_t index) const override {
        const host::Parameter* p = find(name);
        // The name is looked up before the index is tested, so a declared name with index 4 gives
        // 0.0 and leaves no entry in undeclared.
        return p != nullptr && index >= 0 && index < 4 ? p->values[index] : 0.0;
    }
    bool getParDouble2(const char* name, double& v0, double& v1) const override {
        v0 = getParDouble(name, 0);
        v1 = getParDouble(name, 1);
        // True even for an undeclared name, whose values are then 0.0; the miss shows only in
        // undeclared.
        return true;
    }
    bool getParDouble3(const char* name, double& v0, double& v1, double& v2) const override {
        getParDouble2(name, v0, v1);
        v2 = getParDouble(name, 2);
        return true;
    }
    int32_t getParInt(const char* name, int32_t index) const override {
        // Truncates towards zero, 2.7 to 2 and -2.7 to -2; the stored value must fit in an
        // int32_t.
        return static_cast<int32_t>(getParDouble(name, index));
    }
    bool getParInt2(const char* name, int32_t& v0, int32_t& v1) const override {
        v0 = getParInt(name, 0);
        v1 = getParInt(name, 1);
        return true;
    }
    const char* getParString(const char* name) const override {
        // Looked up even when nullParameterText is set, so unknown names are still recorded.
        const host::Parameter* p = find(name);
        return p == nullptr || nullParameterText ? nullptr : p->text.c_str();
    }
    const char* getParFilePath(const char* name) const override { return getParString(name); }
    const OP_CHOPInput* getParCHOP(const char* name) const override { return unused(name); }
    const OP_SOPInput* getParSOP(const char* name) const override { return unused(name); }
    const OP_TOPInput* getParTOP(const char* name) const override { return unused(name); }

  private:
    const host::Parameter* find(const char* name) const {
        // Comes before the lookup, so a throwing read records nothing.
        if (throwFromParameters) {
            throw std::runtime_error("parameter store unavailable");
        }
        const host::Parameter* p = parameters.find(name != nullptr ? name : "");
        if (p == nullptr) {
            undeclared.push_back(name != nullptr ? name : "(null)");
        }
        return p;
    }
    // Records the read whether or not the name is declared. std::nullptr_t converts to any pointer
    // type, so one helper serves the CHOP, SOP and TOP getters; throwFromParameters does not
    // affect them.
    std::nullptr_t unused(const char* name) const {
        undeclared.push_back(std::string("reference ") + (name != nullptr ? name : "(null)"));
        return nullptr;
    }
};

}  // namespace qv::glowscope::test
