// A loaded plug-in library: its three exports, its plug-in info, and instances made from it.
// Instances keep the library loaded until the last of them is destroyed.
#pragma once

#include <memory>
#include <string>

#include "host/operator_factory.h"
#include "host/operator_instance.h"
#include "host/plugin_info.h"

namespace qv::platform {
class Library;
}

namespace qv::host {

class PluginLibrary {
  public:
    // Loads the library, finds FillCHOPPluginInfo/CreateCHOPInstance/DestroyCHOPInstance or
    // the SOP trio, and fills the plug-in info. Throws HostError with a clear message when the
    // library cannot be loaded, lacks an export or reports an API version this host lacks.
    static PluginLibrary load(const std::string& path);

    const PluginInfo& info() const { return info_; }
    const std::string& path() const { return path_; }

    // Null never: a create export that returns null is a HostError.
    std::unique_ptr<ChopInstance> createChop(const NodeIdentity& node) const;
    std::unique_ptr<SopInstance> createSop(const NodeIdentity& node) const;

  private:
    PluginLibrary() = default;

    std::shared_ptr<const platform::Library> library_;
    std::string path_;
    PluginInfo info_;
    void* create_ = nullptr;
    void* destroy_ = nullptr;
};

}  // namespace qv::host
