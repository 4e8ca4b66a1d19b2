// The host's custom-operator interface, 2023 generation (types in namespace TD): records and
// interfaces shared by every operator family. Layouts, virtual slot order and names match the
// host's SDK of this generation exactly, because the host passes its own objects of these
// types to a plug-in; a field moved or a slot added would crash it. Reserved fields and
// slots are part of that layout. The host owns every object behind these pointers.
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
// - MSVC passes the address of a returned class after `this`, GNU before it: downloadTexture
//   is a virtual taking that address after `this`, called through an inline function of the
//   usual signature.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#ifdef _WIN32
#define DLLEXPORT __declspec(dllexport)
// The handle types of the Windows headers, declared as they declare them.
typedef struct HWND__* HWND;
typedef struct HINSTANCE__* HINSTANCE;
#else
#define DLLEXPORT __attribute__((visibility("default")))
#endif

// Python and CUDA types, only ever used through pointers.
#ifndef PyObject_HEAD
struct _object;
typedef _object PyObject;
typedef struct _typeobject PyTypeObject;
typedef struct PyMethodDef PyMethodDef;
// Spelt as the host's headers spell it.
typedef struct PyGetSetDef PyGetSefDef;
#endif

struct cudaArray;
struct CUstream_st;
typedef struct CUstream_st* cudaStream_t;

class TOP_CPlusPlus;

namespace TD {

class CHOP_PluginInfo;
class CHOP_CPlusPlusBase;
class DAT_PluginInfo;
class DAT_CPlusPlusBase;
class TOP_PluginInfo;
class TOP_CPlusPlusBase;
class TOP_Context;
class SOP_PluginInfo;
class SOP_CPlusPlusBase;

#pragma pack(push, 8)

enum class OP_PixelFormat : int32_t {
    Invalid = -1,

    BGRA8Fixed = 0,
    RGBA8Fixed = 1,
    RGBA16Fixed = 102,
    RGBA16Float = 202,
    RGBA32Float = 2,

    Mono8Fixed = 3,
    Mono16Fixed = 100,
    Mono16Float = 200,
    Mono32Float = 5,

    RG8Fixed = 4,
    RG16Fixed = 101,
    RG16Float = 201,
    RG32Float = 6,

    A8Fixed = 300,
    A16Fixed,
    A16Float,
    A32Float,

    MonoA8Fixed = 400,
    MonoA16Fixed,
    MonoA16Float,
    MonoA32Float,

    SBGRA8Fixed = 600,
    SRGBA8Fixed,

    RGB10A2Fixed = 700,
    RGB11Float,
};

typedef OP_PixelFormat OP_CPUMemPixelType;

enum class OP_TexDim : int32_t {
    eInvalid = -1,
    e2D,
    e2DArray,
    e3D,
    eCube,
};

class OP_String;
class OP_TOPInputOpenGL;
class OP_TOPInputDownloadOptionsOpenGL;

class PY_GetInfo {
  public:
    PY_GetInfo() { memset(this, 0, sizeof(PY_GetInfo)); }

    // Cook the node first when it needs it, before its instance is handed out.
    bool autoCook;

    int32_t reserved[50];
};

class PY_Context {
#if defined(_MSC_VER)
  public:
    virtual ~PY_Context() {}
#else
  protected:
    ~PY_Context() = default;
    virtual void* scalarDeletingDestructor(unsigned int flags) = 0;

  public:
#endif

    // The plug-in's own operator object of this node.
    virtual void* getNodeInstance(const PY_GetInfo& info, void* reserved = nullptr) = 0;
    virtual void makeNodeDirty(void* reserved = nullptr) = 0;

    int32_t reserved[50];
};

#define OP_STRUCT_HEADER_ENTRIES 256
#define OP_PYTHON_STRUCT_HEADER int32_t OP_PY_STRUCT_HEADER[OP_STRUCT_HEADER_ENTRIES];

struct PY_Struct {
  public:
    OP_PYTHON_STRUCT_HEADER

    PY_Context* context;

    int32_t reserved2[1024];
};

class TOP_Buffer;

template <class T>
class OP_SmartRef;

// Base of the host objects whose lifetime a plug-in shares; counted through OP_SmartRef.
class OP_RefCount {
#if defined(_MSC_VER)
  public:
    virtual ~OP_RefCount() {}
#else
  protected:
    ~OP_RefCount() = default;
    virtual void* scalarDeletingDestructor(unsigned int flags) = 0;
#endif

  protected:
    virtual void acquire() = 0;
    // At zero references the object deletes itself.
    virtual void release() = 0;

    virtual void reserved0() = 0;
    virtual void reserved1() = 0;
    virtual void reserved2() = 0;
    virtual void reserved3() = 0;
    virtual void reserved4() = 0;

    template <class T>
    friend class OP_SmartRef;
};

// Holds one reference to a counted host object while it lives.
template <class T>
class OP_SmartRef {
  public:
    OP_SmartRef() : myTarget(nullptr) {}

    OP_SmartRef(T* t) {
        if (t)
            t->acquire();
        myTarget = t;
    }

    OP_SmartRef(const OP_SmartRef<T>& t) : myTarget(nullptr) { operator=(t); }

    OP_SmartRef(OP_SmartRef<T>&& t) : myTarget(nullptr) { operator=(std::move(t)); }

    ~OP_SmartRef() { release(); }

    void operator=(const OP_SmartRef<T>& t) {
        if (this == &t || myTarget == t.myTarget)
            return;
        if (myTarget)
            myTarget->release();
        if (t.myTarget)
            t.myTarget->acquire();
        myTarget = t.myTarget;
    }

    void operator=(OP_SmartRef<T>&& t) {
        if (this == &t || myTarget == t.myTarget)
            return;
        if (myTarget)
            myTarget->release();
        myTarget = t.myTarget;
        t.myTarget = nullptr;
    }

    // Gives the reference back early; the holder is empty afterwards.
    void release() {
        if (myTarget) {
            myTarget->release();
            myTarget = nullptr;
        }
    }

    T* operator->() const { return myTarget; }

    operator bool() const { return myTarget != nullptr; }

  private:
    T* myTarget;

    friend class ::TOP_CPlusPlus;
};

// What a plug-in tells the host about its operator type, from Fill*PluginInfo.
class OP_CustomOPInfo {
  public:
    // Unique type name: an upper-case letter, then lower-case letters and digits.
    OP_String* opType;
    OP_String* opLabel;
    // Three letters or digits for the operator's icon.
    OP_String* opIcon;

    int32_t minInputs = 0;
    int32_t maxInputs = 0;

    OP_String* authorName;
    OP_String* authorEmail;

    // Projects expect the same major version and at least their minor version.
    int32_t majorVersion = 0;
    int32_t minorVersion = 1;

    // Set only by plug-ins that use Python objects.
    OP_String* pythonVersion;

    // Cook once when the project starts or the node is made.
    bool cookOnStart = false;

    PyGetSetDef* pythonGetSets = nullptr;
    PyMethodDef* pythonMethods = nullptr;
    const char* pythonDoc = nullptr;
    const char* pythonCallbacksDAT = nullptr;

    int32_t reserved[88];
};

// Another node's custom-operator instance, when that node is one; see the inputs' customOP.
template <class T>
class OP_CustomOPInstance {
  public:
    OP_CustomOPInstance() {
        instance = nullptr;
        opType = nullptr;
        memset(reserved, 0, sizeof(reserved));
    }

    T* instance;
    const char* opType;
    int32_t minorVersion;
    int32_t majorVersion;

    int32_t reserved[50];
};

class OP_Context {
  public:
    OP_Context() { memset(reserved, 0, sizeof(reserved)); }
#if defined(_MSC_VER)
    virtual ~OP_Context() {}
#else
  protected:
    ~OP_Context() = default;
    virtual void* scalarDeletingDestructor(unsigned int flags) = 0;

  public:
#endif

    // A tuple whose first entry is this node; the caller fills the others from index 1.
    virtual PyObject* createArgumentsTuple(int numOtherArgs, void* reserved1) = 0;
    // Calls a function of the node's callbacks; the caller owns the result.
    virtual PyObject* callPythonCallback(const char* functionName, PyObject* arguments,
                                         PyObject* keywords, void* reserved1) = 0;

    // CUDA work happens on the main thread between these two calls.
    virtual bool beginCUDAOperations(void* reserved1) = 0;
    virtual void endCUDAOperations(void* reserved1) = 0;

    int32_t reserved[50];

  protected:
    virtual void* reservedFunc0() = 0;
    virtual void* reservedFunc1() = 0;
    virtual void* reservedFunc2() = 0;
    virtual void* reservedFunc3() = 0;
    virtual void* reservedFunc4() = 0;
    virtual void* reservedFunc5() = 0;
    virtual void* reservedFunc6() = 0;
    virtual void* reservedFunc7() = 0;
    virtual void* reservedFunc8() = 0;
    virtual void* reservedFunc9() = 0;
    virtual void* reservedFunc10() = 0;
    virtual void* reservedFunc11() = 0;
    virtual void* reservedFunc12() = 0;
    virtual void* reservedFunc13() = 0;
    virtual void* reservedFunc14() = 0;
};

// The node an instance is made for, given to Create*Instance.
class OP_NodeInfo {
  public:
    const char* opPath;
    // Unique among the nodes of one host process.
    uint32_t opId;

#ifdef _WIN32
    HWND mainWindowHandle;
#endif

    // Folder of the plug-in's library, UTF-8.
    const char* pluginPath;

    OP_Context* context;

    uint32_t cookCount;

#ifdef _WIN32
    HINSTANCE processHInstance;
#endif

#ifdef _WIN32
    int32_t reserved[12];
#else
    int32_t reserved[14];
#endif
};

class OP_DATInput {
  public:
    const char* opPath;
    uint32_t opId;

    int32_t numRows;
    int32_t numCols;
    bool isTable;

    // UTF-8 text of one cell.
    const char* getCell(int32_t row, int32_t col) const { return cellData[row * numCols + col]; }

    const char** cellData;

    int64_t totalCooks;

    const OP_CustomOPInstance<DAT_CPlusPlusBase>* customOP;

    int32_t reserved[16];
};

class OP_TOPInputDownloadOptions {
  public:
    OP_TOPInputDownloadOptions() {
        verticalFlip = false;
        pixelFormat = OP_PixelFormat::Invalid;
    }

    bool verticalFlip;
    // Invalid keeps the texture's own format; only 2D textures convert.
    OP_PixelFormat pixelFormat;
};

class OP_TextureDesc {
  public:
    OP_TextureDesc() { memset(reserved, 0, sizeof(reserved)); }

    uint32_t width = 0;
    uint32_t height = 0;
    // Layers of a 3D or array texture, otherwise 1.
    uint32_t depth = 1;

    OP_TexDim texDim = OP_TexDim::eInvalid;
    OP_PixelFormat pixelFormat = OP_PixelFormat::Invalid;

    // Zero for square pixels.
    float aspectX = 0.0f;
    float aspectY = 0.0f;

    int32_t reserved[32];
};

// A texture download; whoever receives it owns one reference.
class OP_TOPDownloadResult : public OP_RefCount {
  protected:
#if defined(_MSC_VER)
    virtual ~OP_TOPDownloadResult() {}
#else
    ~OP_TOPDownloadResult() = default;
#endif

  public:
    OP_TOPDownloadResult() {
        memset(reserved, 0, sizeof(reserved));
    }

    // Waits until the pixels have arrived.
    virtual void* getData() = 0;

    // Bytes behind getData().
    uint64_t size = 0;

    OP_TextureDesc textureDesc;

    int32_t reserved[32];
};

class OP_CUDAArrayInfo {
  public:
    OP_CUDAArrayInfo() { memset(reserved, 0, sizeof(reserved)); }

    OP_TextureDesc textureDesc;

    // Set once OP_Context::beginCUDAOperations() has run.
    struct cudaArray* cudaArray = nullptr;

    uint32_t reserved[25];
};

class OP_CUDAAcquireInfo {
  public:
    OP_CUDAAcquireInfo() { memset(reserved, 0, sizeof(reserved)); }

    cudaStream_t stream = 0;

    uint32_t reserved[25];
};

class OP_TOPInput {
  protected:
#if defined(_MSC_VER)
    virtual ~OP_TOPInput() {}
#else
    ~OP_TOPInput() = default;
    virtual void* scalarDeletingDestructor(unsigned int flags) = 0;
#endif

  public:
#if defined(_MSC_VER)
    // The caller owns the result.
    virtual OP_SmartRef<OP_TOPDownloadResult> downloadTexture(
        const OP_TOPInputDownloadOptions& opts, void* reserved1) const = 0;
#else
    // The caller owns the result.
    OP_SmartRef<OP_TOPDownloadResult> downloadTexture(const OP_TOPInputDownloadOptions& opts,
                                                      void* reserved1) const {
        alignas(OP_SmartRef<OP_TOPDownloadResult>) unsigned char
            storage[sizeof(OP_SmartRef<OP_TOPDownloadResult>)];
        OP_SmartRef<OP_TOPDownloadResult>* made = downloadTextureInto(
            reinterpret_cast<OP_SmartRef<OP_TOPDownloadResult>*>(storage), opts, reserved1);
        OP_SmartRef<OP_TOPDownloadResult> result(std::move(*made));
        made->~OP_SmartRef();
        return result;
    }
    // The slot as MSVC calls it, the result's address after this: constructs the result in
    // the uninitialised *result and returns result.
    virtual OP_SmartRef<OP_TOPDownloadResult>* downloadTextureInto(
        OP_SmartRef<OP_TOPDownloadResult>* result, const OP_TOPInputDownloadOptions& opts,
        void* reserved1) const = 0;
#endif
    // CUDA-mode TOPs only, inside execute().
    virtual const OP_CUDAArrayInfo* getCUDAArray(const OP_CUDAAcquireInfo& info,
                                                 void* reserved2) const = 0;

    const char* opPath;
    uint32_t opId;

    OP_TextureDesc textureDesc;

    int64_t totalCooks;

    const OP_CustomOPInstance<TOP_CPlusPlusBase>* customOP;

    int32_t reserved[12];

  protected:
    virtual void* reserved0() = 0;
    virtual void* reserved1() = 0;
    virtual void* reserved2() = 0;
    virtual void* reserved3() = 0;
    virtual void* reserved4() = 0;
};

// A text the plug-in hands to the host; the host copies it during the call.
class OP_String {
  protected:
    OP_String() { memset(reserved, 0, sizeof(reserved)); }
#if defined(_MSC_VER)
    virtual ~OP_String() {}
#else
    ~OP_String() = default;
    virtual void* scalarDeletingDestructor(unsigned int flags) = 0;
#endif

  public:
    // UTF-8.
    virtual void setString(const char* val) = 0;

    int32_t reserved[20];
};

class OP_CHOPInput {
  public:
    const char* opPath;
    uint32_t opId;

    int32_t numChannels;
    int32_t numSamples;
    double sampleRate;
    double startIndex;

    // numSamples samples of channel i, 0 <= i < numChannels.
    const float* getChannelData(int32_t i) const { return channelData[i]; }
    const char* getChannelName(int32_t i) const { return nameData[i]; }

    const float** channelData;
    const char** nameData;

    int64_t totalCooks;

    const OP_CustomOPInstance<CHOP_CPlusPlusBase>* customOP;

    int32_t reserved[16];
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

// Invalid and Point share the value 0.
enum class AttribSet : int32_t {
    Invalid,
    Point = 0,
    Vertex,
    Primitive,
};

// Invalid and Polygon share the value 0.
enum class PrimitiveType : int32_t {
    Invalid,
    Polygon = 0,
};

class Vector {
  public:
    Vector() {
        x = 0.0f;
        y = 0.0f;
        z = 0.0f;
    }
    Vector(float xx, float yy, float zz) {
        x = xx;
        y = yy;
        z = zz;
    }

    inline Vector& operator*=(const float scalar) {
        x *= scalar;
        y *= scalar;
        z *= scalar;
        return *this;
    }
    inline Vector& operator/=(const float scalar) {
        x /= scalar;
        y /= scalar;
        z /= scalar;
        return *this;
    }
    inline Vector& operator-=(const Vector& trans) {
        x -= trans.x;
        y -= trans.y;
        z -= trans.z;
        return *this;
    }
    inline Vector& operator+=(const Vector& trans) {
        x += trans.x;
        y += trans.y;
        z += trans.z;
        return *this;
    }

    inline Vector operator*(const float scalar) {
        Vector v(*this);
        v *= scalar;
        return v;
    }
    inline Vector operator/(const float scalar) {
        Vector v(*this);
        v /= scalar;
        return v;
    }
    inline Vector operator-(const Vector& trans) {
        Vector v(*this);
        v -= trans;
        return v;
    }
    inline Vector operator+(const Vector& trans) {
        Vector v(*this);
        v += trans;
        return v;
    }

    float dot(const Vector& v) const { return x * v.x + y * v.y + z * v.z; }
    inline float length() { return sqrtf(dot(*this)); }
    // Scales to unit length unless (nearly) zero; returns the length it had.
    inline float normalize() {
        float dn = x * x + y * y + z * z;
        if (dn > FLT_MIN && dn != 1.0F) {
            dn = sqrtf(dn);
            (*this) /= dn;
        }
        return dn;
    }

    float x;
    float y;
    float z;
};

class Position {
  public:
    Position() {
        x = 0.0f;
        y = 0.0f;
        z = 0.0f;
    }
    Position(float xx, float yy, float zz) {
        x = xx;
        y = yy;
        z = zz;
    }

    inline Position& operator*=(const float scalar) {
        x *= scalar;
        y *= scalar;
        z *= scalar;
        return *this;
    }
    inline Position& operator/=(const float scalar) {
        x /= scalar;
        y /= scalar;
        z /= scalar;
        return *this;
    }
    inline Position& operator-=(const Vector& trans) {
        x -= trans.x;
        y -= trans.y;
        z -= trans.z;
        return *this;
    }
    inline Position& operator+=(const Vector& trans) {
        x += trans.x;
        y += trans.y;
        z += trans.z;
        return *this;
    }

    inline Position operator*(const float scalar) {
        Position p(*this);
        p *= scalar;
        return p;
    }
    inline Position operator/(const float scalar) {
        Position p(*this);
        p /= scalar;
        return p;
    }
    inline Position operator+(const Vector& trans) {
        Position p(*this);
        p += trans;
        return p;
    }
    inline Position operator-(const Vector& trans) {
        Position p(*this);
        p -= trans;
        return p;
    }

    float x;
    float y;
    float z;
};

class Color {
  public:
    Color() {
        r = 1.0f;
        g = 1.0f;
        b = 1.0f;
        a = 1.0f;
    }
    Color(float rr, float gg, float bb, float aa) {
        r = rr;
        g = gg;
        b = bb;
        a = aa;
    }

    float r;
    float g;
    float b;
    float a;
};

class TexCoord {
  public:
    TexCoord() {
        u = 0.0f;
        v = 0.0f;
        w = 0.0f;
    }
    TexCoord(float uu, float vv, float ww) {
        u = uu;
        v = vv;
        w = ww;
    }

    float u;
    float v;
    float w;
};

class BoundingBox {
  public:
    BoundingBox(float minx, float miny, float minz, float maxx, float maxy, float maxz)
        : minX(minx), minY(miny), minZ(minz), maxX(maxx), maxY(maxy), maxZ(maxz) {}
    BoundingBox(const Position& min, const Position& max) {
        minX = min.x;
        maxX = max.x;
        minY = min.y;
        maxY = max.y;
        minZ = min.z;
        maxZ = max.z;
    }
    // A box of half-sizes x, y, z around center.
    BoundingBox(const Position& center, float x, float y, float z) {
        minX = center.x - x;
        maxX = center.x + x;
        minY = center.y - y;
        maxY = center.y + y;
        minZ = center.z - z;
        maxZ = center.z + z;
    }

    void enlargeBounds(const Position& pos) {
        minX = pos.x < minX ? pos.x : minX;
        maxX = pos.x > maxX ? pos.x : maxX;
        minY = pos.y < minY ? pos.y : minY;
        maxY = pos.y > maxY ? pos.y : maxY;
        minZ = pos.z < minZ ? pos.z : minZ;
        maxZ = pos.z > maxZ ? pos.z : maxZ;
    }
    void enlargeBounds(const BoundingBox& box) {
        minX = box.minX < minX ? box.minX : minX;
        maxX = box.maxX > maxX ? box.maxX : maxX;
        minY = box.minY < minY ? box.minY : minY;
        maxY = box.maxY > maxY ? box.maxY : maxY;
        minZ = box.minZ < minZ ? box.minZ : minZ;
        maxZ = box.maxZ > maxZ ? box.maxZ : maxZ;
    }

    float sizeX() { return maxX - minX; }
    float sizeY() { return maxY - minY; }
    float sizeZ() { return maxZ - minZ; }

    bool getCenter(Position* pos) {
        if (!pos)
            return false;
        pos->x = (minX + maxX) / 2.0f;
        pos->y = (minY + maxY) / 2.0f;
        pos->z = (minZ + maxZ) / 2.0f;
        return true;
    }

    // Edges count as inside.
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
    SOP_NormalInfo() {
        numNormals = 0;
        attribSet = AttribSet::Point;
        normals = nullptr;
    }

    int32_t numNormals;
    AttribSet attribSet;
    const Vector* normals;
};

class SOP_ColorInfo {
  public:
    SOP_ColorInfo() {
        numColors = 0;
        attribSet = AttribSet::Point;
        colors = nullptr;
    }

    int32_t numColors;
    AttribSet attribSet;
    const Color* colors;
};

class SOP_TextureInfo {
  public:
    SOP_TextureInfo() {
        numTextures = 0;
        attribSet = AttribSet::Point;
        textures = nullptr;
        numTextureLayers = 0;
    }

    int32_t numTextures;
    AttribSet attribSet;
    // Layers interleaved per element.
    const TexCoord* textures;
    int32_t numTextureLayers;
};

class SOP_CustomAttribInfo {
  public:
    SOP_CustomAttribInfo() {
        name = nullptr;
        numComponents = 0;
        attribType = AttribType::Float;
    }
    SOP_CustomAttribInfo(const char* n, int32_t numComp, AttribType type) {
        name = n;
        numComponents = numComp;
        attribType = type;
    }

    const char* name;
    int32_t numComponents;
    AttribType attribType;
};

// A custom point attribute with its values: numComponents per point, in the list of its type.
class SOP_CustomAttribData : public SOP_CustomAttribInfo {
  public:
    SOP_CustomAttribData() {
        floatData = nullptr;
        intData = nullptr;
    }
    SOP_CustomAttribData(const char* n, int32_t numComp, AttribType type)
        : SOP_CustomAttribInfo(n, numComp, type) {
        floatData = nullptr;
        intData = nullptr;
    }

    float* floatData;
    int32_t* intData;
};

class SOP_PrimitiveInfo {
  public:
    SOP_PrimitiveInfo() {
        pointIndices = nullptr;
        numVertices = 0;
        type = PrimitiveType::Invalid;
        pointIndicesOffset = 0;
        isClosed = true;
    }

    int32_t numVertices;
    // numVertices point indices.
    const int32_t* pointIndices;
    PrimitiveType type;
    // Where this primitive's indices start in getAllPrimPointIndices().
    int32_t pointIndicesOffset;
    bool isClosed;

    uint8_t reserved[7];
};

class OP_SOPInput {
#if defined(_MSC_VER)
  public:
    virtual ~OP_SOPInput() {}
#else
  protected:
    ~OP_SOPInput() = default;
    virtual void* scalarDeletingDestructor(unsigned int flags) = 0;
#endif

  public:
    const char* opPath;
    uint32_t opId;

    virtual int32_t getNumPoints() const = 0;
    // Over all primitives.
    virtual int32_t getNumVertices() const = 0;
    virtual int32_t getNumPrimitives() const = 0;
    virtual int32_t getNumCustomAttributes() const = 0;
    // getNumPoints() positions.
    virtual const Position* getPointPositions() const = 0;
    // Null when the SOP has none.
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
    virtual bool isInside(const Position& pos) = 0;
    virtual bool sendRay(const Position& pos, const Vector& dir, Position& hitPostion,
                         float& hitLength, Vector& hitNormal, float& hitU, float& hitV,
                         int& hitPrimitiveIndex) = 0;

    const SOP_PrimitiveInfo& getPrimitive(int32_t primIndex) const {
        return myPrimsInfo[primIndex];
    }
    // Every primitive's point indices, back to back.
    const int32_t* getAllPrimPointIndices() {
        return myPrimPointIndices;
    }

    virtual const SOP_ColorInfo* getVtxColors() const = 0;
    virtual const SOP_TextureInfo* getVtxTextures() const = 0;
    virtual const SOP_ColorInfo* getPrimColors() const = 0;
    virtual bool hasVtxColors() const = 0;
    virtual bool hasPrimColors() const = 0;

    SOP_PrimitiveInfo* myPrimsInfo;
    const int32_t* myPrimPointIndices;

    int64_t totalCooks;

    const OP_CustomOPInstance<SOP_CPlusPlusBase>* customOP;

    int32_t reserved[95];
};

class OP_TimeInfo {
  public:
    // Frames since the host started, at the root rate; never goes back.
    int64_t absFrame;

    // Timeline frame and rate of this cook (the component's own when it has one).
    double frame;
    double rate;

    double rootFrame;
    double rootRate;

    // Since the last cook, in `rate` frames (0 on the first cook) and milliseconds.
    double deltaFrames;
    double deltaMS;

    int32_t reserved[40];
};

// What an operator reads during a cook: its inputs and parameters. Pointers returned stay
// valid until the parameters are rebuilt or the same call is made again.
class OP_Inputs {
  public:
    // One past the last wired input; inputs before it may be unwired (null).
    virtual int32_t getNumInputs() const = 0;

  private:
    virtual const OP_TOPInputOpenGL* getInputTOPOpenGL(int32_t index) const = 0;

  public:
    virtual const OP_CHOPInput* getInputCHOP(int32_t index) const = 0;

    virtual const OP_DATInput* getParDAT(const char* name) const = 0;

  private:
    virtual const OP_TOPInputOpenGL* getParTOPOpenGL(const char* name) const = 0;

  public:
    virtual const OP_CHOPInput* getParCHOP(const char* name) const = 0;
    virtual const OP_ObjectInput* getParObject(const char* name) const = 0;

    // Numbers of any parameter kind; a menu gives its index. index 0 to 3.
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

    // UTF-8; a menu gives its entry name.
    virtual const char* getParString(const char* name) const = 0;
    // As getParString, made absolute with the system's separators.
    virtual const char* getParFilePath(const char* name) const = 0;

    // Both names are object parameters.
    virtual bool getRelativeTransform(const char* from_name, const char* to_name,
                                      double matrix[4][4]) const = 0;

    virtual void enablePar(const char* name, bool onoff) const = 0;

    // Nodes by path.
    virtual const OP_DATInput* getDAT(const char* path) const = 0;

  private:
    virtual const OP_TOPInputOpenGL* getTOPOpenGL(const char* path) const = 0;

  public:
    virtual const OP_CHOPInput* getCHOP(const char* path) const = 0;
    virtual const OP_ObjectInput* getObject(const char* path) const = 0;

  private:
    virtual void* getTOPDataInCPUMemory(const OP_TOPInputOpenGL* top,
                                        const OP_TOPInputDownloadOptionsOpenGL* options) const = 0;

  public:
    virtual const OP_SOPInput* getParSOP(const char* name) const = 0;
    virtual const OP_SOPInput* getInputSOP(int32_t index) const = 0;
    virtual const OP_SOPInput* getSOP(const char* path) const = 0;

    virtual const OP_DATInput* getInputDAT(int32_t index) const = 0;

    // A new reference, or null; needs customOPInfo.pythonVersion.
    virtual PyObject* getParPython(const char* name) const = 0;

    virtual const OP_TimeInfo* getTimeInfo() const = 0;

    virtual const OP_TOPInput* getTOP(const char* path) const = 0;
    virtual const OP_TOPInput* getInputTOP(int32_t index) const = 0;
    virtual const OP_TOPInput* getParTOP(const char* name) const = 0;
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
    // Entries asked for a column at a time instead of a row at a time.
    bool byColumn;

    int32_t reserved[10];
};

class OP_InfoDATEntries {
  public:
    // One string per cell of the row (or column) asked for; UTF-8.
    OP_String** values;

    int32_t reserved[10];
};

// A numeric parameter to declare. The host copies every text during the call.
class OP_NumericParameter {
  public:
    OP_NumericParameter(const char* iname = nullptr) {
        name = iname;
        label = page = nullptr;
        for (int i = 0; i < 4; i++) {
            defaultValues[i] = 0.0;
            minSliders[i] = 0.0;
            maxSliders[i] = 1.0;
            minValues[i] = 0.0;
            maxValues[i] = 1.0;
            clampMins[i] = false;
            clampMaxes[i] = false;
        }
    }

    // An upper-case letter first, no spaces.
    const char* name;
    const char* label;
    const char* page;

    double defaultValues[4];
    double minValues[4];
    double maxValues[4];

    bool clampMins[4];
    bool clampMaxes[4];

    double minSliders[4];
    double maxSliders[4];

    int32_t reserved[20];
};

// A text, file, menu or reference parameter to declare.
class OP_StringParameter {
  public:
    OP_StringParameter(const char* iname = nullptr) {
        name = iname;
        label = page = nullptr;
        defaultValue = nullptr;
    }

    const char* name;
    const char* label;
    const char* page;

    // UTF-8.
    const char* defaultValue;

    int32_t reserved[20];
};

enum class OP_ParAppendResult : int32_t {
    Success = 0,
    // Invalid or taken.
    InvalidName,
    InvalidSize,
};

class OP_BuildDynamicMenuInfo {
  public:
    // The plug-in's own operator object.
    void* instance;

    // The menu parameter being filled.
    const char* name;

    int reserved[20];

    // Texts are copied during the call.
    virtual bool addMenuEntry(const char* name, const char* label) = 0;
};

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

    // names and labels hold nitems entries each.
    virtual OP_ParAppendResult appendMenu(const OP_StringParameter& sp, int32_t nitems,
                                          const char** names, const char** labels) = 0;
    virtual OP_ParAppendResult appendStringMenu(const OP_StringParameter& sp, int32_t nitems,
                                                const char** names, const char** labels) = 0;

    virtual OP_ParAppendResult appendSOP(const OP_StringParameter& sp) = 0;

    virtual OP_ParAppendResult appendPython(const OP_StringParameter& sp) = 0;

    virtual OP_ParAppendResult appendOP(const OP_StringParameter& sp) = 0;
    virtual OP_ParAppendResult appendCOMP(const OP_StringParameter& sp) = 0;
    virtual OP_ParAppendResult appendMAT(const OP_StringParameter& sp) = 0;
    virtual OP_ParAppendResult appendPanelCOMP(const OP_StringParameter& sp) = 0;

    virtual OP_ParAppendResult appendHeader(const OP_StringParameter& np) = 0;
    virtual OP_ParAppendResult appendMomentary(const OP_NumericParameter& np) = 0;
    virtual OP_ParAppendResult appendWH(const OP_NumericParameter& np) = 0;

    // Menus the operator fills from buildDynamicMenu() when the host asks.
    virtual OP_ParAppendResult appendDynamicStringMenu(const OP_StringParameter& sp) = 0;
    virtual OP_ParAppendResult appendDynamicMenu(const OP_NumericParameter& np) = 0;
};

#pragma pack(pop)

// Sizes the host relies on (x86-64).
static_assert(sizeof(OP_CustomOPInfo) == 456);
#ifdef _WIN32
static_assert(sizeof(OP_NodeInfo) == 104);
#else
static_assert(sizeof(OP_NodeInfo) == 96);
#endif
static_assert(sizeof(OP_DATInput) == 112);
static_assert(sizeof(OP_TextureDesc) == 156);
static_assert(sizeof(OP_TOPInput) == 240);
static_assert(sizeof(OP_CHOPInput) == 136);
static_assert(sizeof(OP_ObjectInput) == 352);
static_assert(sizeof(SOP_CustomAttribData) == 32);
static_assert(sizeof(SOP_PrimitiveInfo) == 32);
static_assert(sizeof(OP_SOPInput) == 440);
static_assert(sizeof(OP_InfoCHOPChan) == 56);
static_assert(sizeof(OP_InfoDATSize) == 52);
static_assert(sizeof(OP_InfoDATEntries) == 48);
static_assert(sizeof(OP_NumericParameter) == 272);
static_assert(sizeof(OP_StringParameter) == 112);
static_assert(sizeof(OP_TimeInfo) == 216);
static_assert(sizeof(PY_GetInfo) == 204);
static_assert(sizeof(PY_Context) == 208);

}  // namespace TD

// The plug-in's exported entry points, as the host looks them up.
typedef void (*FILLCHOPPLUGININFO)(TD::CHOP_PluginInfo* info);
typedef TD::CHOP_CPlusPlusBase* (*CREATECHOPINSTANCE)(const TD::OP_NodeInfo*);
typedef void (*DESTROYCHOPINSTANCE)(TD::CHOP_CPlusPlusBase*);
typedef void (*FILLDATPLUGININFO)(TD::DAT_PluginInfo* info);
typedef TD::DAT_CPlusPlusBase* (*CREATEDATINSTANCE)(const TD::OP_NodeInfo*);
typedef void (*DESTROYDATINSTANCE)(TD::DAT_CPlusPlusBase*);
typedef void (*FILLTOPPLUGININFO)(TD::TOP_PluginInfo* info);
typedef TD::TOP_CPlusPlusBase* (*CREATETOPINSTANCE)(const TD::OP_NodeInfo*, TD::TOP_Context*);
typedef void (*DESTROYTOPINSTANCE)(TD::TOP_CPlusPlusBase*, TD::TOP_Context*);
typedef void (*FILLSOPPLUGININFO)(TD::SOP_PluginInfo* info);
typedef TD::SOP_CPlusPlusBase* (*CREATESOPINSTANCE)(const TD::OP_NodeInfo*);
typedef void (*DESTROYSOPINSTANCE)(TD::SOP_CPlusPlusBase*);
