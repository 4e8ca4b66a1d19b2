// SOP operator interface, API version 2 (2020 generation, types at global scope).
#pragma once

#include "CPlusPlus_Common.h"

class SOP_CPlusPlusBase;
struct SOP_PluginInfo;

// The three exports the host looks up (x64 has a single calling convention).
typedef void (*FILLSOPPLUGININFO)(SOP_PluginInfo* info);
typedef SOP_CPlusPlusBase* (*CREATESOPINSTANCE)(const OP_NodeInfo*);
typedef void (*DESTROYSOPINSTANCE)(SOP_CPlusPlusBase*);

// What FillSOPPluginInfo writes into SOP_PluginInfo::apiVersion.
const int SOPCPlusPlusAPIVersion = 2;

struct SOP_PluginInfo {
  public:
    int32_t apiVersion = 0;

  private:
    [[maybe_unused]] int32_t reserved[100] = {};

  public:
    OP_CustomOPInfo customOPInfo;

  private:
    [[maybe_unused]] int32_t reserved2[20] = {};
};

class SOP_GeneralInfo {
  public:
    // Cook on every frame even when nothing changed and nobody asks.
    bool cookEveryFrame;
    // Cook on every frame on which the output is asked for.
    bool cookEveryFrameIfAsked;
    // Cook through executeVBO into GPU buffers (render only) instead of execute.
    bool directToGPU;

  private:
    [[maybe_unused]] int32_t reserved[20];
};

// A usage hint for the GPU buffers.
enum class VBOBufferMode : int32_t {
    Static = 0,
    Dynamic,
};

enum class SOP_GroupType {
    Point = 0,
    Primitive,
};

// Geometry built on the CPU by execute; implemented by the host. Points come first, then the
// attributes and primitives that refer to them by index.
class SOP_Output {
  public:
    SOP_Output() = default;
    // Not virtual in the host's headers: the host alone owns and deletes these objects.
    ~SOP_Output() = default;

    // Returns the new point's index.
    virtual int32_t addPoint(const Position& pos) = 0;
    virtual bool addPoints(const Position* pos, int32_t numPoints) = 0;
    virtual int32_t getNumPoints() = 0;

    virtual bool setNormal(const Vector& n, int32_t pointIdx) = 0;
    virtual bool setNormals(const Vector* n, int32_t numPoints, int32_t startPointIdx) = 0;
    virtual bool hasNormal() = 0;
    virtual bool setColor(const Color& c, int32_t pointIdx) = 0;
    virtual bool setColors(const Color* colors, int32_t numPoints, int32_t startPointIdx) = 0;
    virtual bool hasColor() = 0;
    // numLayers from 1 to 8.
    virtual bool setTexCoord(const TexCoord* tex, int32_t numLayers, int32_t pointIdx) = 0;
    virtual bool setTexCoords(const TexCoord* t, int32_t numPoints, int32_t numLayers,
                              int32_t startPointIdx) = 0;
    virtual bool hasTexCoord() = 0;
    virtual int32_t getNumTexCoordLayers() = 0;
    // Values for points 0 .. numPoints - 1, numComponents per point.
    virtual bool setCustomAttribute(const SOP_CustomAttribData* cu, int32_t numPoints) = 0;
    // The host's spelling.
    virtual bool hasCustomAttibutes() = 0;

    virtual bool addTriangle(int32_t ptIdx1, int32_t ptIdx2, int32_t ptIdx3) = 0;
    // size triangles from 3 * size indices.
    virtual bool addTriangles(const int32_t* indices, int32_t size) = 0;
    virtual bool addParticleSystem(int32_t numParticles, int32_t startIndex) = 0;
    // One open polyline through size points.
    virtual bool addLine(const int32_t* indices, int32_t size) = 0;
    // numOfLines polylines, their sizes in sizeOfEachLine, their indices back to back.
    virtual bool addLines(const int32_t* indices, int32_t* sizeOfEachLine, int32_t numOfLines) = 0;
    virtual int32_t getNumPrimitives() = 0;

    virtual bool setBoundingBox(const BoundingBox& bbox) = 0;

    // Groups by name; false when the name, or the point or primitive, does not fit.
    virtual bool addGroup(const SOP_GroupType& type, const char* name) = 0;
    virtual bool destroyGroup(const SOP_GroupType& type, const char* name) = 0;
    virtual bool addPointToGroup(int index, const char* name) = 0;
    virtual bool addPrimToGroup(int index, const char* name) = 0;
    virtual bool addToGroup(int index, const SOP_GroupType& type, const char* name) = 0;
    virtual bool discardFromPointGroup(int index, const char* name) = 0;
    virtual bool discardFromPrimGroup(int index, const char* name) = 0;
    virtual bool discardFromGroup(int index, const SOP_GroupType& type, const char* name) = 0;

  private:
    [[maybe_unused]] int32_t reserved[20] = {};
};

// Geometry written straight into GPU buffers by executeVBO; implemented by the host.
class SOP_VBOOutput {
  public:
    SOP_VBOOutput() = default;
    ~SOP_VBOOutput() = default;

    // Declare the attributes first, then allocVBO, then fill, then updateComplete.
    virtual void enableNormal() = 0;
    virtual void enableColor() = 0;
    virtual void enableTexCoord(int32_t numLayers = 0) = 0;
    virtual bool hasNormal() = 0;
    virtual bool hasColor() = 0;
    virtual bool hasTexCoord() = 0;
    virtual bool hasCustomAttibutes() = 0;
    virtual bool addCustomAttribute(const SOP_CustomAttribInfo& cu) = 0;
    virtual void allocVBO(int32_t numVertices, int32_t numIndices, VBOBufferMode mode) = 0;

    // numVertices entries each.
    virtual Position* getPos() = 0;
    virtual Vector* getNormals() = 0;
    virtual Color* getColors() = 0;
    virtual TexCoord* getTexCoords() = 0;
    virtual int32_t getNumTexCoordLayers() = 0;

    // Index arrays to fill: 3 per triangle, 1 per particle, numIndices for a line strip.
    virtual int32_t* addTriangles(int32_t numTriangles) = 0;
    virtual int32_t* addParticleSystem(int32_t numParticles) = 0;
    virtual int32_t* addLines(int32_t numIndices) = 0;

    virtual bool getCustomAttribute(SOP_CustomAttribData* cu, const char* name) = 0;
    virtual void updateComplete() = 0;
    virtual bool setBoundingBox(const BoundingBox& bbox) = 0;
};

// The plug-in's operator derives from this. With directToGPU off the host cooks through
// execute, with it on through executeVBO.
//
// The host's table has MSVC's layout (see CPlusPlus_Common.h): built by any other compiler,
// the first slot is MSVC's deleting destructor and the virtual destructor comes last, so its
// own slots fall after every slot the host knows.
class SOP_CPlusPlusBase {
  protected:
    SOP_CPlusPlusBase() = default;

  public:
#if defined(_MSC_VER)
    virtual ~SOP_CPlusPlusBase() = default;
#else
    // MSVC's scalar deleting destructor: destroys the instance, and frees it when bit 0 of
    // flags is set. The host deletes instances through Destroy*Instance, never through here.
    virtual void* scalarDeletingDestructor(unsigned int flags) {
        if (flags & 1u)
            delete this;
        else
            this->~SOP_CPlusPlusBase();
        return this;
    }
#endif

    virtual void getGeneralInfo(SOP_GeneralInfo*, const OP_Inputs*, void*) {}
    virtual void execute(SOP_Output*, const OP_Inputs*, void* reserved1) = 0;
    virtual void executeVBO(SOP_VBOOutput*, const OP_Inputs*, void* reserved1) = 0;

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
  public:
    virtual ~SOP_CPlusPlusBase() = default;
#endif
};

static_assert(sizeof(SOP_PluginInfo) == 944);
static_assert(sizeof(SOP_GeneralInfo) == 84);
static_assert(sizeof(SOP_Output) == 88);
