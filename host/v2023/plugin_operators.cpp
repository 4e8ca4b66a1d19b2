// Plug-in info and instances of the 2023 generation.
#include "CHOP_CPlusPlusBase.h"
#include "host/operator_factory.h"
#include "host/plugin_info_reader.h"
#include "host/plugin_operator.h"
#include "host/v2023/adopt.h"
#include "host/v2023/host_string.h"
#include "host/v2023/inputs.h"
#include "host/v2023/parameter_manager.h"

namespace qv::host::v2023 {

using ChopOperator = ChopPluginOperator<TD::CHOP_CPlusPlusBase, Sdk>;

// fill is the library's FillCHOPPluginInfo entry point as an untyped address. The name is passed
// along with the path, and the family marks the result as a CHOP.
PluginInfo fillChopPluginInfo(void* fill, const std::string& path) {
    return readPluginInfo<TD::CHOP_PluginInfo, HostString>(fill, "FillCHOPPluginInfo", path,
                                                           OperatorFamily::Chop);
}

std::unique_ptr<ChopInstance> createChop(void* create, void* destroy, const NodeIdentity& node,
                                         std::shared_ptr<const void> library) {
    // info and the strings it points to are only sure to last for the create call: info is a
    // local, and the paths belong to node.
    TD::OP_NodeInfo info{};
    info.opPath = node.path.c_str();
    info.opId = node.id;
    info.pluginPath = node.pluginPath.c_str();
    auto* op = reinterpret_cast<CREATECHOPINSTANCE>(create)(&info);
    // A plug-in may decline to create an instance. The library handle passed in is then let go on
    // return.
    if (!op)
        return nullptr;
    // The operator keeps the library handle next to the destroy function, whose code lies in that
    // library and must still be loaded when it is called.
    return std::make_unique<ChopOperator>(op, reinterpret_cast<DESTROYCHOPINSTANCE>(destroy),
                                          std::move(library));
}

std::unique_ptr<ChopInstance> wrapChop(TD::CHOP_CPlusPlusBase* op,
                                       std::function<void(TD::CHOP_CPlusPlusBase*)> destroy,
                                       std::shared_ptr<const void> keepAlive) {
    return std::make_unique<ChopOperator>(op, std::move(destroy), std::move(keepAlive));
}

}  // namespace qv::host::v2023
