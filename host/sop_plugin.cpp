/*
 * Wraps a SOP_CPlusPlusBase in the host's SopInstance, either made by a plug-in library or handed
 * over by the caller. Both ways pass the wrapper the function that destroys the operator.
 */
#include "SOP_CPlusPlusBase.h"
#include "host/operator_factory.h"
#include "host/plugin_operator.h"

namespace qv::host {

using SopOperator = SopPluginOperator<::SOP_CPlusPlusBase>;

// The two addresses are cast unchecked, so they must be functions of exactly these types. A create
// call that returns null gives a null result.
std::unique_ptr<SopInstance> createSop(void* create, void* destroy, const TD::OP_NodeInfo& node,
                                       std::shared_ptr<const void> library) {
    using Create = ::SOP_CPlusPlusBase* (*)(const TD::OP_NodeInfo*);
    using Destroy = void (*)(::SOP_CPlusPlusBase*);
    auto* op = reinterpret_cast<Create>(create)(&node);
    if (!op)
        return nullptr;
    return std::make_unique<SopOperator>(op, reinterpret_cast<Destroy>(destroy),
                                         std::move(library));
}

// Ownership passes to the wrapper as a raw pointer; its destroy function puts it back into a
// unique_ptr, which deletes it. There is no library to hold.
std::unique_ptr<SopInstance> adoptSop(std::unique_ptr<::SOP_CPlusPlusBase> op) {
    return std::make_unique<SopOperator>(
        op.release(), [](::SOP_CPlusPlusBase* p) { std::unique_ptr<::SOP_CPlusPlusBase>{p}; },
        nullptr);
}

}  // namespace qv::host
