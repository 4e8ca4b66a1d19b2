// One operator instance as the host drives it, whatever its family and API version.
#pragma once

#include <cstdint>

#include "CHOP_Records.h"
#include "SOP_CPlusPlusBase.h"

namespace qv::host {

class SopOutputRecorder;

class OperatorInstance {
  public:
    virtual ~OperatorInstance() = default;

    virtual void setupParameters(TD::OP_ParameterManager& manager) = 0;
    virtual void pulsePressed(const char* name) = 0;

    virtual int32_t getNumInfoCHOPChans() = 0;
    virtual void getInfoCHOPChan(int32_t index, TD::OP_InfoCHOPChan& chan) = 0;
    virtual bool getInfoDATSize(TD::OP_InfoDATSize& size) = 0;
    virtual void getInfoDATEntries(int32_t index, int32_t nEntries,
                                   TD::OP_InfoDATEntries& entries) = 0;
    virtual void getWarningString(TD::OP_String& text) = 0;
    virtual void getErrorString(TD::OP_String& text) = 0;
    virtual void getInfoPopupString(TD::OP_String& text) = 0;
};

class ChopInstance : public OperatorInstance {
  public:
    virtual void getGeneralInfo(TD::CHOP_GeneralInfo& info, const TD::OP_Inputs& inputs) = 0;
    virtual bool getOutputInfo(TD::CHOP_OutputInfo& info, const TD::OP_Inputs& inputs) = 0;
    virtual void getChannelName(int32_t index, TD::OP_String& name,
                                const TD::OP_Inputs& inputs) = 0;
    virtual void execute(TD::CHOP_Output& output, const TD::OP_Inputs& inputs) = 0;
};

class SopInstance : public OperatorInstance {
  public:
    virtual void getGeneralInfo(SOP_GeneralInfo& info, const TD::OP_Inputs& inputs) = 0;
    // The recorder is the host's SOP_Output; in-process operators may use its extensions.
    virtual void execute(SopOutputRecorder& output, const TD::OP_Inputs& inputs) = 0;
    virtual void executeVBO(const TD::OP_Inputs& inputs) = 0;
};

}  // namespace qv::host
