// Makes host-side operator instances: from a plug-in library's exports, or from an operator
// object built in this process (tests and built-in nodes).
#pragma once

#include <memory>

#include "host/operator_instance.h"

namespace TD {
class CHOP_CPlusPlusBase;
}
class CHOP_CPlusPlusBase;
class SOP_CPlusPlusBase;

namespace qv::host {

// create and destroy are the library's exports; library keeps it loaded. Null when the
// create export returned null.
std::unique_ptr<ChopInstance> createChopApi9(void* create, void* destroy,
                                             const TD::OP_NodeInfo& node,
                                             std::shared_ptr<const void> library);
std::unique_ptr<ChopInstance> createChopApi8(void* create, void* destroy,
                                             const TD::OP_NodeInfo& node,
                                             std::shared_ptr<const void> library);
std::unique_ptr<SopInstance> createSop(void* create, void* destroy, const TD::OP_NodeInfo& node,
                                       std::shared_ptr<const void> library);

std::unique_ptr<ChopInstance> adoptChop(std::unique_ptr<TD::CHOP_CPlusPlusBase> op);
std::unique_ptr<ChopInstance> adoptChopApi8(std::unique_ptr<::CHOP_CPlusPlusBase> op);
std::unique_ptr<SopInstance> adoptSop(std::unique_ptr<::SOP_CPlusPlusBase> op);

}  // namespace qv::host
