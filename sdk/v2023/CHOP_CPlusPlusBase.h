// CHOP operators, API version 9 (2023 generation, namespace TD): the records a CHOP and the
// host exchange and the base class the host calls through. Binary layout as the host's SDK.
#pragma once

#include "CPlusPlus_Common.h"

namespace TD {

#pragma pack(push, 8)

class CHOP_CPlusPlusBase;

const int CHOPCPlusPlusAPIVersion = 9;

class CHOP_PluginInfo {
  public:
    // Set to CHOPCPlusPlusAPIVersion.
    int32_t apiVersion = 0;

    int32_t reserved[100];

    OP_CustomOPInfo customOPInfo;

    int32_t reserved2[20];
};

class CHOP_GeneralInfo {
  public:
    bool cookEveryFrame;
    // Cook every frame while something asks for the output.
    bool cookEveryFrameIfAsked;
    // The output is a slice of a continuous stream, sized by the host per cook.
    bool timeslice;
    // Input whose range and rate the output follows when getOutputInfo() returns false.
    int32_t inputMatchIndex;

    int32_t reserved[20];
};

class CHOP_OutputInfo {
  public:
    int32_t numChannels;
    // Ignored for a time-sliced CHOP: the host sizes each slice.
    int32_t numSamples;
    uint32_t startIndex;
    float sampleRate;

    void* reserved1;

    int32_t reserved[20];
};

class CHOP_Output {
  public:
    CHOP_Output(int32_t nc, int32_t l, float s, uint32_t st, float** cs, const char** ns)
        : numChannels(nc), numSamples(l), sampleRate(s), startIndex(st), names(ns), channels(cs) {}

    const int32_t numChannels;
    const int32_t numSamples;
    const float sampleRate;
    const uint32_t startIndex;

    // numChannels names, and numChannels buffers of numSamples floats to fill.
    const char** const names;
    float** const channels;

    int32_t reserved[20];
};

// The host calls, on each cook: getGeneralInfo, getOutputInfo, getChannelName for each channel
// when getOutputInfo returned true, execute, then the info channels, the info table and the
// popup, warning and error texts. setupParameters runs once after the instance is made.
//
// The host's table has MSVC's layout (see CPlusPlus_Common.h): built by any other compiler,
// the first slot is MSVC's deleting destructor and the virtual destructor comes last, so its
// own slots fall after every slot the host knows.
class CHOP_CPlusPlusBase {
  protected:
    CHOP_CPlusPlusBase() {}
#if defined(_MSC_VER)
    // The plug-in deletes its own instances, through their own type.
    virtual ~CHOP_CPlusPlusBase() {}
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
    virtual void getGeneralInfo(CHOP_GeneralInfo*, const OP_Inputs* /*inputs*/,
                                void* /*reserved1*/) {}

    // Return true after filling the record to set the output's size; false follows the input.
    virtual bool getOutputInfo(CHOP_OutputInfo*, const OP_Inputs* /*inputs*/, void* /*reserved1*/) {
        return false;
    }

    virtual void getChannelName(int32_t /*index*/, OP_String* name, const OP_Inputs* /*inputs*/,
                                void* /*reserved1*/) {
        name->setString("chan1");
    }

    virtual void execute(CHOP_Output* outputs, const OP_Inputs* inputs, void* reserved1) = 0;

    virtual int32_t getNumInfoCHOPChans(void* /*reserved1*/) {
        return 0;
    }
    virtual void getInfoCHOPChan(int32_t /*index*/, OP_InfoCHOPChan* /*chan*/,
                                 void* /*reserved1*/) {}

    // Return true after filling the size to have an info table.
    virtual bool getInfoDATSize(OP_InfoDATSize* /*infoSize*/, void* /*reserved1*/) {
        return false;
    }
    virtual void getInfoDATEntries(int32_t /*index*/, int32_t /*nEntries*/,
                                   OP_InfoDATEntries* /*entries*/, void* /*reserved1*/) {}

    virtual void getWarningString(OP_String* /*warning*/, void* /*reserved1*/) {}
    virtual void getErrorString(OP_String* /*error*/, void* /*reserved1*/) {}
    virtual void getInfoPopupString(OP_String* /*info*/, void* /*reserved1*/) {}

    virtual void setupParameters(OP_ParameterManager* /*manager*/, void* /*reserved1*/) {}
    virtual void pulsePressed(const char* /*name*/, void* /*reserved1*/) {}
    virtual void buildDynamicMenu(const OP_Inputs* /*inputs*/, OP_BuildDynamicMenuInfo* /*info*/,
                                  void* /*reserved1*/) {}

  private:
    // Room for later versions; the numbering continues the host's.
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

    int32_t reserved[400];

#if !defined(_MSC_VER)
  protected:
    // The plug-in deletes its own instances, through their own type.
    virtual ~CHOP_CPlusPlusBase() {}
#endif
};

#pragma pack(pop)

static_assert(sizeof(CHOP_PluginInfo) == 944);
static_assert(offsetof(CHOP_PluginInfo, customOPInfo) == 408);
static_assert(sizeof(CHOP_GeneralInfo) == 88);
static_assert(sizeof(CHOP_OutputInfo) == 104);
static_assert(sizeof(CHOP_Output) == 112);

}  // namespace TD
