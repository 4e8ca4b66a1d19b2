/*
 * Fills in the description by which the host registers the operator: its names, author, version
 * and input limits.
 */
#include "visualiser/operator/plugin_info.h"

namespace qv::glowscope {

namespace {

void setText(OP_String* target, const char* text) {
    if (target != nullptr) {
        target->setString(text);
    }
}

}  // namespace

void fillPluginInfo(CHOP_PluginInfo& info) {
    info.apiVersion = 8;
    OP_CustomOPInfo& op = info.customOPInfo;
    setText(op.opType, "Glowscope");
    setText(op.opLabel, "Glowscope");
    setText(op.authorName, QV_AUTHOR_NAME);
    setText(op.authorEmail, QV_AUTHOR_EMAIL);
    // A node may stand without an input; its cook then returns early.
    op.minInputs = 0;
    op.maxInputs = 1;
    op.majorVersion = 0;
    op.minorVersion = 1;
}

}  // namespace qv::glowscope
