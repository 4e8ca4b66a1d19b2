// Forwards the host's calls to an operator object of one SDK base class. Included only by
// the sources that know that base class, so the two CHOP API versions never meet.
#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "host/operator_instance.h"
#include "host/sop_output_recorder.h"

namespace qv::host {

template <class Base, class Interface>
class PluginOperator : public Interface {
  public:
    using Destroy = std::function<void(Base*)>;

    // keepAlive holds what the object's code lives in (its library) until it is destroyed.
    PluginOperator(Base* op, Destroy destroy, std::shared_ptr<const void> keepAlive)
        : op_(op), destroy_(std::move(destroy)), keepAlive_(std::move(keepAlive)) {}
    PluginOperator(const PluginOperator&) = delete;
    PluginOperator& operator=(const PluginOperator&) = delete;
    ~PluginOperator() override {
        if (op_ && destroy_)
            destroy_(op_);
    }

    void setupParameters(TD::OP_ParameterManager& manager) override {
        op_->setupParameters(&manager, nullptr);
    }
    void pulsePressed(const char* name) override { op_->pulsePressed(name, nullptr); }
    int32_t getNumInfoCHOPChans() override { return op_->getNumInfoCHOPChans(nullptr); }
    void getInfoCHOPChan(int32_t index, TD::OP_InfoCHOPChan& chan) override {
        op_->getInfoCHOPChan(index, &chan, nullptr);
    }
    bool getInfoDATSize(TD::OP_InfoDATSize& size) override {
        return op_->getInfoDATSize(&size, nullptr);
    }
    void getInfoDATEntries(int32_t index, int32_t nEntries,
                           TD::OP_InfoDATEntries& entries) override {
        op_->getInfoDATEntries(index, nEntries, &entries, nullptr);
    }
    void getWarningString(TD::OP_String& text) override { op_->getWarningString(&text, nullptr); }
    void getErrorString(TD::OP_String& text) override { op_->getErrorString(&text, nullptr); }
    void getInfoPopupString(TD::OP_String& text) override {
        op_->getInfoPopupString(&text, nullptr);
    }

  protected:
    Base* op_;

  private:
    Destroy destroy_;
    std::shared_ptr<const void> keepAlive_;
};

template <class Base>
class ChopPluginOperator final : public PluginOperator<Base, ChopInstance> {
  public:
    using PluginOperator<Base, ChopInstance>::PluginOperator;

    void getGeneralInfo(TD::CHOP_GeneralInfo& info, const TD::OP_Inputs& inputs) override {
        this->op_->getGeneralInfo(&info, &inputs, nullptr);
    }
    bool getOutputInfo(TD::CHOP_OutputInfo& info, const TD::OP_Inputs& inputs) override {
        return this->op_->getOutputInfo(&info, &inputs, nullptr);
    }
    void getChannelName(int32_t index, TD::OP_String& name, const TD::OP_Inputs& inputs) override {
        this->op_->getChannelName(index, &name, &inputs, nullptr);
    }
    void execute(TD::CHOP_Output& output, const TD::OP_Inputs& inputs) override {
        this->op_->execute(&output, &inputs, nullptr);
    }
};

template <class Base>
class SopPluginOperator final : public PluginOperator<Base, SopInstance> {
  public:
    using PluginOperator<Base, SopInstance>::PluginOperator;

    void getGeneralInfo(SOP_GeneralInfo& info, const TD::OP_Inputs& inputs) override {
        this->op_->getGeneralInfo(&info, &inputs, nullptr);
    }
    void execute(SopOutputRecorder& output, const TD::OP_Inputs& inputs) override {
        this->op_->execute(&output, &inputs, nullptr);
    }
    void executeVBO(const TD::OP_Inputs& inputs) override {
        SopVboOutput vbo;
        this->op_->executeVBO(&vbo, &inputs, nullptr);
    }

  private:
    class SopVboOutput final : public SOP_VBOOutput {};
};

}  // namespace qv::host
