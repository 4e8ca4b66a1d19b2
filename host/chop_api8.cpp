/*
 * Wraps operators of the api8 base class as ChopInstance objects, built either from a plugin
 * library's untyped create and destroy pointers or from an operator object that already exists.
 */
#include "api8/CHOP_CPlusPlusBase.h"
#include "host/operator_factory.h"
#include "host/plugin_operator.h"

namespace qv::host {

using Api8Operator = ChopPluginOperator<::CHOP_CPlusPlusBase>;

std::unique_ptr<ChopInstance> createChopApi8(void* create, void* destroy,
                                             const TD::OP_NodeInfo& node,
                                             std::shared_ptr<const void> library) {
    using Create = ::CHOP_CPlusPlusBase* (*)(const TD::OP_NodeInfo*);
    using Destroy = void (*)(::CHOP_CPlusPlusBase*);
    // The cast checks nothing, so the caller must pass functions with exactly these two
    // signatures.
    auto* op = reinterpret_cast<Create>(create)(&node);
    if (!op)
        return nullptr;
    return std::make_unique<Api8Operator>(op, reinterpret_cast<Destroy>(destroy),
                                          std::move(library));
}

std::unique_ptr<ChopInstance> adoptChopApi8(std::unique_ptr<::CHOP_CPlusPlusBase> op) {
    // Ownership moves from the unique_ptr to the wrapper; the lambda takes the place of a
    // library's destroy function and deletes the object.
    return std::make_unique<Api8Operator>(
        op.release(), [](::CHOP_CPlusPlusBase* p) { std::unique_ptr<::CHOP_CPlusPlusBase>{p}; },
        nullptr);
}

}  // namespace qv::host
