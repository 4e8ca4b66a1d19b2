// CHOP operator interface, API version 8 (2020 generation, types at global scope).
#pragma once

#include "CPlusPlus_Common.h"

class CHOP_CPlusPlusBase;

// What FillCHOPPluginInfo writes into CHOP_PluginInfo::apiVersion.
const int CHOPCPlusPlusAPIVersion = 8;

struct CHOP_PluginInfo {
  public:
    int32_t apiVersion = 0;
    int32_t reserved[100] = {};
    OP_CustomOPInfo customOPInfo;
    int32_t reserved2[20] = {};
};

// The three exports the host looks up (x64 has a single calling convention).
typedef void (*FILLCHOPPLUGININFO)(CHOP_PluginInfo* info);
typedef CHOP_CPlusPlusBase* (*CREATECHOPINSTANCE)(const OP_NodeInfo*);
typedef void (*DESTROYCHOPINSTANCE)(CHOP_CPlusPlusBase*);

class CHOP_GeneralInfo {
  public:
    // Cook on every frame even when nothing changed and nobody asks.
    bool cookEveryFrame;
    // Cook on every frame on which the output is asked for.
    bool cookEveryFrameIfAsked;
    // Output as many samples as frames elapsed since the last cook (at the CHOP's rate).
    bool timeslice;
    // The input whose shape the output takes when getOutputInfo returns false.
    int32_t inputMatchIndex;
    int32_t reserved[20];
};

class CHOP_OutputInfo {
  public:
    int32_t numChannels;
    // Ignored for a timeslice.
    int32_t numSamples;
    uint32_t startIndex;
    float sampleRate;
    void* reserved1;
    int32_t reserved[20];
};

// The output buffers, allocated by the host for the shape getOutputInfo settled.
class CHOP_Output {
  public:
    CHOP_Output(int32_t nc, int32_t l, float s, uint32_t st, float** cs, const char** ns)
        : numChannels(nc), numSamples(l), sampleRate(s), startIndex(st), names(ns), channels(cs) {}

    const int32_t numChannels;
    const int32_t numSamples;
    const float sampleRate;
    const uint32_t startIndex;
    // numChannels names.
    const char** const names;
    // numChannels arrays of numSamples values.
    float** const channels;

    int32_t reserved[20] = {};
};

// The plug-in's operator derives from this. The host calls, per cook: getGeneralInfo,
// getOutputInfo (then getChannelName per channel when it returned true), execute, the info
// channel and table calls, getInfoPopupString, getWarningString, getErrorString.
//
// The host's table has MSVC's layout (see CPlusPlus_Common.h): built by any other compiler,
// the first slot is MSVC's deleting destructor and the virtual destructor comes last, so its
// own slots fall after every slot the host knows.
class CHOP_CPlusPlusBase {
  protected:
    CHOP_CPlusPlusBase() = default;
#if defined(_MSC_VER)
    // Deleted by the plug-in's own DestroyCHOPInstance, through its own type.
    virtual ~CHOP_CPlusPlusBase() = default;
#else
    // MSVC's scalar deleting destructor: destroys the instance, and frees it when bit 0 of
    // flags is set. The host deletes instances through Destroy*Instance, never through here.
    virtual void* scalarDeletingDestructor(unsigned int flags) {
        if (flags & 1u)
            delete this;
        else
            this->~CHOP_CPlusPlusBase();
        return this;
    }
#endif

  public:
    virtual void getGeneralInfo(CHOP_GeneralInfo*, const OP_Inputs*, void*) {}
    // True when the plug-in set the output's shape; false to match an input's.
    virtual bool getOutputInfo(CHOP_OutputInfo*, const OP_Inputs*, void*) {
        return false;
    }
    virtual void getChannelName(int32_t, OP_String* name, const OP_Inputs*, void*) {
        name->setString("chan1");
    }
    virtual void execute(CHOP_Output* outputs, const OP_Inputs* inputs, void* reserved1) = 0;

    virtual int32_t getNumInfoCHOPChans(void*) {
        return 0;
    }
    virtual void getInfoCHOPChan(int32_t, OP_InfoCHOPChan*, void*) {}
    virtual bool getInfoDATSize(OP_InfoDATSize*, void*) {
        return false;
    }
    virtual void getInfoDATEntries(int32_t, int32_t, OP_InfoDATEntries*, void*) {}
    // Setting a non-empty text puts the node into the warning or error state.
    virtual void getWarningString(OP_String*, void*) {}
    virtual void getErrorString(OP_String*, void*) {}
    virtual void getInfoPopupString(OP_String*, void*) {}

    virtual void setupParameters(OP_ParameterManager*, void*) {}
    virtual void pulsePressed(const char*, void*) {}

  private:
    // Slots kept for the host's later versions.
    virtual int32_t reservedFunc6() {
        return 0;
    }
    virtual int32_t reservedFunc7() {
        return 0;
    }
    virtual int32_t reservedFunc8() {
        return 0;
    }
    virtual int32_t reservedFunc9() {
        return 0;
    }
    virtual int32_t reservedFunc10() {
        return 0;
    }
    virtual int32_t reservedFunc11() {
        return 0;
    }
    virtual int32_t reservedFunc12() {
        return 0;
    }
    virtual int32_t reservedFunc13() {
        return 0;
    }
    virtual int32_t reservedFunc14() {
        return 0;
    }
    virtual int32_t reservedFunc15() {
        return 0;
    }
    virtual int32_t reservedFunc16() {
        return 0;
    }
    virtual int32_t reservedFunc17() {
        return 0;
    }
    virtual int32_t reservedFunc18() {
        return 0;
    }
    virtual int32_t reservedFunc19() {
        return 0;
    }
    virtual int32_t reservedFunc20() {
        return 0;
    }

    [[maybe_unused]] int32_t reserved[400] = {};

#if !defined(_MSC_VER)
  protected:
    // Deleted by the plug-in's own DestroyCHOPInstance, through its own type.
    virtual ~CHOP_CPlusPlusBase() = default;
#endif
};

static_assert(sizeof(CHOP_PluginInfo) == 944);
static_assert(offsetof(CHOP_PluginInfo, customOPInfo) == 408);
static_assert(sizeof(CHOP_GeneralInfo) == 88);
static_assert(sizeof(CHOP_OutputInfo) == 104);
static_assert(sizeof(CHOP_Output) == 112);
