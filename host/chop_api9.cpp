/*
 * Does the same wrapping for the base class in the TD namespace, so that callers handle operators
 * of this SDK generation through ChopInstance too.
 */
#include "CHOP_CPlusPlusBase.h"
#include "host/operator_factory.h"
#include "host/plugin_operator.h"

namespace qv::host {

using Api9Operator = ChopPluginOperator<TD::CHOP_CPlusPlusBase>;

std::unique_ptr<ChopInstance> createChopApi9(void* create, void* destroy,
                                             const TD::OP_NodeInfo& node,
                                             std::shared_ptr<const void> library) {
    using Create = TD::CHOP_CPlusPlusBase* (*)(const TD::OP_NodeInfo*);
    using Destroy = void (*)(TD::CHOP_CPlusPlusBase*);
    auto* op = reinterpret_cast<Create>(create)(&node);
    // With no operator there is nothing to destroy: the caller gets null, and this call's share of
    // the library is dropped.
    if (!op)
        return nullptr;
    return std::make_unique<Api9Operator>(op, reinterpret_cast<Destroy>(destroy),
                                          std::move(library));
}

std::unique_ptr<ChopInstance> adoptChop(std::unique_ptr<TD::CHOP_CPlusPlusBase> op) {
    // No library is held, because the object did not come from one.
    return std::make_unique<Api9Operator>(
        op.release(), [](TD::CHOP_CPlusPlusBase* p) { std::unique_ptr<TD::CHOP_CPlusPlusBase>{p}; },
        nullptr);
}

}  // namespace qv::host
