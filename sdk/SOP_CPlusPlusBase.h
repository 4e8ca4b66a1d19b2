// SOP operator base class, API version 2 (types at global scope).
#pragma once

#include "CPlusPlus_Common.h"

using TD::AttribType;
using TD::BoundingBox;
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
using TD::PrimitiveType;
using TD::SOP_AttribClass;
using TD::SOP_Colors;
using TD::SOP_CustomAttribData;
using TD::SOP_CustomAttribInfo;
using TD::SOP_PrimitiveInfo;
using TD::Vector;

// Declares what a SOP plug-in and its host exchange: the records, the output interface that
// receives geometry, and the base class an operator derives from. The operator sets its cooking
// flags in getGeneralInfo and builds geometry in execute through SOP_Output, adding points first
// because normals, colors and line strips refer to them by index. Both sides use these objects in
// memory, so the order of fields and virtual functions has to stay fixed.
class SOP_PluginInfo {
  public:
    int32_t apiVersion = 0;
    int32_t reserved[100] = {};
    OP_CustomOPInfo customOPInfo;
    int32_t reserved2[20] = {};
};

class SOP_GeneralInfo {
  public:
    bool cookEveryFrame = false;
    bool cookEveryFrameIfAsked = false;
    bool directToGPU = false;
    // The three flags take bytes 0 to 2 and one padding byte follows, so this array starts at
    // offset 4 and the record is 84 bytes.
    int32_t reserved[20] = {};
};

class SOP_Output {
  public:
    // Returns the new point's index.
    virtual int32_t addPoint(const Position& pos) = 0;
    virtual bool setNormal(const Vector& n, int32_t pointIndex) = 0;
    virtual bool setColor(const Color& c, int32_t pointIndex) = 0;
    // Values for points 0 .. numPoints - 1.
    virtual bool setCustomAttribute(const SOP_CustomAttribData* cu, int32_t numPoints) = 0;
    virtual bool addLineStrip(const int32_t* indices, int32_t size) = 0;
    virtual bool setBoundingBox(const BoundingBox& bbox) = 0;

  protected:
    // Protected, so a plug-in cannot delete the output it is handed.
    virtual ~SOP_Output() = default;
};

class SOP_VBOOutput {
  protected:
    virtual ~SOP_VBOOutput() = default;
};

class SOP_CPlusPlusBase {
  protected:
    SOP_CPlusPlusBase() = default;

  public:
    virtual ~SOP_CPlusPlusBase() = default;

    virtual void getGeneralInfo(SOP_GeneralInfo*, const OP_Inputs*, void*) {}
    virtual void execute(SOP_Output*, const OP_Inputs*, void* reserved1) = 0;
    // Pure like execute, so an operator that builds geometry only in execute must still define it,
    // if only with an empty body, or its class stays abstract.
    virtual void executeVBO(SOP_VBOOutput*, const OP_Inputs*, void* reserved1) = 0;

    virtual int32_t getNumInfoCHOPChans(void*) { return 0; }
    virtual void getInfoCHOPChan(int32_t, OP_InfoCHOPChan*, void*) {}
    virtual bool getInfoDATSize(OP_InfoDATSize*, void*) { return false; }
    virtual void getInfoDATEntries(int32_t, int32_t, OP_InfoDATEntries*, void*) {}
    virtual void getWarningString(OP_String*, void*) {}
    virtual void getErrorString(OP_String*, void*) {}
    virtual void getInfoPopupString(OP_String*, void*) {}

    virtual void setupParameters(OP_ParameterManager*, void*) {}
    virtual void pulsePressed(const char*, void*) {}

    // A virtual function inserted above these eight slots would move each slot after it and break
    // plug-ins already built.
    virtual int32_t reserved0() { return 0; }
    virtual int32_t reserved1() { return 0; }
    virtual int32_t reserved2() { return 0; }
    virtual int32_t reserved3() { return 0; }
    virtual int32_t reserved4() { return 0; }
    virtual int32_t reserved5() { return 0; }
    virtual int32_t reserved6() { return 0; }
    virtual int32_t reserved7() { return 0; }

    int32_t reserved[400] = {};
};

#define SOPAPIVERSION 2
