// The OP_ParameterManager of either SDK generation (Sdk names its types) over a node's
// parameter store: the declarations both generations share. A generation with more kinds
// adds them in its own class.
#pragma once

#include <cstdint>

#include "host/parameter_store.h"

namespace qv::host {

// Turns an operator's append calls into declarations in the node's ParameterStore. The overrides
// only pick a ParameterKind and pass through numeric() or text(), whose store answer result()
// translates into the SDK's own enum. Kinds that are not kept go to unserved(), which leaves a
// message in the store and tells the plug-in the name was invalid. No state is held here beyond
// the reference to the store.
template <class Sdk>
class ParameterManagerOf : public Sdk::OP_ParameterManager {
  protected:
    using Result = typename Sdk::OP_ParAppendResult;
    using Numeric = typename Sdk::OP_NumericParameter;
    using Text = typename Sdk::OP_StringParameter;

  public:
    // The store must outlive the manager, which does not own it.
    explicit ParameterManagerOf(ParameterStore& store) : store_(store) {}
    ParameterManagerOf(const ParameterManagerOf&) = delete;
    ParameterManagerOf& operator=(const ParameterManagerOf&) = delete;
    virtual ~ParameterManagerOf() = default;

    // The size is passed on as given; judging it is left to the store.
    Result appendFloat(const Numeric& np, int32_t size = 1) override {
        return numeric(ParameterKind::Float, np, size);
    }
    Result appendInt(const Numeric& np, int32_t size = 1) override {
        return numeric(ParameterKind::Int, np, size);
    }
    // XY has no size argument, so its two components are fixed here.
    Result appendXY(const Numeric& np) override { return numeric(ParameterKind::XY, np, 2); }
    Result appendXYZ(const Numeric& np) override { return unserved(np.name, "appendXYZ"); }
    Result appendUV(const Numeric& np) override { return unserved(np.name, "appendUV"); }
    Result appendUVW(const Numeric& np) override { return unserved(np.name, "appendUVW"); }
    Result appendRGB(const Numeric& np) override { return unserved(np.name, "appendRGB"); }
    Result appendRGBA(const Numeric& np) override { return unserved(np.name, "appendRGBA"); }
    Result appendToggle(const Numeric& np) override {
        return numeric(ParameterKind::Toggle, np, 1);
    }
    Result appendPulse(const Numeric& np) override { return numeric(ParameterKind::Pulse, np, 1); }
    Result appendString(const Text& sp) override { return text(ParameterKind::String, sp); }
    Result appendFile(const Text& sp) override { return text(ParameterKind::File, sp); }
    Result appendFolder(const Text& sp) override { return text(ParameterKind::Folder, sp); }
    // A reference to another node is declared like a text parameter, its default being text too.
    Result appendDAT(const Text& sp) override { return text(ParameterKind::Dat, sp); }
    Result appendCHOP(const Text& sp) override { return text(ParameterKind::Chop, sp); }
    Result appendTOP(const Text& sp) override { return text(ParameterKind::Top, sp); }
    Result appendObject(const Text& sp) override { return unserved(sp.name, "appendObject"); }
    // names and labels are parallel arrays of nItems entries, where labels or single entries may
    // be null. The store copies the strings while declaring.
    Result appendMenu(const Text& sp, int32_t nItems, const char** names,
                      const char** labels) override {
        return text(ParameterKind::Menu, sp, nItems, names, labels);
    }
    Result appendStringMenu(const Text& sp, int32_t nItems, const char** names,
                            const char** labels) override {
        return text(ParameterKind::StringMenu, sp, nItems, names, labels);
    }
    Result appendSOP(const Text& sp) override { return text(ParameterKind::Sop, sp); }
    Result appendPython(const Text& sp) override { return unserved(sp.name, "appendPython"); }

  protected:
    static Result result(DeclareResult r) {
        switch (r) {
            case DeclareResult::Success:
                return Result::Success;
            case DeclareResult::InvalidSize:
                return Result::InvalidSize;
            // InvalidName and any result added later end up here, so a new DeclareResult reads as
            // a bad name until it gets its own case.
            default:
                return Result::InvalidName;
        }
    }
    Result numeric(ParameterKind kind, const Numeric& np, int32_t size) {
        return result(store_.appendNumeric(kind, np, size));
    }
    // The defaults describe a parameter without menu entries, so the plain text kinds can leave
    // them out.
    Result text(ParameterKind kind, const Text& sp, int32_t nItems = 0,
                const char** names = nullptr, const char** labels = nullptr) {
        return result(store_.appendText(kind, sp, nItems, names, labels));
    }
    // A kind of parameter the stand-in host does not keep: refused and recorded.
    Result unserved(const char* name, const char* call) {
        // A null name is replaced first, because appending a null char pointer to a std::string is
        // undefined.
        store_.refuseDeclaration(std::string(call) + " \"" + (name ? name : "(null)") +
                                 "\": not served by the stand-in host");
        return Result::InvalidName;
    }

  private:
    ParameterStore& store_;
};

}  // namespace qv::host
