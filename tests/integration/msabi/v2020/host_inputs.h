// The host's OP_Inputs of the 2020 generation: parameter values from a ParameterList and the
// wired CHOP inputs. Functions these plug-ins never call trap.
#pragma once

#include "CPlusPlus_Common.h"
#include "tests/integration/msabi/runtime/parameter_list.h"
#include "tests/integration/msabi/runtime/trap_slots.h"

namespace qv::msabi::v2020 {

// Answers the plug-in's questions about its inputs during a cook. Numbers and texts are looked up
// by name in the ParameterList at the moment of the call, and wired CHOPs come from an array the
// caller supplies. The object keeps no values of its own, so whatever the host changes in the list
// between two cooks is seen by the next one. Calls outside this small set end in QV_UNSERVED with
// the interface's and the function's name, so a plug-in that starts to need one has to get a real
// implementation here.
class HostInputs final : public OP_Inputs {
  public:
    // Keeps the reference and the pointer without copying, so the list and the CHOP array must
    // outlive this object. A host without wired inputs passes nullptr and 0.
    HostInputs(ParameterList& list, const OP_CHOPInput* const* chops, int32_t numChops)
        : list_(list), chops_(chops), numChops_(numChops) {}

    int32_t getNumInputs() const override { return numChops_; }
    const OP_TOPInput* getInputTOP(int32_t) const override {
        return QV_UNSERVED(kName, "getInputTOP");
    }
    const OP_CHOPInput* getInputCHOP(int32_t index) const override {
        // The range test comes before the array is touched, which is what makes a null array with
        // count 0 usable: index 0 fails 0 < 0 and gives nullptr. A negative index gives nullptr
        // too.
        return index >= 0 && index < numChops_ ? chops_[index] : nullptr;
    }
    const OP_DATInput* getParDAT(const char*) const override {
        return QV_UNSERVED(kName, "getParDAT");
    }
    const OP_TOPInput* getParTOP(const char*) const override {
        return QV_UNSERVED(kName, "getParTOP");
    }
    const OP_CHOPInput* getParCHOP(const char*) const override {
        return QV_UNSERVED(kName, "getParCHOP");
    }
    const OP_ObjectInput* getParObject(const char*) const override {
        return QV_UNSERVED(kName, "getParObject");
    }
    // The index picks one component of a parameter with several values. The function name goes
    // along with the lookup, so the list knows which call asked.
    double getParDouble(const char* name, int32_t index) const override {
        return list_.number("getParDouble", name, index);
    }
    bool getParDouble2(const char* name, double& v0, double& v1) const override {
        // Reads components 0 and 1 as two separate lookups under one call name. The result is true
        // whatever the lookups find, so a plug-in can't learn of a missing parameter from it.
        v0 = list_.number("getParDouble2", name, 0);
        v1 = list_.number("getParDouble2", name, 1);
        return true;
    }
    bool getParDouble3(const char*, double&, double&, double&) const override {
        return QV_UNSERVED(kName, "getParDouble3");
    }
    bool getParDouble4(const char*, double&, double&, double&, double&) const override {
        return QV_UNSERVED(kName, "getParDouble4");
    }
    int32_t getParInt(const char* name, int32_t index) const override {
        // The list holds numbers as doubles; the cast cuts toward zero, so 2.9 becomes 2 and -0.5
        // becomes 0. The value must fit in 32 bits, since a cast beyond that range is undefined.
        return static_cast<int32_t>(list_.number("getParInt", name, index));
    }
    bool getParInt2(const char*, int32_t&, int32_t&) const override {
        return QV_UNSERVED(kName, "getParInt2");
    }
    bool getParInt3(const char*, int32_t&, int32_t&, int32_t&) const override {
        return QV_UNSERVED(kName, "getParInt3");
    }
    bool getParInt4(const char*, int32_t&, int32_t&, int32_t&, int32_t&) const override {
        return QV_UNSERVED(kName, "getParInt4");
    }
    // Hands out the list's own pointer, so how long the text stays valid depends on the list and
    // not on this object.
    const char* getParString(const char* name) const override {
        return list_.text("getParString", name);
    }
    const char* getParFilePath(const char* name) const override {
        // The same lookup as getParString: the path reaches the plug-in exactly as the list holds
        // it, with no folder added or resolved here.
        return list_.text("getParFilePath", name);
    }
    bool getRelativeTransform(const char*, const char*, double[4][4]) const override {
        return QV_UNSERVED(kName, "getRelativeTransform");
    }
    // Const like the rest of the interface, yet it would change the state of a parameter; there is
    // no such state here to change.
    void enablePar(const char*, bool) const override { QV_UNSERVED(kName, "enablePar"); }
    const OP_DATInput* getDAT(const char*) const override { return QV_UNSERVED(kName, "getDAT"); }
    const OP_TOPInput* getTOP(const char*) const override { return QV_UNSERVED(kName, "getTOP"); }
    const OP_CHOPInput* getCHOP(const char*) const override {
        return QV_UNSERVED(kName, "getCHOP");
    }
    const OP_ObjectInput* getObject(const char*) const override {
        return QV_UNSERVED(kName, "getObject");
    }
    void* getTOPDataInCPUMemory(const OP_TOPInput*,
                                const OP_TOPInputDownloadOptions*) const override {
        return QV_UNSERVED(kName, "getTOPDataInCPUMemory");
    }
    const OP_SOPInput* getParSOP(const char*) const override {
        return QV_UNSERVED(kName, "getParSOP");
    }
    const OP_SOPInput* getInputSOP(int32_t) const override {
        return QV_UNSERVED(kName, "getInputSOP");
    }
    const OP_SOPInput* getSOP(const char*) const override { return QV_UNSERVED(kName, "getSOP"); }
    const OP_DATInput* getInputDAT(int32_t) const override {
        return QV_UNSERVED(kName, "getInputDAT");
    }
    PyObject* getParPython(const char*) const override {
        return QV_UNSERVED(kName, "getParPython");
    }
    const OP_TimeInfo* getTimeInfo() const override { return QV_UNSERVED(kName, "getTimeInfo"); }

    QV_TRAP_SLOTS(kName)

  private:
    static constexpr const char* kName = "OP_Inputs";

    ParameterList& list_;
    // Borrowed, never freed here. It must have at least numChops_ entries, as that count is the
    // sole bound getInputCHOP checks.
    const OP_CHOPInput* const* chops_;
    int32_t numChops_;
};

}  // namespace qv::msabi::v2020
