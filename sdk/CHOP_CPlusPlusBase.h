// CHOP operator base class, API version 9 (types in namespace TD).
#pragma once

#include "CHOP_Records.h"

namespace TD {

class CHOP_CPlusPlusBase;

// The protected destructor stops an operator from deleting this object through the pointer it gets
// in buildDynamicMenu.
class OP_BuildDynamicMenuInfo {
  public:
    const char* name = nullptr;
    virtual bool addMenuEntry(const char* name, const char* label) = 0;

  protected:
    virtual ~OP_BuildDynamicMenuInfo() = default;
};

// The host calls an operator through this table of virtual functions, so their order and
// signatures are part of the binary interface. Adding, removing or moving one shifts the slots
// after it and makes the host call the wrong function.
class CHOP_CPlusPlusBase {
  protected:
    CHOP_CPlusPlusBase() = default;

  public:
    virtual ~CHOP_CPlusPlusBase() = default;

    virtual void getGeneralInfo(CHOP_GeneralInfo*, const OP_Inputs*, void*) {}
    virtual bool getOutputInfo(CHOP_OutputInfo*, const OP_Inputs*, void*) { return false; }
    // Ignores the index, so without an override each channel is given the same name.
    virtual void getChannelName(int32_t, OP_String* name, const OP_Inputs*, void*) {
        name->setString("chan1");
    }
    virtual void execute(CHOP_Output*, const OP_Inputs*, void* reserved1) = 0;

    virtual int32_t getNumInfoCHOPChans(void*) { return 0; }
    virtual void getInfoCHOPChan(int32_t, OP_InfoCHOPChan*, void*) {}
    virtual bool getInfoDATSize(OP_InfoDATSize*, void*) { return false; }
    virtual void getInfoDATEntries(int32_t, int32_t, OP_InfoDATEntries*, void*) {}
    virtual void getWarningString(OP_String*, void*) {}
    virtual void getErrorString(OP_String*, void*) {}
    virtual void getInfoPopupString(OP_String*, void*) {}

    virtual void setupParameters(OP_ParameterManager*, void*) {}
    virtual void pulsePressed(const char*, void*) {}
    virtual void buildDynamicMenu(const OP_Inputs*, OP_BuildDynamicMenuInfo*, void*) {}

    // These hold slots at the end of the table and have to stay, even though they do nothing.
    virtual int32_t reserved0() { return 0; }
    virtual int32_t reserved1() { return 0; }
    virtual int32_t reserved2() { return 0; }
    virtual int32_t reserved3() { return 0; }
    virtual int32_t reserved4() { return 0; }
    virtual int32_t reserved5() { return 0; }
    virtual int32_t reserved6() { return 0; }
    virtual int32_t reserved7() { return 0; }

    // Takes 1600 bytes, and a derived class's own fields follow it; changing the length changes
    // the object layout.
    int32_t reserved[400] = {};
};

}  // namespace TD

#define CHOPAPIVERSION 9
