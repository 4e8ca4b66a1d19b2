// One operator instance in the stand-in host, with its parameters, inputs and last output.
// It cooks the way the host does and reads back info channels, info table and texts.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/chop_channels.h"
#include "host/node_inputs.h"
#include "host/operator_instance.h"
#include "host/parameter_store.h"
#include "host/plugin_info.h"
#include "host/sop_geometry.h"
#include "host/time_slicer.h"
#include "host/top_texture.h"

namespace qv::host {

class PluginLibrary;

struct InfoTable {
    bool present = false;  // getInfoDATSize returned true
    int32_t rows = 0;
    int32_t cols = 0;
    bool byColumn = false;
    std::vector<std::vector<std::string>> cells;  // [row][column]
};

// When TOP downloads asked for in a cook get their data: at the start of the node's next
// cook, as the host does, or only when the test calls deliverDownloads().
enum class DownloadDelivery { NextCook, Manual };

class Node {
  public:
    // Creates an instance through the library's exports and declares its parameters.
    Node(std::string name, const PluginLibrary& library);
    // An operator built in this process (tests, built-in nodes).
    Node(std::string name, PluginInfo info, std::unique_ptr<ChopInstance> op);
    Node(std::string name, PluginInfo info, std::unique_ptr<SopInstance> op);
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
    ~Node();

    const std::string& name() const { return name_; }
    const std::string& path() const { return path_; }
    const PluginInfo& info() const { return info_; }
    OperatorFamily family() const { return info_.family; }

    // Parameters (HostError on unknown names, kinds, menu entries; see ParameterStore).
    const std::vector<Parameter>& parameters() const { return store_.parameters(); }
    const Parameter& parameter(std::string_view name) const { return store_.at(name); }
    // As typed; an empty text on a reference parameter also drops the data wired into it.
    void setPar(std::string_view name, std::string_view typed);
    void setParValue(std::string_view name, double value, int32_t component = 0) {
        store_.setNumber(name, value, component);
    }
    void setMenu(std::string_view name, std::string_view entry) { store_.setMenu(name, entry); }
    void setMenuIndex(std::string_view name, int32_t index) { store_.setMenuIndex(name, index); }
    void pulse(std::string_view name);

    // Wiring by value. The reference parameter must be declared with the matching kind.
    void setSop(std::string_view parameter, SopGeometry geometry, std::string_view source = "");
    void setChop(std::string_view parameter, ChopChannels channels, std::string_view source = "");
    void setTop(std::string_view parameter, TopTexture texture, std::string_view source = "");
    void clearReference(std::string_view parameter);
    void setInput(int32_t index, ChopChannels channels, std::string_view source = "");
    void setInput(int32_t index, SopGeometry geometry, std::string_view source = "");
    void clearInputs() { inputs_.clearInputs(); }

    // One host frame at fps frames per second.
    void cook(double fps = 60.0);

    void setDownloadDelivery(DownloadDelivery delivery) { delivery_ = delivery; }
    void deliverDownloads() { downloads_->deliverAll(); }
    const DownloadQueue& downloads() const { return *downloads_; }

    // Results of the last cook.
    const ChopChannels& chopOutput() const { return chopOutput_; }
    const SopGeometry& sopOutput() const { return sopOutput_; }
    const ChopGeneralInfo& chopGeneralInfo() const { return chopGeneralInfo_; }
    const SopGeneralInfo& sopGeneralInfo() const { return sopGeneralInfo_; }
    int64_t cookCount() const { return cookCount_; }
    int64_t samplesWritten() const { return samplesWritten_; }  // per channel, all cooks
    // Of the last cook of a CHOP, the thread CPU time of the operator's own calls, and of the
    // host making its records of wired data inside them (counted there, not here).
    std::chrono::nanoseconds operatorTime() const { return operatorTime_; }
    std::chrono::nanoseconds hostInputTime() const { return inputs_.viewTime(); }

    // Read from the operator on every call.
    std::vector<InfoChannel> infoChannels();
    InfoTable infoTable();
    std::string warning();
    std::string error();
    std::string popup();

    // Misuse the host saw: undeclared or wrong-kind getPar* calls, refused declarations and
    // SOP output calls, bad output info, exceptions that escaped the operator.
    std::vector<std::string> hostErrors() const;
    const std::vector<std::string>& undeclaredParameters() const {
        return inputs_.undeclaredParameters();
    }

  private:
    void start();
    void cookChop(double fps);
    void cookSop();
    void record(std::string message);
    std::string text(const char* call, std::string (OperatorInstance::*get)());
    const Parameter& referenceParameter(std::string_view name, ParameterKind kind) const;
    std::string sourcePath(std::string_view source) const;

    std::string name_;
    std::string path_;
    PluginInfo info_;
    ParameterStore store_;
    std::shared_ptr<DownloadQueue> downloads_;
    NodeInputs inputs_;
    std::unique_ptr<ChopInstance> chop_;
    std::unique_ptr<SopInstance> sop_;
    DownloadDelivery delivery_ = DownloadDelivery::NextCook;
    TimeSlicer slicer_;
    int64_t nextStartIndex_ = 0;
    ChopGeneralInfo chopGeneralInfo_;
    SopGeneralInfo sopGeneralInfo_;
    ChopChannels chopOutput_;
    SopGeometry sopOutput_;
    int64_t cookCount_ = 0;
    int64_t samplesWritten_ = 0;
    std::chrono::nanoseconds operatorTime_{};
    std::vector<std::string> errors_;
};

}  // namespace qv::host
