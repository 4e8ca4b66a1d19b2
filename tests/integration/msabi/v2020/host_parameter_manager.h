// The host's OP_ParameterManager of the 2020 generation: records every declaration in a
// ParameterList; kinds the stand-in host does not serve are traps.
#pragma once

#include "CPlusPlus_Common.h"
#include "tests/integration/msabi/runtime/parameter_list.h"
#include "tests/integration/msabi/runtime/trap_slots.h"

namespace qv::msabi::v2020 {

// Receives the plug-in's declarations during setupParameters and turns each served kind into an
// entry of the ParameterList. The many append functions come down to two helpers, one for numbers
// and one for texts, which differ only in the kind name and the size or menu they pass. HostInputs
// later answers from the same list, so a parameter has to be declared here before a cook can read
// it.
class HostParameterManager final : public OP_ParameterManager {
    using Result = OP_ParAppendResult;
    using Numeric = OP_NumericParameter;
    using Text = OP_StringParameter;

  public:
    // The list is borrowed and must outlive the manager; the declarations stay in it once setup is
    // over.
    explicit HostParameterManager(ParameterList& list) : list_(list) {}

    Result appendFloat(const Numeric& np, int32_t size) override {
        return numeric("float", np, size);
    }
    Result appendInt(const Numeric& np, int32_t size) override { return numeric("int", np, size); }
    // A pair is stored as one numeric parameter of size 2, matching the two components that
    // getParDouble2 reads.
    Result appendXY(const Numeric& np) override { return numeric("xy", np, 2); }
    Result appendXYZ(const Numeric&) override { return QV_UNSERVED(kName, "appendXYZ"); }
    Result appendUV(const Numeric&) override { return QV_UNSERVED(kName, "appendUV"); }
    Result appendUVW(const Numeric&) override { return QV_UNSERVED(kName, "appendUVW"); }
    Result appendRGB(const Numeric&) override { return QV_UNSERVED(kName, "appendRGB"); }
    Result appendRGBA(const Numeric&) override { return QV_UNSERVED(kName, "appendRGBA"); }
    // Toggles and pulses are numbers of size 1, so they are set and read like any other numeric
    // parameter.
    Result appendToggle(const Numeric& np) override { return numeric("toggle", np, 1); }
    Result appendPulse(const Numeric& np) override { return numeric("pulse", np, 1); }
    Result appendString(const Text& sp) override { return text("string", sp); }
    Result appendFile(const Text& sp) override { return text("file", sp); }
    Result appendFolder(const Text& sp) override { return text("folder", sp); }
    Result appendDAT(const Text& sp) override { return text("DAT", sp); }
    Result appendCHOP(const Text& sp) override { return text("CHOP", sp); }
    Result appendTOP(const Text& sp) override { return text("TOP", sp); }
    Result appendObject(const Text&) override { return QV_UNSERVED(kName, "appendObject"); }
    // Of the two string arrays only the first, the names, is kept; the second is ignored.
    Result appendMenu(const Text& sp, int32_t n, const char** names, const char**) override {
        return text("menu", sp, n, names);
    }
    Result appendStringMenu(const Text& sp, int32_t n, const char** names, const char**) override {
        return text("string menu", sp, n, names);
    }
    Result appendSOP(const Text& sp) override { return text("SOP", sp); }
    Result appendPython(const Text&) override { return QV_UNSERVED(kName, "appendPython"); }

    QV_TRAP_SLOTS(kName)

  private:
    static constexpr const char* kName = "OP_ParameterManager";

    // Passes on name, page, size and default values only. Limits and slider ranges are not
    // recorded, so no value is clamped to them here.
    Result numeric(const char* kind, const Numeric& np, int32_t size) {
        list_.declareNumeric(kind, np.name, np.page, size, np.defaultValues);
        // Success is returned whatever the list makes of the declaration, so the plug-in gets no
        // sign of a duplicate or bad name.
        return Result::Success;
    }
    // Kinds without a menu leave n at 0 and names null; the menu kinds pass both, and names must
    // then hold n entries.
    Result text(const char* kind, const Text& sp, int32_t n = 0, const char** names = nullptr) {
        list_.declareText(kind, sp.name, sp.page, sp.defaultValue, n, names);
        return Result::Success;
    }

    ParameterList& list_;
};

}  // namespace qv::msabi::v2020
