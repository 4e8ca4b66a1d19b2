/*
 * Opens a plug-in library, tells its family by the fill export it has, and makes operator
 * instances through its create and destroy exports. load does the checking once: exports first,
 * then the API version. createChop and createSop rely on that and choose the SDK generation to
 * build with. Each passes the shared library handle on, so an instance can outlive the
 * PluginLibrary it came from.
 */
#include "host/plugin_library.h"

#include "host/host_error.h"
#include "host/operator_factory.h"
#include "platform/library.h"

namespace qv::host {

PluginLibrary PluginLibrary::load(const std::string& path) {
    Result<platform::Library> opened = platform::Library::open(path);
    if (!opened)
        throw HostError("cannot load plug-in library " + path + ": " + opened.error().text);
    auto library = std::make_shared<platform::Library>(std::move(opened).value());

    PluginLibrary plugin;
    plugin.path_ = path;
    const char* names[3] = {};
    // CHOP is looked up first, so a library that exports both fill functions is loaded as a CHOP.
    if (void* fillChop = library->symbol("FillCHOPPluginInfo")) {
        names[1] = "CreateCHOPInstance";
        names[2] = "DestroyCHOPInstance";
        // The info is read with the 2023 record before the version is known, since the version is
        // itself part of that record.
        plugin.info_ = v2023::fillChopPluginInfo(fillChop, path);
    } else if (void* fillSop = library->symbol("FillSOPPluginInfo")) {
        names[1] = "CreateSOPInstance";
        names[2] = "DestroySOPInstance";
        plugin.info_ = v2020::fillSopPluginInfo(fillSop, path);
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

    // createChop treats every version but 8 as the 2023 generation, so a version newly accepted
    // here needs a matching choice there.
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

std::unique_ptr<ChopInstance> PluginLibrary::createChop(const NodeIdentity& node) const {
    if (info_.family != OperatorFamily::Chop)
        throw HostError(path_ + " is not a CHOP plug-in");
    std::unique_ptr<ChopInstance> op;
    try {
        op = info_.apiVersion == 8 ? v2020::createChop(create_, destroy_, node, library_)
                                   : v2023::createChop(create_, destroy_, node, library_);
    } catch (const HostError&) {
        // Passed on unchanged, as the handler below would replace its message with the general
        // one.
        throw;
    } catch (...) {
        throw HostError(path_ + ": CreateCHOPInstance threw an exception");
    }
    if (!op)
        throw HostError(path_ + ": CreateCHOPInstance returned no instance");
    return op;
}

std::unique_ptr<SopInstance> PluginLibrary::createSop(const NodeIdentity& node) const {
    if (info_.family != OperatorFamily::Sop)
        throw HostError(path_ + " is not a SOP plug-in");
    std::unique_ptr<SopInstance> op;
    try {
        // load accepts only version 2 for SOPs, so there is no generation to choose.
        op = v2020::createSop(create_, destroy_, node, library_);
    } catch (...) {
        throw HostError(path_ + ": CreateSOPInstance threw an exception");
    }
    if (!op)
        throw HostError(path_ + ": CreateSOPInstance returned no instance");
    return op;
}

}  // namespace qv::host
