// Calls a library's Fill*PluginInfo export with one SDK generation's record (Record, with
// its string type HostString) and reads what the plug-in filled in.
#pragma once

#include <string>

#include "host/host_error.h"
#include "host/plugin_info.h"

namespace qv::host {

// fill must point to a function taking a Record*, since the cast cannot check it. Record has to
// match the layout the library was built with.
template <class Record, class HostString>
PluginInfo readPluginInfo(void* fill, const char* exportName, const std::string& path,
                          OperatorFamily family) {
    Record record{};
    // The plug-in writes its texts through pointers to these locals, so they must be hooked up
    // before the call and read before returning.
    HostString opType, opLabel, opIcon, authorName, authorEmail, pythonVersion;
    auto& custom = record.customOPInfo;
    custom.opType = &opType;
    custom.opLabel = &opLabel;
    custom.opIcon = &opIcon;
    custom.authorName = &authorName;
    custom.authorEmail = &authorEmail;
    custom.pythonVersion = &pythonVersion;
    try {
        reinterpret_cast<void (*)(Record*)>(fill)(&record);
    } catch (...) {
        throw HostError(path + ": " + exportName + " threw an exception");
    }
    PluginInfo info;
    info.family = family;
    info.apiVersion = record.apiVersion;
    info.opType = opType.text();
    info.opLabel = opLabel.text();
    info.opIcon = opIcon.text();
    info.authorName = authorName.text();
    info.authorEmail = authorEmail.text();
    info.minInputs = custom.minInputs;
    info.maxInputs = custom.maxInputs;
    info.majorVersion = custom.majorVersion;
    info.minorVersion = custom.minorVersion;
    // Compiled in only for a Record whose customOPInfo has the field; for others the default in
    // PluginInfo stands.
    if constexpr (requires { custom.cookOnStart; })
        info.cookOnStart = custom.cookOnStart;
    return info;
}

}  // namespace qv::host
