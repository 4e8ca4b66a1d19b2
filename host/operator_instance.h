// One operator instance as the host drives it, whatever its family and SDK generation: the
// host's side of every call, in the host's own values.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qv::host {

class NodeInputs;
class ParameterStore;
class SopOutputRecorder;

struct InfoChannel {
    std::string name;
    float value = 0.0f;
};

struct InfoTableSize {
    int32_t rows = 0;
    int32_t cols = 0;
    bool byColumn = false;
};

struct ChopGeneralInfo {
    bool cookEveryFrame = false;
    bool cookEveryFrameIfAsked = false;
    bool timeslice = false;
    int32_t inputMatchIndex = 0;
};

struct ChopOutputInfo {
    int32_t numChannels = 0;
    int32_t numSamples = 0;
    uint32_t startIndex = 0;
    float sampleRate = 0.0f;
};

// The buffers a CHOP fills in execute: numChannels names and buffers of numSamples floats.
struct ChopOutputBuffers {
    int32_t numChannels = 0;
    int32_t numSamples = 0;
    float sampleRate = 0.0f;
    uint32_t startIndex = 0;
    float** channels = nullptr;
    const char** names = nullptr;
};

struct SopGeneralInfo {
    bool cookEveryFrame = false;
    bool cookEveryFrameIfAsked = false;
    bool directToGPU = false;
};

class OperatorInstance {
  public:
    virtual ~OperatorInstance() = default;

    virtual void setupParameters(ParameterStore& store) = 0;
    virtual void pulsePressed(const char* name) = 0;

    virtual int32_t getNumInfoCHOPChans() = 0;
    virtual InfoChannel getInfoCHOPChan(int32_t index) = 0;
    virtual bool getInfoDATSize(InfoTableSize& size) = 0;
    // entries holds nEntries texts, empty where the operator set none.
    virtual void getInfoDATEntries(int32_t index, int32_t nEntries,
                                   std::vector<std::string>& entries) = 0;
    virtual std::string getWarningString() = 0;
    virtual std::string getErrorString() = 0;
    virtual std::string getInfoPopupString() = 0;
};

class ChopInstance : public OperatorInstance {
  public:
    virtual void getGeneralInfo(ChopGeneralInfo& info, const NodeInputs& inputs) = 0;
    virtual bool getOutputInfo(ChopOutputInfo& info, const NodeInputs& inputs) = 0;
    virtual std::string getChannelName(int32_t index, const NodeInputs& inputs) = 0;
    virtual void execute(const ChopOutputBuffers& output, const NodeInputs& inputs) = 0;
};

class SopInstance : public OperatorInstance {
  public:
    virtual void getGeneralInfo(SopGeneralInfo& info, const NodeInputs& inputs) = 0;
    virtual void execute(SopOutputRecorder& output, const NodeInputs& inputs) = 0;
    virtual void executeVBO(const NodeInputs& inputs) = 0;
};

}  // namespace qv::host
