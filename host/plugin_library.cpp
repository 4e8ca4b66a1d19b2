#include "host/plugin_library.h"

#include "CHOP_Records.h"
#include "SOP_CPlusPlusBase.h"
#include "host/host_error.h"
#include "host/host_string.h"
#include "host/operator_factory.h"
#include "platform/library.h"

namespace qv::host {

namespace {

struct InfoStrings {
    HostString opType, opLabel, opIcon, authorName, authorEmail, pythonVersion;

    void attach(TD::OP_CustomOPInfo& info) {
        info.opType = &opType;
        info.opLabel = &opLabel;
        info.opIcon = &opIcon;
        info.authorName = &authorName;
        info.authorEmail = &authorEmail;
        info.pythonVersion = &pythonVersion;
    }

    void read(const TD::OP_CustomOPInfo& custom, PluginInfo& info) const {
        info.opType = opType.text();
        info.opLabel = opLabel.text();
        info.opIcon = opIcon.text();
        info.authorName = authorName.text();
        info.authorEmail = authorEmail.text();
        info.minInputs = custom.minInputs;
        info.maxInputs = custom.maxInputs;
        info.majorVersion = custom.majorVersion;
        info.minorVersion = custom.minorVersion;
        info.cookOnStart = custom.cookOnStart;
    }
};

template <class Record>
void fill(void* symbol, const char* exportName, const std::string& path, PluginInfo& info) {
    using Fill = void (*)(Record*);
    Record record;
    InfoStrings strings;
    strings.attach(record.customOPInfo);
    try {
        reinterpret_cast<Fill>(symbol)(&record);
    } catch (...) {
        throw HostError(path + ": " + exportName + " threw an exception");
    }
    info.apiVersion = record.apiVersion;
    strings.read(record.customOPInfo, info);
}

}  // namespace

PluginLibrary PluginLibrary::load(const std::string& path) {
    auto library = std::make_shared<platform::Library>(platform::Library::open(path));
    if (!library->isLoaded())
        throw HostError("cannot load plug-in library " + path + ": " + library->error());

    PluginLibrary plugin;
    plugin.path_ = path;
    const char* names[3] = {};
    if (void* fillChop = library->symbol("FillCHOPPluginInfo")) {
        plugin.info_.family = OperatorFamily::Chop;
        names[1] = "CreateCHOPInstance";
        names[2] = "DestroyCHOPInstance";
        fill<TD::CHOP_PluginInfo>(fillChop, "FillCHOPPluginInfo", path, plugin.info_);
    } else if (void* fillSop = library->symbol("FillSOPPluginInfo")) {
        plugin.info_.family = OperatorFamily::Sop;
        names[1] = "CreateSOPInstance";
        names[2] = "DestroySOPInstance";
        fill<SOP_PluginInfo>(fillSop, "FillSOPPluginInfo", path, plugin.info_);
    } else {
        throw HostError(path +
                        " is not an operator plug-in: it exports neither FillCHOPPluginInfo nor "
                        "FillSOPPluginInfo");
    }
    plugin.create_ = library->symbol(names[1]);
    if (!plugin.create_)
        throw HostError(path + " lacks the export " + names[1]);
    plugin.destroy_ = library->symbol(names[2]);
    if (!plugin.destroy_)
        throw HostError(path + " lacks the export " + names[2]);

    const auto& info = plugin.info_;
    if (info.family == OperatorFamily::Chop && info.apiVersion != 8 && info.apiVersion != 9)
        throw HostError(path + ": CHOP API version " + std::to_string(info.apiVersion) +
                        " is not supported (8 or 9)");
    if (info.family == OperatorFamily::Sop && info.apiVersion != 2)
        throw HostError(path + ": SOP API version " + std::to_string(info.apiVersion) +
                        " is not supported (2)");
    plugin.library_ = std::move(library);
    return plugin;
}

std::unique_ptr<ChopInstance> PluginLibrary::createChop(const TD::OP_NodeInfo& node) const {
    if (info_.family != OperatorFamily::Chop)
        throw HostError(path_ + " is not a CHOP plug-in");
    std::unique_ptr<ChopInstance> op;
    try {
        op = info_.apiVersion == 8 ? createChopApi8(create_, destroy_, node, library_)
                                   : createChopApi9(create_, destroy_, node, library_);
    } catch (const HostError&) {
        throw;
    } catch (...) {
        throw HostError(path_ + ": CreateCHOPInstance threw an exception");
    }
    if (!op)
        throw HostError(path_ + ": CreateCHOPInstance returned no instance");
    return op;
}

std::unique_ptr<SopInstance> PluginLibrary::createSop(const TD::OP_NodeInfo& node) const {
    if (info_.family != OperatorFamily::Sop)
        throw HostError(path_ + " is not a SOP plug-in");
    std::unique_ptr<SopInstance> op;
    try {
        op = ::qv::host::createSop(create_, destroy_, node, library_);
    } catch (...) {
        throw HostError(path_ + ": CreateSOPInstance threw an exception");
    }
    if (!op)
        throw HostError(path_ + ": CreateSOPInstance returned no instance");
    return op;
}

}  // namespace qv::host
