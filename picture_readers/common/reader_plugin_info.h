// The plug-in record that the host asks each reader library for once per load.
#pragma once

#include "SOP_CPlusPlusBase.h"

namespace qv::readers {

void fillReaderPluginInfo(SOP_PluginInfo* info, const char* opType, const char* label,
                          const char* icon);

}  // namespace qv::readers
