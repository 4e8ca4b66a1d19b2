// What a node's operator reads during a cook: its parameter values, the data wired into its
// reference parameters and its wired inputs, whatever SDK generation asks. Every misuse is
// recorded, never thrown.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "host/chop_channels.h"
#include "host/parameter_store.h"
#include "host/sop_geometry.h"
#include "host/top_texture.h"

namespace qv::host {

// What an SDK generation made of wired data to serve it (a CHOP, SOP or TOP input record);
// it lives as long as the data.
class WiredView {
  public:
    virtual ~WiredView() = default;
};

// Data wired into a node, with the path of the node it comes from.
template <class Data>
struct Wired {
    Data data;
    std::string path;
    mutable std::unique_ptr<WiredView> view;
};

class NodeInputs final {
  public:
    NodeInputs(const ParameterStore& store, std::shared_ptr<DownloadQueue> downloads);
    NodeInputs(const NodeInputs&) = delete;
    NodeInputs& operator=(const NodeInputs&) = delete;

    void setSop(const std::string& parameter, SopGeometry geometry, const std::string& path);
    void setChop(const std::string& parameter, ChopChannels channels, const std::string& path);
    void setTop(const std::string& parameter, TopTexture texture, const std::string& path);
    void clearReference(const std::string& parameter);
    void setInput(int32_t index, ChopChannels channels, const std::string& path);
    void setInput(int32_t index, SopGeometry geometry, const std::string& path);
    void clearInputs();
    // Changes whenever something is wired or unwired.
    uint64_t revision() const { return revision_; }

    // Every misuse seen so far, once each: undeclared names, wrong kinds, bad components.
    const std::vector<std::string>& errors() const { return errors_; }
    // The names asked for that were never declared, once each, in order.
    const std::vector<std::string>& undeclaredParameters() const { return undeclared_; }
    void record(std::string message) const;

    // Parameter values as the getPar* calls serve them, empty after a misuse; call names the
    // SDK call for the record. A menu serves its index as a number.
    std::optional<double> number(const char* name, const char* call, int32_t index) const;
    std::optional<int32_t> integer(const char* name, const char* call, int32_t index) const;
    const char* text(const char* name, const char* call) const;
    const char* filePath(const char* name, const char* call) const;

    // What a reference parameter names; null when it names nothing. Channels come padded to
    // one length and attribute lists to the point count.
    const Wired<ChopChannels>* chop(const char* name) const;
    const Wired<SopGeometry>* sop(const char* name) const;
    const Wired<TopTexture>* top(const char* name) const;

    // One past the last wired input, as the host's connectors count.
    int32_t numInputs() const;
    const Wired<ChopChannels>* inputChop(int32_t index) const;
    const Wired<SopGeometry>* inputSop(int32_t index) const;

    // The cook being made: host frames cooked before it and the frame rate.
    void setTime(int64_t frame, double fps) {
        frame_ = frame;
        fps_ = fps;
        viewTime_ = {};
    }
    int64_t frame() const { return frame_; }
    double fps() const { return fps_; }

    // Thread CPU time of this cook that the host spent making an SDK generation's records of
    // wired data (a SOP's copy above all), which happens inside the operator's calls: measured
    // apart so that the operator's own time can be told.
    void addViewTime(std::chrono::nanoseconds t) const { viewTime_ += t; }
    std::chrono::nanoseconds viewTime() const { return viewTime_; }
    DownloadQueue& downloads() const { return *downloads_; }
    const std::shared_ptr<DownloadQueue>& downloadQueue() const { return downloads_; }

  private:
    struct Input {
        std::unique_ptr<Wired<ChopChannels>> chop;
        std::unique_ptr<Wired<SopGeometry>> sop;
    };

    // The parameter when declared and of an accepted kind; otherwise records why not.
    const Parameter* lookup(const char* name, const char* call,
                            bool (*accepts)(ParameterKind)) const;
    Input& inputAt(int32_t index);

    const ParameterStore& store_;
    std::shared_ptr<DownloadQueue> downloads_;
    std::map<std::string, std::unique_ptr<Wired<SopGeometry>>> sops_;
    std::map<std::string, std::unique_ptr<Wired<ChopChannels>>> chops_;
    std::map<std::string, std::unique_ptr<Wired<TopTexture>>> tops_;
    std::vector<Input> inputs_;
    uint64_t revision_ = 0;
    int64_t frame_ = 0;
    double fps_ = 60.0;
    mutable std::chrono::nanoseconds viewTime_{};
    mutable std::vector<std::string> errors_;
    mutable std::set<std::string> seen_;
    mutable std::vector<std::string> undeclared_;
};

}  // namespace qv::host
