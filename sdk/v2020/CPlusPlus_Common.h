// Host custom-operator interface, 2020 generation (CHOP API 8, SOP API 2): the records and
// interfaces every operator family shares. Types live at global scope, as the host expects.
//
// The host and a plug-in exchange these objects by pointer, so every size, field offset and
// virtual slot below must stay as the host has them; reserved arrays and reserved virtual
// functions hold their places. Change nothing without scripts/check-sdk.
//
// The host is built by Microsoft's compiler, so its virtual tables are laid out by MSVC's
// rules. An MSVC-ABI compiler (_MSC_VER) gets the interfaces exactly as the host declares
// them; any other compiler gets them declared so that its tables come out as MSVC's:
// - A virtual destructor takes one slot under MSVC (the scalar deleting destructor, called
//   with `this` and flags) and two under GNU. That slot is declared as an ordinary virtual
//   function of the same signature, scalarDeletingDestructor; the destructor itself is
//   protected and non-virtual, as the host alone destroys its objects.
// - MSVC places the overloads of a virtual function together at the first one's place, in
//   reverse declaration order; they are declared here in that order.
//
// Records that the host fills carry no initialisers, as in the host's headers: one would make
// them non-POD, which changes their layout class (tail padding). Value-initialise them: T x{}.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>

#ifdef _WIN32
#define DLLEXPORT __declspec(dllexport)
#else
#define DLLEXPORT __attribute__((visibility("default")))
#endif

// The host's headers take these from the system's GL and window headers. The same typedefs,
// declared here, give the same layout without requiring either; a repeated identical typedef
// is harmless where a plug-in includes those headers too.
typedef unsigned int GLenum;
typedef unsigned int GLuint;
typedef int GLint;
#ifdef _WIN32
struct HWND__;
typedef HWND__* HWND;
#endif

// Python's own object type, only ever passed by pointer.
#ifndef PyObject_HEAD
struct _object;
typedef _object PyObject;
#endif

struct cudaArray;

enum class OP_CPUMemPixelType : int32_t {
    BGRA8Fixed = 0,
    RGBA8Fixed,
    RGBA32Float,
    R8Fixed,
    RG8Fixed,
    R32Float,
    RG32Float,
    R16Fixed = 100,
    RG16Fixed,
    RGBA16Fixed,
    R16Float = 200,
    RG16Float,
    RGBA16Float,
};

class OP_String;

// Filled by the plug-in's Fill*PluginInfo to describe its operator type.
class OP_CustomOPInfo {
  public:
    OP_String* opType = nullptr;
    OP_String* opLabel = nullptr;
    OP_String* opIcon = nullptr;
    int32_t minInputs = 0;
    int32_t maxInputs = 0;
    OP_String* authorName = nullptr;
    OP_String* authorEmail = nullptr;
    int32_t majorVersion = 0;
    int32_t minorVersion = 1;
    // Only for plug-ins that use the host's Python objects.
    OP_String* pythonVersion = nullptr;
    int32_t reserved[98] = {};
};

class OP_NodeInfo {
  public:
    const char* opPath;
    uint32_t opId;
#ifdef _WIN32
    // The host's main window; the field exists only in the Windows build of the host.
    HWND mainWindowHandle;
#endif
    // Folder of the plug-in's binary, UTF-8.
    const char* pluginPath;
    int32_t reserved[17];
};

class OP_DATInput {
  public:
    const char* opPath;
    uint32_t opId;
    int32_t numRows;
    int32_t numCols;
    bool isTable;

    // The UTF-8 text of one cell.
    const char* getCell(int32_t row, int32_t col) const { return cellData[row * numCols + col]; }

    // numRows * numCols cells, row by row.
    const char** cellData;
    int64_t totalCooks;
    int32_t reserved[18];
};

class OP_TOPInput {
  public:
    const char* opPath;
    uint32_t opId;
    int32_t width;
    int32_t height;
    // GL texture name and target; the texture name is 0 outside TOP operators.
    GLuint textureIndex;
    GLenum textureType;
    // Layers of 3D and array textures.
    uint32_t depth;
    // GL internal format.
    GLint pixelFormat;
    int32_t reserved1;
    cudaArray* cudaInput;
    int64_t totalCooks;
    int32_t reserved[14];
};

// A text owned by the host; the plug-in sets it, the host copies it.
class OP_String {
  protected:
    OP_String() = default;
#if defined(_MSC_VER)
    virtual ~OP_String() = default;
#else
    ~OP_String() = default;
    virtual void* scalarDeletingDestructor(unsigned int flags) = 0;
#endif

  public:
    // UTF-8.
    virtual void setString(const char* val) = 0;

    int32_t reserved[20] = {};
};

class OP_CHOPInput {
  public:
    const char* opPath;
    uint32_t opId;
    int32_t numChannels;
    int32_t numSamples;
    double sampleRate;
    double startIndex;

    // numSamples values of channel i.
    const float* getChannelData(int32_t i) const { return channelData[i]; }
    const char* getChannelName(int32_t i) const { return nameData[i]; }

    const float** channelData;
    const char** nameData;
    int64_t totalCooks;
    int32_t reserved[18];
};

class OP_ObjectInput {
  public:
    const char* opPath;
    uint32_t opId;
    double worldTransform[4][4];
    double localTransform[4][4];
    int64_t totalCooks;
    int32_t reserved[18];
};

enum class AttribType : int32_t {
    Float = 0,
    Int,
};

// Both enumerators are 0 in the host's headers; only point attributes exist.
enum class AttribSet : int32_t {
    Invalid,
    Point = 0,
};

// Likewise: polygons are the only primitive type.
enum class PrimitiveType : int32_t {
    Invalid,
    Polygon = 0,
};

class Vector {
  public:
    Vector() = default;
    Vector(float xx, float yy, float zz) : x(xx), y(yy), z(zz) {}

    Vector& operator*=(const float s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    Vector& operator/=(const float s) {
        x /= s;
        y /= s;
        z /= s;
        return *this;
    }
    Vector& operator-=(const Vector& v) {
        x -= v.x;
        y -= v.y;
        z -= v.z;
        return *this;
    }
    Vector& operator+=(const Vector& v) {
        x += v.x;
        y += v.y;
        z += v.z;
        return *this;
    }
    Vector operator*(const float s) const { return Vector(*this) *= s; }
    Vector operator/(const float s) const { return Vector(*this) /= s; }
    Vector operator-(const Vector& v) const { return Vector(*this) -= v; }
    Vector operator+(const Vector& v) const { return Vector(*this) += v; }

    float dot(const Vector& v) const { return x * v.x + y * v.y + z * v.z; }
    float length() const { return std::sqrt(dot(*this)); }
    // Scales to unit length unless the vector is (nearly) zero or already unit; returns the
    // length, or the squared length when it left the vector alone.
    float normalize() {
        float d = dot(*this);
        if (d > FLT_MIN && d != 1.0f) {
            d = std::sqrt(d);
            *this /= d;
        }
        return d;
    }

    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

class Position {
  public:
    Position() = default;
    Position(float xx, float yy, float zz) : x(xx), y(yy), z(zz) {}

    Position& operator*=(const float s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    Position& operator/=(const float s) {
        x /= s;
        y /= s;
        z /= s;
        return *this;
    }
    Position& operator-=(const Vector& v) {
        x -= v.x;
        y -= v.y;
        z -= v.z;
        return *this;
    }
    Position& operator+=(const Vector& v) {
        x += v.x;
        y += v.y;
        z += v.z;
        return *this;
    }
    Position operator*(const float s) const { return Position(*this) *= s; }
    Position operator/(const float s) const { return Position(*this) /= s; }
    Position operator+(const Vector& v) const { return Position(*this) += v; }
    Position operator-(const Vector& v) const { return Position(*this) -= v; }

    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

class Color {
  public:
    Color() = default;
    Color(float rr, float gg, float bb, float aa) : r(rr), g(gg), b(bb), a(aa) {}

    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;
};

class TexCoord {
  public:
    TexCoord() = default;
    TexCoord(float uu, float vv, float ww) : u(uu), v(vv), w(ww) {}

    float u = 0.0f;
    float v = 0.0f;
    float w = 0.0f;
};

// No default constructor in the host's headers: a box is always given its extent.
class BoundingBox {
  public:
    BoundingBox(float minx, float miny, float minz, float maxx, float maxy, float maxz)
        : minX(minx), minY(miny), minZ(minz), maxX(maxx), maxY(maxy), maxZ(maxz) {}
    BoundingBox(const Position& min, const Position& max)
        : BoundingBox(min.x, min.y, min.z, max.x, max.y, max.z) {}
    // A box of half-extents x, y, z around center.
    BoundingBox(const Position& center, float x, float y, float z)
        : BoundingBox(center.x - x, center.y - y, center.z - z, center.x + x, center.y + y,
                      center.z + z) {}

    void enlargeBounds(const Position& pos) {
        minX = pos.x < minX ? pos.x : minX;
        minY = pos.y < minY ? pos.y : minY;
        minZ = pos.z < minZ ? pos.z : minZ;
        maxX = pos.x > maxX ? pos.x : maxX;
        maxY = pos.y > maxY ? pos.y : maxY;
        maxZ = pos.z > maxZ ? pos.z : maxZ;
    }
    void enlargeBounds(const BoundingBox& box) {
        minX = box.minX < minX ? box.minX : minX;
        minY = box.minY < minY ? box.minY : minY;
        minZ = box.minZ < minZ ? box.minZ : minZ;
        maxX = box.maxX > maxX ? box.maxX : maxX;
        maxY = box.maxY > maxY ? box.maxY : maxY;
        maxZ = box.maxZ > maxZ ? box.maxZ : maxZ;
    }

    // Not const in the host's headers either.
    float sizeX() { return maxX - minX; }
    float sizeY() { return maxY - minY; }
    float sizeZ() { return maxZ - minZ; }

    bool getCenter(Position* pos) {
        if (pos == nullptr)
            return false;
        *pos = Position((minX + maxX) / 2.0f, (minY + maxY) / 2.0f, (minZ + maxZ) / 2.0f);
        return true;
    }
    bool isInside(const Position& pos) {
        return pos.x >= minX && pos.x <= maxX && pos.y >= minY && pos.y <= maxY && pos.z >= minZ &&
               pos.z <= maxZ;
    }

    float minX;
    float minY;
    float minZ;
    float maxX;
    float maxY;
    float maxZ;
};

class SOP_NormalInfo {
  public:
    int32_t numNormals = 0;
    AttribSet attribSet = AttribSet::Point;
    const Vector* normals = nullptr;
};

class SOP_ColorInfo {
  public:
    int32_t numColors = 0;
    AttribSet attribSet = AttribSet::Point;
    const Color* colors = nullptr;
};

class SOP_TextureInfo {
  public:
    // Layers lie back to back: numTextures entries per layer.
    int32_t numTextures = 0;
    AttribSet attribSet = AttribSet::Point;
    const TexCoord* textures = nullptr;
    int32_t numTextureLayers = 0;
};

// A custom point attribute's name, component count and component type.
class SOP_CustomAttribInfo {
  public:
    SOP_CustomAttribInfo() = default;
    SOP_CustomAttribInfo(const char* n, int32_t numComp, AttribType type)
        : name(n), numComponents(numComp), attribType(type) {}

    const char* name = nullptr;
    int32_t numComponents = 0;
    AttribType attribType = AttribType::Float;
};

// The attribute with its values, numComponents per point, in the array of its type.
class SOP_CustomAttribData : public SOP_CustomAttribInfo {
  public:
    SOP_CustomAttribData() = default;
    SOP_CustomAttribData(const char* n, int32_t numComp, AttribType type)
        : SOP_CustomAttribInfo(n, numComp, type) {}

    const float* floatData = nullptr;
    const int32_t* intData = nullptr;
};

class SOP_PrimitiveInfo {
  public:
    int32_t numVertices = 0;
    // numVertices point indices.
    const int32_t* pointIndices = nullptr;
    PrimitiveType type = PrimitiveType::Invalid;
    // Where pointIndices starts in OP_SOPInput::getAllPrimPointIndices().
    int32_t pointIndicesOffset = 0;
};

// A SOP wired into the operator or named by a parameter; the host implements it.
class OP_SOPInput {
#if defined(_MSC_VER)
  public:
    virtual ~OP_SOPInput() = default;
#else
  protected:
    ~OP_SOPInput() = default;
    virtual void* scalarDeletingDestructor(unsigned int flags) = 0;
#endif

  public:
    const char* opPath = nullptr;
    uint32_t opId = 0;

    virtual int32_t getNumPoints() const = 0;
    // Across all primitives.
    virtual int32_t getNumVertices() const = 0;
    virtual int32_t getNumPrimitives() const = 0;
    virtual int32_t getNumCustomAttributes() const = 0;
    // getNumPoints() entries.
    virtual const Position* getPointPositions() const = 0;
    // These three return null when the SOP has no such attribute.
    virtual const SOP_NormalInfo* getNormals() const = 0;
    virtual const SOP_ColorInfo* getColors() const = 0;
    virtual const SOP_TextureInfo* getTextures() const = 0;
#if defined(_MSC_VER)
    virtual const SOP_CustomAttribData* getCustomAttribute(int32_t customAttribIndex) const = 0;
    virtual const SOP_CustomAttribData* getCustomAttribute(const char* customAttribName) const = 0;
#else
    // MSVC's slot order: the later overload first.
    virtual const SOP_CustomAttribData* getCustomAttribute(const char* customAttribName) const = 0;
    virtual const SOP_CustomAttribData* getCustomAttribute(int32_t customAttribIndex) const = 0;
#endif
    virtual bool hasNormals() const = 0;
    virtual bool hasColors() const = 0;

    const SOP_PrimitiveInfo getPrimitive(int32_t primIndex) const {
        return myPrimsInfo[primIndex];
    }
    // Every primitive's point indices, back to back.
    const int32_t* getAllPrimPointIndices() {
        return myPrimPointIndices;
    }

    SOP_PrimitiveInfo* myPrimsInfo = nullptr;
    const int32_t* myPrimPointIndices = nullptr;
    int64_t totalCooks = 0;
    int32_t reserved[98] = {};
};

enum class OP_TOPInputDownloadType : int32_t {
    // The previous frame's pixels: no stall, but null on the first call.
    Delayed = 0,
    // This frame's pixels, at the cost of a stall.
    Instant,
};

class OP_TOPInputDownloadOptions {
  public:
    OP_TOPInputDownloadType downloadType = OP_TOPInputDownloadType::Delayed;
    bool verticalFlip = false;
    OP_CPUMemPixelType cpuMemPixelType = OP_CPUMemPixelType::BGRA8Fixed;
};

class OP_TimeInfo {
  public:
    // Root frames since the host started.
    int64_t absFrame;
    // Timeline frame and rate of this operator's component.
    double frame;
    double rate;
    double rootFrame;
    double rootRate;
    // Since the last cook, in 'rate' frames (0 at the first cook) and in milliseconds.
    double deltaFrames;
    double deltaMS;
    int32_t reserved[40];
};

// The operator's inputs and parameters, implemented by the host. Pointers returned stay
// valid until the parameters are rebuilt or the same name is asked for again.
class OP_Inputs {
  public:
    // Connected inputs; an unconnected one in between reads as null.
    virtual int32_t getNumInputs() const = 0;
    virtual const OP_TOPInput* getInputTOP(int32_t index) const = 0;
    virtual const OP_CHOPInput* getInputCHOP(int32_t index) const = 0;

    // Operators named by parameters; null when none is set.
    virtual const OP_DATInput* getParDAT(const char* name) const = 0;
    virtual const OP_TOPInput* getParTOP(const char* name) const = 0;
    virtual const OP_CHOPInput* getParCHOP(const char* name) const = 0;
    virtual const OP_ObjectInput* getParObject(const char* name) const = 0;

    // Any parameter kind; a menu reads as its index (numbers) or its item name (texts).
    virtual double getParDouble(const char* name, int32_t index = 0) const = 0;
    virtual bool getParDouble2(const char* name, double& v0, double& v1) const = 0;
    virtual bool getParDouble3(const char* name, double& v0, double& v1, double& v2) const = 0;
    virtual bool getParDouble4(const char* name, double& v0, double& v1, double& v2,
                               double& v3) const = 0;
    virtual int32_t getParInt(const char* name, int32_t index = 0) const = 0;
    virtual bool getParInt2(const char* name, int32_t& v0, int32_t& v1) const = 0;
    virtual bool getParInt3(const char* name, int32_t& v0, int32_t& v1, int32_t& v2) const = 0;
    virtual bool getParInt4(const char* name, int32_t& v0, int32_t& v1, int32_t& v2,
                            int32_t& v3) const = 0;
    // UTF-8.
    virtual const char* getParString(const char* name) const = 0;
    // The text made an absolute path with the system's separators, UTF-8.
    virtual const char* getParFilePath(const char* name) const = 0;
    virtual bool getRelativeTransform(const char* from_name, const char* to_name,
                                      double matrix[4][4]) const = 0;
    virtual void enablePar(const char* name, bool onoff) const = 0;

    // Operators by path.
    virtual const OP_DATInput* getDAT(const char* path) const = 0;
    virtual const OP_TOPInput* getTOP(const char* path) const = 0;
    virtual const OP_CHOPInput* getCHOP(const char* path) const = 0;
    virtual const OP_ObjectInput* getObject(const char* path) const = 0;

    // top must be the host's own object; the pixels stay valid until execute() returns.
    virtual void* getTOPDataInCPUMemory(const OP_TOPInput* top,
                                        const OP_TOPInputDownloadOptions* options) const = 0;

    // Later additions, hence out of the order above.
    virtual const OP_SOPInput* getParSOP(const char* name) const = 0;
    virtual const OP_SOPInput* getInputSOP(int32_t index) const = 0;
    virtual const OP_SOPInput* getSOP(const char* path) const = 0;
    virtual const OP_DATInput* getInputDAT(int32_t index) const = 0;
    // A new reference, or null.
    virtual PyObject* getParPython(const char* name) const = 0;
    virtual const OP_TimeInfo* getTimeInfo() const = 0;
};

class OP_InfoCHOPChan {
  public:
    OP_String* name;
    float value;
    int32_t reserved[10];
};

class OP_InfoDATSize {
  public:
    int32_t rows;
    int32_t cols;
    // Entries are asked for column by column when set, row by row otherwise.
    bool byColumn;
    int32_t reserved[10];
};

class OP_InfoDATEntries {
  public:
    // One text per cell of the row or column asked for.
    OP_String** values;
    int32_t reserved[10];
};

// Texts are copied by the append call.
class OP_NumericParameter {
  public:
    OP_NumericParameter(const char* iname = nullptr) : name(iname) {}

    const char* name = nullptr;
    const char* label = nullptr;
    const char* page = nullptr;

    double defaultValues[4] = {};
    double minValues[4] = {};
    double maxValues[4] = {1.0, 1.0, 1.0, 1.0};
    bool clampMins[4] = {};
    bool clampMaxes[4] = {};
    double minSliders[4] = {};
    double maxSliders[4] = {1.0, 1.0, 1.0, 1.0};

    int32_t reserved[20] = {};
};

class OP_StringParameter {
  public:
    OP_StringParameter(const char* iname = nullptr) : name(iname) {}

    const char* name = nullptr;
    const char* label = nullptr;
    const char* page = nullptr;
    // UTF-8.
    const char* defaultValue = nullptr;

    int32_t reserved[20] = {};
};

enum class OP_ParAppendResult : int32_t {
    Success = 0,
    // Empty, malformed or already taken.
    InvalidName,
    InvalidSize,
};

// Declares the operator's parameters; implemented by the host.
class OP_ParameterManager {
  public:
    virtual OP_ParAppendResult appendFloat(const OP_NumericParameter& np, int32_t size = 1) = 0;
    virtual OP_ParAppendResult appendInt(const OP_NumericParameter& np, int32_t size = 1) = 0;
    virtual OP_ParAppendResult appendXY(const OP_NumericParameter& np) = 0;
    virtual OP_ParAppendResult appendXYZ(const OP_NumericParameter& np) = 0;
    virtual OP_ParAppendResult appendUV(const OP_NumericParameter& np) = 0;
    virtual OP_ParAppendResult appendUVW(const OP_NumericParameter& np) = 0;
    virtual OP_ParAppendResult appendRGB(const OP_NumericParameter& np) = 0;
    virtual OP_ParAppendResult appendRGBA(const OP_NumericParameter& np) = 0;
    virtual OP_ParAppendResult appendToggle(const OP_NumericParameter& np) = 0;
    virtual OP_ParAppendResult appendPulse(const OP_NumericParameter& np) = 0;

    virtual OP_ParAppendResult appendString(const OP_StringParameter& sp) = 0;
    virtual OP_ParAppendResult appendFile(const OP_StringParameter& sp) = 0;
    virtual OP_ParAppendResult appendFolder(const OP_StringParameter& sp) = 0;
    virtual OP_ParAppendResult appendDAT(const OP_StringParameter& sp) = 0;
    virtual OP_ParAppendResult appendCHOP(const OP_StringParameter& sp) = 0;
    virtual OP_ParAppendResult appendTOP(const OP_StringParameter& sp) = 0;
    virtual OP_ParAppendResult appendObject(const OP_StringParameter& sp) = 0;

    // nitems names and labels; appendMenu stores the index, appendStringMenu the name.
    virtual OP_ParAppendResult appendMenu(const OP_StringParameter& sp, int32_t nitems,
                                          const char** names, const char** labels) = 0;
    virtual OP_ParAppendResult appendStringMenu(const OP_StringParameter& sp, int32_t nitems,
                                                const char** names, const char** labels) = 0;

    // Later additions, hence out of the order above.
    virtual OP_ParAppendResult appendSOP(const OP_StringParameter& sp) = 0;
    virtual OP_ParAppendResult appendPython(const OP_StringParameter& sp) = 0;
};

// Sizes the host was built with (64-bit); a mismatch here is a crash in the host.
static_assert(sizeof(OP_CustomOPInfo) == 456);
#ifdef _WIN32
static_assert(sizeof(OP_NodeInfo) == 104);
#else
static_assert(sizeof(OP_NodeInfo) == 96);
#endif
static_assert(sizeof(OP_DATInput) == 112);
static_assert(sizeof(OP_TOPInput) == 112);
static_assert(sizeof(OP_String) == 88);
static_assert(sizeof(OP_CHOPInput) == 136);
static_assert(sizeof(OP_ObjectInput) == 352);
static_assert(sizeof(SOP_CustomAttribData) == 32);
static_assert(sizeof(SOP_PrimitiveInfo) == 24);
static_assert(sizeof(OP_SOPInput) == 440);
static_assert(sizeof(OP_TOPInputDownloadOptions) == 12);
static_assert(sizeof(OP_TimeInfo) == 216);
static_assert(sizeof(OP_InfoCHOPChan) == 56);
static_assert(sizeof(OP_InfoDATSize) == 52);
static_assert(sizeof(OP_InfoDATEntries) == 48);
static_assert(sizeof(OP_NumericParameter) == 272);
static_assert(sizeof(OP_StringParameter) == 112);
