// Host-side instances of CHOP operators of the 2023 generation built in this process (tests).
#pragma once

#include <functional>
#include <memory>

#include "CHOP_CPlusPlusBase.h"
#include "host/operator_instance.h"

namespace qv::host::v2023 {

// destroy deletes the operator through its own type; the base's destructor is protected.
std::unique_ptr<ChopInstance> wrapChop(TD::CHOP_CPlusPlusBase* op,
                                       std::function<void(TD::CHOP_CPlusPlusBase*)> destroy,
                                       std::shared_ptr<const void> keepAlive);

template <class Op>
std::unique_ptr<ChopInstance> adoptChop(std::unique_ptr<Op> op) {
    return wrapChop(
        op.release(), [](TD::CHOP_CPlusPlusBase* p) { delete static_cast<Op*>(p); }, nullptr);
}

}  // namespace qv::host::v2023
