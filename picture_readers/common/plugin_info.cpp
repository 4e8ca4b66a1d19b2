/*
 * Fills the host's plug-in record for a reader that takes no inputs; info must point to a valid
 * record, and exceptions from the host's strings reach the caller.
 */
#include "picture_readers/common/plugin_info.h"

namespace qv::readers {

void fillReaderPluginInfo(SOP_PluginInfo* info, const char* opType, const char* label,
                          const char* icon) {
    info->apiVersion = SOPAPIVERSION;
    OP_CustomOPInfo& op = info->customOPInfo;
    op.opType->setString(opType);
    op.opLabel->setString(label);
    op.opIcon->setString(icon);
    op.minInputs = 0;
    op.maxInputs = 0;
    op.authorName->setString(QV_AUTHOR_NAME);
    op.authorEmail->setString(QV_AUTHOR_EMAIL);
}

}  // namespace qv::readers
