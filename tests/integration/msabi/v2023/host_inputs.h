// The host's OP_Inputs of the 2023 generation: parameter values from a ParameterList, the
// SOP, TOP and CHOPs that the reference parameters name. Functions these plug-ins never call
// trap.
#pragma once

#include "CPlusPlus_Common.h"
#include "tests/integration/msabi/runtime/parameter_list.h"
#include "tests/integration/msabi/runtime/text_copy.h"
#include "tests/integration/msabi/runtime/trap_slots.h"

namespace qv::msabi::v2023 {

// Serves parameter reads from a ParameterList and hands out prepared inputs for the parameters
// that refer to other nodes. A reference parameter is looked up as text first: an empty text means
// nothing is referenced and gives null, any other text gives the input the host supplied. The text
// itself is never resolved to a node. CHOPs are registered per parameter with serveChop, which has
// to happen before the plug-in asks for them, while one SOP and one TOP answer for all parameters
// of their kind.
class HostInputs final : public TD::OP_Inputs {
  public:
    // Nothing is copied: the list, the SOP and the TOP must outlive this object. A null SOP or TOP
    // is allowed and is simply returned as it is.
    HostInputs(ParameterList& list, const TD::OP_SOPInput* sop, const TD::OP_TOPInput* top)
        : list_(list), sop_(sop), top_(top) {}

    // The CHOP served to the CHOP parameter `parameter` while its text names one.
    void serveChop(const char* parameter, const TD::OP_CHOPInput* chop) {
        // Calls beyond kMaxChops add nothing. The parameter name is kept as a pointer, so its text
        // must stay valid; if a name is served twice, the lookup finds the first entry.
        if (numChops_ < kMaxChops)
            chops_[numChops_++] = {parameter, chop};
    }

    // The node counts as having no wired inputs, so the CHOP input below is null for every index;
    // only the parameters lead to data.
    int32_t getNumInputs() const override { return 0; }
    const TD::OP_CHOPInput* getInputCHOP(int32_t) const override { return nullptr; }
    const TD::OP_DATInput* getParDAT(const char*) const override {
        return QV_UNSERVED(kName, "getParDAT");
    }
    const TD::OP_CHOPInput* getParCHOP(const char* name) const override {
        // Only the first character is tested, so the list must return a non-null text. The
        // function name passed along tells the list which call is asking.
        if (!*list_.text("getParCHOP", name))
            return nullptr;
        for (int i = 0; i < numChops_; ++i) {
            if (sameText(chops_[i].parameter, name))
                return chops_[i].chop;
        }
        // Reached when the parameter names something but no CHOP was served for it; the plug-in
        // sees the same null as for an empty text.
        return nullptr;
    }
    const TD::OP_ObjectInput* getParObject(const char*) const override {
        return QV_UNSERVED(kName, "getParObject");
    }
    double getParDouble(const char* name, int32_t index) const override {
        return list_.number("getParDouble", name, index);
    }
    bool getParDouble2(const char* name, double& v0, double& v1) const override {
        // The two components are read as indices 0 and 1 of one parameter, and the result is true
        // whatever the list answers.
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
        // The cast drops the fraction towards zero, so 2.9 becomes 2 and -2.9 becomes -2; the
        // number must lie within the range of int32_t.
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
    const char* getParString(const char* name) const override {
        return list_.text("getParString", name);
    }
    const char* getParFilePath(const char* name) const override {
        // The text is returned as the list holds it, without making a path absolute; it differs
        // from getParString only in the function name passed on.
        return list_.text("getParFilePath", name);
    }
    bool getRelativeTransform(const char*, const char*, double[4][4]) const override {
        return QV_UNSERVED(kName, "getRelativeTransform");
    }
    void enablePar(const char*, bool) const override { QV_UNSERVED(kName, "enablePar"); }
    const TD::OP_DATInput* getDAT(const char*) const override {
        return QV_UNSERVED(kName, "getDAT");
    }
    const TD::OP_CHOPInput* getCHOP(const char*) const override {
        return QV_UNSERVED(kName, "getCHOP");
    }
    const TD::OP_ObjectInput* getObject(const char*) const override {
        return QV_UNSERVED(kName, "getObject");
    }
    const TD::OP_SOPInput* getParSOP(const char* name) const override {
        // Every SOP parameter with a text gets the same geometry, so two of them cannot be told
        // apart by what they return.
        return *list_.text("getParSOP", name) ? sop_ : nullptr;
    }
    const TD::OP_SOPInput* getInputSOP(int32_t) const override {
        return QV_UNSERVED(kName, "getInputSOP");
    }
    const TD::OP_SOPInput* getSOP(const char*) const override {
        return QV_UNSERVED(kName, "getSOP");
    }
    const TD::OP_DATInput* getInputDAT(int32_t) const override {
        return QV_UNSERVED(kName, "getInputDAT");
    }
    PyObject* getParPython(const char*) const override {
        return QV_UNSERVED(kName, "getParPython");
    }
    const TD::OP_TimeInfo* getTimeInfo() const override {
        return QV_UNSERVED(kName, "getTimeInfo");
    }
    const TD::OP_TOPInput* getTOP(const char*) const override {
        return QV_UNSERVED(kName, "getTOP");
    }
    const TD::OP_TOPInput* getInputTOP(int32_t) const override {
        return QV_UNSERVED(kName, "getInputTOP");
    }
    const TD::OP_TOPInput* getParTOP(const char* name) const override {
        return *list_.text("getParTOP", name) ? top_ : nullptr;
    }

    QV_TRAP_SLOTS(kName)

  private:
    static constexpr const char* kName = "OP_Inputs";
    static constexpr int kMaxChops = 8;

    struct ServedChop {
        const char* parameter;
        const TD::OP_CHOPInput* chop;
    };

    // Private here, yet still reached by a virtual call through the base class, so the OpenGL
    // functions need their traps as well.
    const TD::OP_TOPInputOpenGL* getInputTOPOpenGL(int32_t) const override {
        return QV_UNSERVED(kName, "getInputTOPOpenGL");
    }
    const TD::OP_TOPInputOpenGL* getParTOPOpenGL(const char*) const override {
        return QV_UNSERVED(kName, "getParTOPOpenGL");
    }
    const TD::OP_TOPInputOpenGL* getTOPOpenGL(const char*) const override {
        return QV_UNSERVED(kName, "getTOPOpenGL");
    }
    void* getTOPDataInCPUMemory(const TD::OP_TOPInputOpenGL*,
                                const TD::OP_TOPInputDownloadOptionsOpenGL*) const override {
        return QV_UNSERVED(kName, "getTOPDataInCPUMemory");
    }

    // A reference, so the const functions above can still call members of the list that are not
    // const.
    ParameterList& list_;
    const TD::OP_SOPInput* sop_;
    const TD::OP_TOPInput* top_;
    // Only the first numChops_ entries are meaningful, and the lookup stops there; the others hold
    // null pointers.
    ServedChop chops_[kMaxChops] = {};
    int numChops_ = 0;
};

}  // namespace qv::msabi::v2023
