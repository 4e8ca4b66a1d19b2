/*
 * Fills in the host's plug-in record: the caller supplies type, label and icon, the rest is the
 * same for each reader.
 */
#include "picture_readers/common/reader_plugin_info.h"

namespace qv::readers {

void fillReaderPluginInfo(SOP_PluginInfo* info, const char* opType, const char* label,
                          const char* icon) {
    if (info == nullptr) {
        return;
    }
    info->apiVersion = SOPCPlusPlusAPIVersion;
    OP_CustomOPInfo& op = info->customOPInfo;
    op.opType->setString(opType);
    op.opLabel->setString(label);
    op.opIcon->setString(icon);
    // A minimum and maximum of zero make the operator a generator without inputs.
    op.minInputs = 0;
    op.maxInputs = 0;
    op.authorName->setString(QV_AUTHOR_NAME);
    op.authorEmail->setString(QV_AUTHOR_EMAIL);
}

}  // namespace qv::readers
