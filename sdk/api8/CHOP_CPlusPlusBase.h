// CHOP operator base class, API version 8: no namespace and no dynamic menus.
#pragma once

#include "../CHOP_Records.h"

using TD::BoundingBox;
using TD::CHOP_GeneralInfo;
using TD::CHOP_Output;
using TD::CHOP_OutputInfo;
using TD::CHOP_PluginInfo;
using TD::Color;
using TD::OP_CHOPInput;
using TD::OP_CustomOPInfo;
using TD::OP_InfoCHOPChan;
using TD::OP_InfoDATEntries;
using TD::OP_InfoDATSize;
using TD::OP_Inputs;
using TD::OP_NodeInfo;
using TD::OP_NumericParameter;
using TD::OP_ParameterManager;
using TD::OP_ParAppendResult;
using TD::OP_SOPInput;
using TD::OP_String;
using TD::OP_StringParameter;
using TD::OP_TOPInput;
using TD::Position;
using TD::Vector;

// Base class of a CHOP operator, whose virtual functions are the calls a host makes into the
// plug-in. Output is settled in steps: getOutputInfo gives the shape, getChannelName the names,
// and execute then fills the buffers. Only execute is pure, so a plug-in can start from that one
// override and add the information and parameter calls as needed.
class CHOP_CPlusPlusBase {
  protected:
    CHOP_CPlusPlusBase() = default;

  public:
    virtual ~CHOP_CPlusPlusBase() = default;

    virtual void getGeneralInfo(CHOP_GeneralInfo*, const OP_Inputs*, void*) {}
    virtual bool getOutputInfo(CHOP_OutputInfo*, const OP_Inputs*, void*) { return false; }
    // The default ignores the channel index: asked for channels 0, 1 and 2, it answers chan1 three
    // times, so an operator that needs distinct names must override it.
    virtual void getChannelName(int32_t, OP_String* name, const OP_Inputs*, void*) {
        name->setString("chan1");
    }
    virtual void execute(CHOP_Output*, const OP_Inputs*, void* reserved1) = 0;

    virtual int32_t getNumInfoCHOPChans(void*) { return 0; }
    virtual void getInfoCHOPChan(int32_t, OP_InfoCHOPChan*, void*) {}
    // False reports no table, which is why getInfoDATEntries can stay empty until an override
    // returns true.
    virtual bool getInfoDATSize(OP_InfoDATSize*, void*) { return false; }
    virtual void getInfoDATEntries(int32_t, int32_t, OP_InfoDATEntries*, void*) {}
    virtual void getWarningString(OP_String*, void*) {}
    virtual void getErrorString(OP_String*, void*) {}
    virtual void getInfoPopupString(OP_String*, void*) {}

    virtual void setupParameters(OP_ParameterManager*, void*) {}
    virtual void pulsePressed(const char*, void*) {}

    virtual int32_t reserved0() { return 0; }
    virtual int32_t reserved1() { return 0; }
    virtual int32_t reserved2() { return 0; }
    virtual int32_t reserved3() { return 0; }
    virtual int32_t reserved4() { return 0; }
    virtual int32_t reserved5() { return 0; }
    virtual int32_t reserved6() { return 0; }
    virtual int32_t reserved7() { return 0; }

    // These 1600 bytes lie ahead of a derived class's own fields, so resizing the array would
    // shift them.
    int32_t reserved[400] = {};
};

#define CHOPAPIVERSION 8
