// The three C entry points of the plug-in; nothing else is exported.
#include "CHOP_CPlusPlusBase.h"
#include "laser_output/operator/rayforge.h"
#include "platform/entry_guard.h"

#ifndef QV_AUTHOR_NAME
#define QV_AUTHOR_NAME ""
#endif
#ifndef QV_AUTHOR_EMAIL
#define QV_AUTHOR_EMAIL ""
#endif

using qv::guardEntry;

namespace {

// Leaves out a field whose string object is null instead of dereferencing it.
void setText(TD::OP_String* target, const char* text) {
    if (target != nullptr) {
        target->setString(text);
    }
}

}  // namespace

extern "C" {

DLLEXPORT void FillCHOPPluginInfo(TD::CHOP_PluginInfo* info) {
    if (info == nullptr) {
        return;
    }
    guardEntry([&] {
        info->apiVersion = TD::CHOPCPlusPlusAPIVersion;
        TD::OP_CustomOPInfo& op = info->customOPInfo;
        setText(op.opType, "Durirave");
        setText(op.opLabel, "QVT Laser");
        setText(op.authorName, QV_AUTHOR_NAME);
        setText(op.authorEmail, QV_AUTHOR_EMAIL);
        // With both limits at zero the operator takes no wired inputs; CHOPs and TOPs reach it
        // through parameters such as Cornerholdchop and Gridwarp.
        op.minInputs = 0;
        op.maxInputs = 0;
        op.majorVersion = 0;
        op.minorVersion = 6;
    });
}

DLLEXPORT TD::CHOP_CPlusPlusBase* CreateCHOPInstance(const TD::OP_NodeInfo* info) {
    // The host holds the new object until it hands it to DestroyCHOPInstance. The explicit return
    // type makes the lambda yield the base pointer instead of a Rayforge pointer.
    return guardEntry([&]() -> TD::CHOP_CPlusPlusBase* { return new qv::laser::Rayforge(info); });
}

DLLEXPORT void DestroyCHOPInstance(TD::CHOP_CPlusPlusBase* instance) {
    // The downcast relies on CreateCHOPInstance making nothing but Rayforge objects; deleting a
    // null instance does nothing.
    guardEntry([&] { delete static_cast<qv::laser::Rayforge*>(instance); });
}

}  // extern "C"
