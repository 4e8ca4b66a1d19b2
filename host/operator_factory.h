// The SDK generations the host speaks: each makes host-side instances from a plug-in
// library's exports and reads its plug-in info. A CHOP library's info is read through the
// 2023 record, whose fields an API-8 plug-in fills in the same places.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/operator_instance.h"
#include "host/plugin_info.h"

namespace qv::host {

// The node an instance is made for.
struct NodeIdentity {
    std::string path;
    uint32_t id = 0;
    std::string pluginPath;
};

// create and destroy are the library's exports and library keeps them loaded. Null when
// the create export returned null. The fill functions throw HostError when the export throws.
namespace v2023 {
PluginInfo fillChopPluginInfo(void* fill, const std::string& path);
std::unique_ptr<ChopInstance> createChop(void* create, void* destroy, const NodeIdentity& node,
                                         std::shared_ptr<const void> library);
}  // namespace v2023

namespace v2020 {
PluginInfo fillSopPluginInfo(void* fill, const std::string& path);
std::unique_ptr<ChopInstance> createChop(void* create, void* destroy, const NodeIdentity& node,
                                         std::shared_ptr<const void> library);
std::unique_ptr<SopInstance> createSop(void* create, void* destroy, const NodeIdentity& node,
                                       std::shared_ptr<const void> library);
}  // namespace v2020

}  // namespace qv::host
