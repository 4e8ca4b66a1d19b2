// What the three entry points of each reader library do. The entry points themselves stay in
// each library's plugin.cpp, where the host looks them up by name; nothing here lets an
// exception out.
#pragma once

#include "SOP_CPlusPlusBase.h"

namespace qv::readers {

// Fills the plug-in record that the host asks each reader library for once per load.
void fillReaderPluginInfo(SOP_PluginInfo* info, const char* opType, const char* label,
                          const char* icon) noexcept;

// A new operator for one node, or null when it could not be made.
template <class Operator>
SOP_CPlusPlusBase* createReader(const OP_NodeInfo* info) noexcept {
    try {
        return new Operator(info);
    } catch (...) {
        return nullptr;
    }
}

void destroyReader(SOP_CPlusPlusBase* instance) noexcept;

}  // namespace qv::readers
