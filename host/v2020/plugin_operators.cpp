// Plug-in info and instances of the 2020 generation.
#include "host/operator_factory.h"
#include "host/plugin_info_reader.h"
#include "host/plugin_operator.h"
#include "host/v2020/adopt.h"
#include "host/v2020/host_string.h"
#include "host/v2020/inputs.h"
#include "host/v2020/parameter_manager.h"
#include "host/v2020/sop_output.h"

namespace qv::host::v2020 {

using ChopOperator = ChopPluginOperator<::CHOP_CPlusPlusBase, Sdk>;
using SopOperator = SopPluginOperator<::SOP_CPlusPlusBase, Sdk>;

namespace {

::OP_NodeInfo nodeInfo(const NodeIdentity& node) {
    ::OP_NodeInfo info{};
    // The paths are borrowed from node's strings, so the result must not outlive node. Fields not
    // assigned here stay zero.
    info.opPath = node.path.c_str();
    info.opId = node.id;
    info.pluginPath = node.pluginPath.c_str();
    return info;
}

}  // namespace

// fill is the untyped address of the library's export; the template arguments supply this
// generation's info struct and string class.
PluginInfo fillSopPluginInfo(void* fill, const std::string& path) {
    return readPluginInfo<::SOP_PluginInfo, HostString>(fill, "FillSOPPluginInfo", path,
                                                        OperatorFamily::Sop);
}

// Both addresses are cast without a check, so the caller must pass exports of a CHOP library of
// this generation. The library pointer moves into the operator, so the plug-in's code can stay
// loaded as long as the instance that runs it.
std::unique_ptr<ChopInstance> createChop(void* create, void* destroy, const NodeIdentity& node,
                                         std::shared_ptr<const void> library) {
    // Lives on the stack until this function returns, as do the borrowed paths' guarantees: node
    // has to stay valid throughout the create call.
    const ::OP_NodeInfo info = nodeInfo(node);
    auto* op = reinterpret_cast<CREATECHOPINSTANCE>(create)(&info);
    // With no instance there is nothing to destroy, so the destroy export is not called and the
    // caller gets null.
    if (!op)
        return nullptr;
    return std::make_unique<ChopOperator>(op, reinterpret_cast<DESTROYCHOPINSTANCE>(destroy),
                                          std::move(library));
}

// Follows the same steps as createChop, with the SOP function types, and likewise returns null
// when the plug-in creates nothing.
std::unique_ptr<SopInstance> createSop(void* create, void* destroy, const NodeIdentity& node,
                                       std::shared_ptr<const void> library) {
    const ::OP_NodeInfo info = nodeInfo(node);
    auto* op = reinterpret_cast<CREATESOPINSTANCE>(create)(&info);
    if (!op)
        return nullptr;
    return std::make_unique<SopOperator>(op, reinterpret_cast<DESTROYSOPINSTANCE>(destroy),
                                         std::move(library));
}

// Takes an operator that already exists, so no create call or node info is involved. destroy must
// match how op was allocated; keepAlive may be null, as adoptChop passes it for operators compiled
// into this process.
std::unique_ptr<ChopInstance> wrapChop(::CHOP_CPlusPlusBase* op,
                                       std::function<void(::CHOP_CPlusPlusBase*)> destroy,
                                       std::shared_ptr<const void> keepAlive) {
    return std::make_unique<ChopOperator>(op, std::move(destroy), std::move(keepAlive));
}

// The SOP counterpart, used by adoptSop under the same rules for destroy and keepAlive.
std::unique_ptr<SopInstance> wrapSop(::SOP_CPlusPlusBase* op,
                                     std::function<void(::SOP_CPlusPlusBase*)> destroy,
                                     std::shared_ptr<const void> keepAlive) {
    return std::make_unique<SopOperator>(op, std::move(destroy), std::move(keepAlive));
}

}  // namespace qv::host::v2020
