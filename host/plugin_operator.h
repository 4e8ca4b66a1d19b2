// Forwards the host's calls to an operator object of one SDK base class, translating the
// host's values into that generation's records (Sdk names its types). Included only by the
// sources of one generation, so the generations never meet.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/node_inputs.h"
#include "host/operator_instance.h"
#include "host/sop_output_recorder.h"

namespace qv::host {

// Each forwarding call follows one pattern: build the SDK record on the stack, let the plug-in
// fill it, and copy the result into host types before the record goes. The trailing nullptr in
// those calls stands in the SDK signature's last parameter.
template <class Base, class Sdk, class Interface>
class PluginOperator : public Interface {
  protected:
    using HostString = typename Sdk::HostString;
    using Inputs = typename Sdk::Inputs;

  public:
    using Destroy = std::function<void(Base*)>;

    // keepAlive holds what the object's code lives in (its library) until it is destroyed.
    PluginOperator(Base* op, Destroy destroy, std::shared_ptr<const void> keepAlive)
        : op_(op), destroy_(std::move(destroy)), keepAlive_(std::move(keepAlive)) {}
    // A copy would hand the same object to destroy_ twice.
    PluginOperator(const PluginOperator&) = delete;
    PluginOperator& operator=(const PluginOperator&) = delete;
    // destroy_ runs in the destructor's body, before the members are released, so keepAlive_ still
    // holds the library while the plug-in's own code takes the object down.
    ~PluginOperator() override {
        if (op_ && destroy_)
            destroy_(op_);
    }

    void setupParameters(ParameterStore& store) override {
        // The manager lives only for this call; what the plug-in declares through it is meant for
        // the store.
        typename Sdk::ParameterManager manager(store);
        op_->setupParameters(&manager, nullptr);
    }
    void pulsePressed(const char* name) override { op_->pulsePressed(name, nullptr); }
    int32_t getNumInfoCHOPChans() override { return op_->getNumInfoCHOPChans(nullptr); }
    InfoChannel getInfoCHOPChan(int32_t index) override {
        // The plug-in writes the name through chan.name, so the string has to outlive the call;
        // text() is read before it goes.
        HostString name;
        typename Sdk::OP_InfoCHOPChan chan{};
        chan.name = &name;
        op_->getInfoCHOPChan(index, &chan, nullptr);
        return {name.text(), chan.value};
    }
    bool getInfoDATSize(InfoTableSize& size) override {
        typename Sdk::OP_InfoDATSize record{};
        // The record starts with the caller's values, so a field the plug-in leaves alone comes
        // back unchanged.
        record.rows = size.rows;
        record.cols = size.cols;
        record.byColumn = size.byColumn;
        const bool present = op_->getInfoDATSize(&record, nullptr);
        // Copied back even when the plug-in returns false, so callers should go by the returned
        // flag and not by the size.
        size = {record.rows, record.cols, record.byColumn};
        return present;
    }
    void getInfoDATEntries(int32_t index, int32_t nEntries,
                           std::vector<std::string>& entries) override {
        // A negative count becomes 0, since converting it to size_t directly would ask for a huge
        // vector.
        const auto count = static_cast<size_t>(nEntries > 0 ? nEntries : 0);
        // Created at full size before any address is taken, because growing the vector later would
        // move the cells and leave the pointers dangling.
        std::vector<HostString> cells(count);
        std::vector<typename Sdk::OP_String*> pointers;
        for (auto& cell : cells)
            pointers.push_back(&cell);
        typename Sdk::OP_InfoDATEntries record{};
        record.values = pointers.data();
        op_->getInfoDATEntries(index, nEntries, &record, nullptr);
        // The vector ends with exactly count entries, whatever it held before.
        entries.resize(count);
        for (size_t i = 0; i < count; ++i)
            entries[i] = cells[i].text();
    }
    std::string getWarningString() override {
        HostString text;
        op_->getWarningString(&text, nullptr);
        return text.text();
    }
    std::string getErrorString() override {
        HostString text;
        op_->getErrorString(&text, nullptr);
        return text.text();
    }
    std::string getInfoPopupString() override {
        HostString text;
        op_->getInfoPopupString(&text, nullptr);
        return text.text();
    }

  protected:
    // This generation's inputs object over the node's inputs, kept while they stay the same.
    const Inputs* inputsFor(const NodeInputs& inputs) {
        // Compares addresses, not contents: the same NodeInputs object keeps its wrapper from call
        // to call, and a different one replaces it. Pointers to the earlier wrapper are invalid
        // after that. The wrapper refers back to its source, so the NodeInputs must stay alive
        // while it is in use.
        if (!inputs_ || &inputs_->source() != &inputs)
            inputs_ = std::make_unique<Inputs>(inputs);
        return inputs_.get();
    }

    Base* op_;

  private:
    Destroy destroy_;
    std::shared_ptr<const void> keepAlive_;
    // Declared after keepAlive_ and therefore destroyed before it, while the library is still
    // held.
    std::unique_ptr<Inputs> inputs_;
};

template <class Base, class Sdk>
class ChopPluginOperator final : public PluginOperator<Base, Sdk, ChopInstance> {
  public:
    using PluginOperator<Base, Sdk, ChopInstance>::PluginOperator;

    void getGeneralInfo(ChopGeneralInfo& info, const NodeInputs& inputs) override {
        typename Sdk::CHOP_GeneralInfo record{};
        record.cookEveryFrame = info.cookEveryFrame;
        record.cookEveryFrameIfAsked = info.cookEveryFrameIfAsked;
        record.timeslice = info.timeslice;
        record.inputMatchIndex = info.inputMatchIndex;
        // The base class depends on template parameters, so its members are found only through
        // this->.
        this->op_->getGeneralInfo(&record, this->inputsFor(inputs), nullptr);
        info = {record.cookEveryFrame, record.cookEveryFrameIfAsked, record.timeslice,
                record.inputMatchIndex};
    }
    bool getOutputInfo(ChopOutputInfo& info, const NodeInputs& inputs) override {
        typename Sdk::CHOP_OutputInfo record{};
        // Filled from info first, so the caller's numbers stand wherever the plug-in writes
        // nothing.
        record.numChannels = info.numChannels;
        record.numSamples = info.numSamples;
        record.startIndex = info.startIndex;
        record.sampleRate = info.sampleRate;
        // The flag is returned as the plug-in gave it, and info is updated in either case; the
        // caller decides what a false means.
        const bool custom = this->op_->getOutputInfo(&record, this->inputsFor(inputs), nullptr);
        info = {record.numChannels, record.numSamples, record.startIndex, record.sampleRate};
        return custom;
    }
    std::string getChannelName(int32_t index, const NodeInputs& inputs) override {
        typename Sdk::HostString name;
        this->op_->getChannelName(index, &name, this->inputsFor(inputs), nullptr);
        return name.text();
    }
    void execute(const ChopOutputBuffers& buffers, const NodeInputs& inputs) override {
        // Wraps the caller's channel and name buffers. Nothing is copied back after execute, so
        // the results reach the host only through these buffers, which must fit numChannels and
        // numSamples.
        typename Sdk::CHOP_Output output(buffers.numChannels, buffers.numSamples,
                                         buffers.sampleRate, buffers.startIndex, buffers.channels,
                                         buffers.names);
        this->op_->execute(&output, this->inputsFor(inputs), nullptr);
    }
};

template <class Base, class Sdk>
class SopPluginOperator final : public PluginOperator<Base, Sdk, SopInstance> {
  public:
    using PluginOperator<Base, Sdk, SopInstance>::PluginOperator;

    void getGeneralInfo(SopGeneralInfo& info, const NodeInputs& inputs) override {
        typename Sdk::SOP_GeneralInfo record{};
        // As for CHOPs, the caller's settings go in first and survive where the plug-in does not
        // change them.
        record.cookEveryFrame = info.cookEveryFrame;
        record.cookEveryFrameIfAsked = info.cookEveryFrameIfAsked;
        record.directToGPU = info.directToGPU;
        this->op_->getGeneralInfo(&record, this->inputsFor(inputs), nullptr);
        info = {record.cookEveryFrame, record.cookEveryFrameIfAsked, record.directToGPU};
    }
    void execute(SopOutputRecorder& recorder, const NodeInputs& inputs) override {
        // Output calls made by the plug-in go to the recorder, which holds the geometry once
        // execute returns.
        typename Sdk::SopOutput output(recorder);
        this->op_->execute(&output, this->inputsFor(inputs), nullptr);
    }
    void executeVBO(const NodeInputs& inputs) override {
        // Unlike execute, this passes no recorder, and nothing is read from the output after the
        // call.
        typename Sdk::SopVboOutput output;
        this->op_->executeVBO(&output, this->inputsFor(inputs), nullptr);
    }
};

}  // namespace qv::host
