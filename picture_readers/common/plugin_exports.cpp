/*
 * Fills the host's record for a reader library and deletes reader instances, swallowing exceptions
 * in both. A null record is left untouched, and a throw halfway leaves the fields set so far.
 */
#include "picture_readers/common/plugin_exports.h"

namespace qv::readers {

void fillReaderPluginInfo(SOP_PluginInfo* info, const char* opType, const char* label,
                          const char* icon) noexcept {
    if (info == nullptr) {
        return;
    }
    try {
        info->apiVersion = SOPCPlusPlusAPIVersion;
        OP_CustomOPInfo& op = info->customOPInfo;
        op.opType->setString(opType);
        op.opLabel->setString(label);
        op.opIcon->setString(icon);
        // Readers take their data from a file, so the node accepts no inputs.
        op.minInputs = 0;
        op.maxInputs = 0;
        op.authorName->setString(QV_AUTHOR_NAME);
        op.authorEmail->setString(QV_AUTHOR_EMAIL);
    } catch (...) {
    }
}

void destroyReader(SOP_CPlusPlusBase* instance) noexcept {
    try {
        delete instance;
    } catch (...) {
    }
}

}  // namespace qv::readers
