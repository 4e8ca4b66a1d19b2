// The node's OP_Context: these plug-ins use neither Python nor CUDA, so every call traps.
#pragma once

#include "CPlusPlus_Common.h"
#include "tests/integration/msabi/runtime/trap_slots.h"

namespace qv::msabi::v2023 {

// Reports every use of the context to the call log and holds no state of its own. Ordinary and
// reserved functions go through QV_UNSERVED with the class and function name, while the destructor
// calls the log directly.
class HostContext final : public TD::OP_Context {
  public:
    // Destruction is logged whoever causes it, so host code must not delete a HostContext or let
    // one go out of scope either.
    ~HostContext() override { callLog().trap(kName, "the destructor"); }

    // The macro's value serves as the result here and for the bool below, so it must convert to
    // both.
    PyObject* createArgumentsTuple(int, void*) override {
        return QV_UNSERVED(kName, "createArgumentsTuple");
    }
    PyObject* callPythonCallback(const char*, PyObject*, PyObject*, void*) override {
        return QV_UNSERVED(kName, "callPythonCallback");
    }
    bool beginCUDAOperations(void*) override { return QV_UNSERVED(kName, "beginCUDAOperations"); }
    void endCUDAOperations(void*) override { QV_UNSERVED(kName, "endCUDAOperations"); }

    QV_TRAP_SLOTS(kName)

  private:
    static constexpr const char* kName = "OP_Context";

    // Being private does not hide these from a caller: a virtual call checks access against the
    // base class, then lands here. Each reserved function has its own override so that the log
    // shows which number was called.
    void* reservedFunc0() override { return QV_UNSERVED(kName, "reservedFunc0"); }
    void* reservedFunc1() override { return QV_UNSERVED(kName, "reservedFunc1"); }
    void* reservedFunc2() override { return QV_UNSERVED(kName, "reservedFunc2"); }
    void* reservedFunc3() override { return QV_UNSERVED(kName, "reservedFunc3"); }
    void* reservedFunc4() override { return QV_UNSERVED(kName, "reservedFunc4"); }
    void* reservedFunc5() override { return QV_UNSERVED(kName, "reservedFunc5"); }
    void* reservedFunc6() override { return QV_UNSERVED(kName, "reservedFunc6"); }
    void* reservedFunc7() override { return QV_UNSERVED(kName, "reservedFunc7"); }
    void* reservedFunc8() override { return QV_UNSERVED(kName, "reservedFunc8"); }
    void* reservedFunc9() override { return QV_UNSERVED(kName, "reservedFunc9"); }
    void* reservedFunc10() override { return QV_UNSERVED(kName, "reservedFunc10"); }
    void* reservedFunc11() override { return QV_UNSERVED(kName, "reservedFunc11"); }
    void* reservedFunc12() override { return QV_UNSERVED(kName, "reservedFunc12"); }
    void* reservedFunc13() override { return QV_UNSERVED(kName, "reservedFunc13"); }
    void* reservedFunc14() override { return QV_UNSERVED(kName, "reservedFunc14"); }
};

}  // namespace qv::msabi::v2023
