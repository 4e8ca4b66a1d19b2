// Host-side instances of 2020-generation operators built in this process (tests, built-in
// nodes).
#pragma once

#include <functional>
#include <memory>

#include "host/operator_instance.h"
#include "host/v2020/sdk.h"

namespace qv::host::v2020 {

// destroy deletes the operator through its own type; the CHOP base's destructor is protected.
std::unique_ptr<ChopInstance> wrapChop(::CHOP_CPlusPlusBase* op,
                                       std::function<void(::CHOP_CPlusPlusBase*)> destroy,
                                       std::shared_ptr<const void> keepAlive);
std::unique_ptr<SopInstance> wrapSop(::SOP_CPlusPlusBase* op,
                                     std::function<void(::SOP_CPlusPlusBase*)> destroy,
                                     std::shared_ptr<const void> keepAlive);

template <class Op>
std::unique_ptr<ChopInstance> adoptChop(std::unique_ptr<Op> op) {
    return wrapChop(
        op.release(), [](::CHOP_CPlusPlusBase* p) { delete static_cast<Op*>(p); }, nullptr);
}

template <class Op>
std::unique_ptr<SopInstance> adoptSop(std::unique_ptr<Op> op) {
    return wrapSop(
        op.release(), [](::SOP_CPlusPlusBase* p) { delete static_cast<Op*>(p); }, nullptr);
}

}  // namespace qv::host::v2020
