// Drives QV.rayforge through the stand-in host: as a whole node, or with host parts and
// exact slice sizes and raw values that a host might deliver without clamping.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "CHOP_CPlusPlusBase.h"
#include "host/chop_channels.h"
#include "host/node.h"
#include "host/node_inputs.h"
#include "host/parameter_store.h"
#include "host/plugin_library.h"
#include "host/sop_geometry.h"
#include "host/top_texture.h"
#include "host/v2023/inputs.h"
#include "platform/library.h"

namespace rayforge_test {

const qv::host::PluginLibrary& rayforgeLibrary();
std::unique_ptr<qv::host::Node> makeNode(const std::string& name = "laser");

qv::host::SopGeometry openLine(float x0, float y0, float x1, float y1);
// A closed square and a closed 32-point circle with per-point colours.
qv::host::SopGeometry squareAndCircle();

// The named output channel of the node's last cook; fails the test when it is missing.
const std::vector<float>& channel(const qv::host::Node& node, std::string_view name);
std::vector<std::string> channelNames(const qv::host::ChopChannels& output);
bool allZero(const qv::host::ChopChannels& output);

// The host's inputs, but serving chosen parameters with raw values, or throwing.
class RawInputs final : public qv::host::v2023::Inputs {
  public:
    using Inputs::Inputs;

    void setDouble(const std::string& name, double value) { doubles_[name] = value; }
    void setInt(const std::string& name, int32_t value) { ints_[name] = value; }
    void throwOn(const std::string& name) { throwing_.insert(name); }
    void clear();

    double getParDouble(const char* name, int32_t index) const override;
    bool getParDouble2(const char* name, double& v0, double& v1) const override;
    bool getParDouble3(const char* name, double& v0, double& v1, double& v2) const override;
    int32_t getParInt(const char* name, int32_t index) const override;
    bool getParInt2(const char* name, int32_t& v0, int32_t& v1) const override;
    const char* getParString(const char* name) const override;
    const char* getParFilePath(const char* name) const override;
    const TD::OP_CHOPInput* getParCHOP(const char* name) const override;
    const TD::OP_SOPInput* getParSOP(const char* name) const override;
    const TD::OP_TOPInput* getParTOP(const char* name) const override;

  private:
    void maybeThrow(const char* name) const;

    std::map<std::string, double> doubles_;
    std::map<std::string, int32_t> ints_;
    std::set<std::string> throwing_;
};

// One instance made by the plug-in's exports, cooked by hand through the SDK with host parts.
class Rig {
  public:
    struct Slice {
        std::vector<std::string> names;
        std::vector<std::vector<float>> channels;
        float sampleRate = 0.0f;
        bool allZero() const;
        bool allFinite() const;
        const std::vector<float>* find(std::string_view name) const;
    };

    Rig();
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;
    ~Rig();

    void setSop(qv::host::SopGeometry geometry);
    void setChop(const std::string& parameter, qv::host::ChopChannels channels);
    void setTop(const std::string& parameter, qv::host::TopTexture texture);
    void clearReference(const std::string& parameter);

    // One cook of exactly `samples` samples per channel, into buffers prefilled with `fill`.
    // rename, when given, replaces the name of that output channel before the cook.
    Slice cook(int32_t samples, float fill = 0.0f, std::pair<std::string, std::string> rename = {});
    std::string error();

    qv::host::ParameterStore store;
    std::shared_ptr<qv::host::DownloadQueue> downloads;
    qv::host::NodeInputs inputs;
    RawInputs raw;
    // Made by the plug-in's CreateCHOPInstance, destroyed by its DestroyCHOPInstance.
    TD::CHOP_CPlusPlusBase* op = nullptr;

  private:
    static qv::platform::Library openRayforge();
    qv::platform::Library library_;
    DESTROYCHOPINSTANCE destroy_ = nullptr;
};

}  // namespace rayforge_test
