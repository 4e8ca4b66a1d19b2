// Fill*PluginInfo as the 2020-generation host calls it: every text of the operator's
// description through a host OP_String. Prints the operator line as qvhost --info does.
#pragma once

#include "CPlusPlus_Common.h"
#include "tests/integration/msabi/runtime/console.h"
#include "tests/integration/msabi/runtime/guarded.h"
#include "tests/integration/msabi/v2020/host_string.h"

namespace qv::msabi::v2020 {

// Runs the plug-in's fill function on a new PluginInfo whose six text fields each point at a
// HostString of their own, then prints what arrived. Only the API version and the single setting
// of type and label are checked; the other texts are merely counted.
template <class PluginInfo>
void fillPluginInfo(void (*fill)(PluginInfo*), const char* family, int apiVersion) {
    auto* info = new PluginInfo;
    HostString* texts[6];
    for (auto*& t : texts)
        t = new HostString;
    OP_CustomOPInfo& op = info->customOPInfo;
    // The strings must be attached before fill runs, because the plug-in writes through these
    // pointers.
    op.opType = texts[0];
    op.opLabel = texts[1];
    op.opIcon = texts[2];
    op.authorName = texts[3];
    op.authorEmail = texts[4];
    op.pythonVersion = texts[5];
    guarded("Fill*PluginInfo", [&] { fill(info); });
    say("node n: %s \"%s\" (%s), API %d, version %d.%d\n", family, texts[0]->text(),
        texts[1]->text(), info->apiVersion, op.majorVersion, op.minorVersion);
    say("  texts set (type, label, icon, author, e-mail, Python): %d %d %d %d %d %d\n",
        texts[0]->sets(), texts[1]->sets(), texts[2]->sets(), texts[3]->sets(), texts[4]->sets(),
        texts[5]->sets());
    callLog().expect(info->apiVersion == apiVersion, "API version %d, not %d", info->apiVersion,
                     apiVersion);
    // A type set twice fails just like one never set, although the printed line would look normal.
    callLog().expect(texts[0]->sets() == 1 && texts[1]->sets() == 1,
                     "the operator type and label were not set once each");
}

}  // namespace qv::msabi::v2020
