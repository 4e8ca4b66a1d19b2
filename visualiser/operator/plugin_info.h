// What the Glowscope library tells the host about its operator type.
#pragma once

#include "CHOP_CPlusPlusBase.h"

namespace qv::glowscope {

void fillPluginInfo(CHOP_PluginInfo& info);

}  // namespace qv::glowscope
