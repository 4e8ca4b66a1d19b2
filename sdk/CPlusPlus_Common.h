// Host custom-operator interface: records and interfaces shared by every operator family.
// The host owns every object behind these pointers; a plug-in only reads or fills them
// during the call that hands them over.
#pragma once

#include <cstddef>
#include <cstdint>

#ifdef _WIN32
// Exports a function from the plug-in library so that the host can look it up by name.
#define DLLEXPORT __declspec(dllexport)
#else
#define DLLEXPORT __attribute__((visibility("default")))
#endif

namespace TD {

// Text crosses the library boundary through a virtual call, so host and plug-in need not share a
// string class or an allocator.
class OP_String {
  public:
    // The host copies the text; the pointer need not outlive the call.
    virtual void setString(const char* data) = 0;

  protected:
    // Protected, so a plug-in cannot delete the host's object through this pointer.
    virtual ~OP_String() = default;
};

// A plain record whose layout both sides compile in: keep the field order, the types and the
// reserved tail as they are.
class OP_NodeInfo {
  public:
    const char* opPath = nullptr;
    uint32_t opId = 0;
    void* reserved[8] = {};
};

// Text goes in by calling setString on the objects these pointers lead to, numbers and flags by
// plain assignment. Replacing a pointer would not hand any text to the host's object.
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
    int32_t minorVersion = 0;
    OP_String* pythonVersion = nullptr;
    bool cookOnStart = false;
    int32_t reserved[20] = {};
};

// Reference counting of host objects handed out through OP_SmartRef.
class OP_RefCount {
  public:
    // Each acquire has to be matched by one release. OP_SmartRef does this pairing.
    virtual void acquire() = 0;
    virtual void release() = 0;

  protected:
    virtual ~OP_RefCount() = default;
};

// Holds one counted reference to a host object, or null. The pointer constructor takes over an
// existing count, copying adds one, moving hands it on, and the destructor gives it back. Wrapping
// the same raw pointer twice would release one count twice. T needs acquire() and release().
template <class T>
class OP_SmartRef {
  public:
    OP_SmartRef() = default;
    // Takes over one reference that the host already counted for the caller.
    explicit OP_SmartRef(T* p) : myObj(p) {}
    // A count of 1 becomes 2, and each handle later releases its own.
    OP_SmartRef(const OP_SmartRef& other) : myObj(other.myObj) {
        if (myObj)
            myObj->acquire();
    }
    // The count stays the same; the source becomes null, so its destructor releases nothing.
    OP_SmartRef(OP_SmartRef&& other) noexcept : myObj(other.myObj) { other.myObj = nullptr; }
    OP_SmartRef& operator=(const OP_SmartRef& other) {
        if (this != &other) {
            // Acquiring first keeps the new object alive even if releasing the old one drops other
            // references to it. When both handles hold the same object, its count goes 2, 3, 2.
            if (other.myObj)
                other.myObj->acquire();
            reset();
            myObj = other.myObj;
        }
        return *this;
    }
    OP_SmartRef& operator=(OP_SmartRef&& other) noexcept {
        // Without this test a self-move would release the object and leave the handle null. For
        // two handles on one object, the count goes from 2 to 1 and this handle keeps it.
        if (this != &other) {
            reset();
            myObj = other.myObj;
            other.myObj = nullptr;
        }
        return *this;
    }
    ~OP_SmartRef() { reset(); }

    // The pointer is cleared after the release, so a second reset or the destructor does not
    // release again.
    void reset() {
        if (myObj)
            myObj->release();
        myObj = nullptr;
    }
    // Borrowed: the pointer is good only while this handle or another reference keeps the object
    // alive.
    T* get() const { return myObj; }
    // There is no null check; test the handle with operator bool first.
    T* operator->() const { return myObj; }
    explicit operator bool() const { return myObj != nullptr; }

  private:
    T* myObj = nullptr;
};

// Three floats without padding, so an array of these has a stride of 12 bytes. An extra field or a
// virtual function would break the walk over the host's arrays.
struct Position {
    Position() = default;
    Position(float px, float py, float pz) : x(px), y(py), z(pz) {}
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

// Same layout as Position but a separate type, so the compiler rejects passing one for the other.
struct Vector {
    Vector() = default;
    Vector(float px, float py, float pz) : x(px), y(py), z(pz) {}
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

// All four components start at 1, whereas Position and Vector start at 0.
struct Color {
    Color() = default;
    Color(float pr, float pg, float pb, float pa) : r(pr), g(pg), b(pb), a(pa) {}
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;
};

// The default is a box at the origin, not an empty one. Growing it over x values 2 to 3 would give
// 0 to 3, so start from the first point instead.
struct BoundingBox {
    BoundingBox() = default;
    BoundingBox(float minx, float miny, float minz, float maxx, float maxy, float maxz)
        : minX(minx), minY(miny), minZ(minz), maxX(maxx), maxY(maxy), maxZ(maxz) {}
    float minX = 0.0f;
    float minY = 0.0f;
    float minZ = 0.0f;
    float maxX = 0.0f;
    float maxY = 0.0f;
    float maxZ = 0.0f;
};

// ---- CHOP input ----

class OP_CHOPInput {
  public:
    const char* opPath = nullptr;
    uint32_t opId = 0;
    int32_t numChannels = 0;
    int32_t numSamples = 0;
    // A double here, but a float in CHOP_OutputInfo and an int32_t in CHOP_Output: 59.94 stored in
    // an int32_t becomes 59.
    double sampleRate = 0.0;
    double startIndex = 0.0;
    // Arrays of numChannels entries: the samples and the names of each channel.
    const float** channelData = nullptr;
    const char** nameData = nullptr;
    int64_t totalCooks = 0;
    int32_t reserved[16] = {};

    // The index is not checked: it must be from 0 to numChannels - 1, and channelData must not be
    // null. The result points to numSamples floats.
    const float* getChannelData(int32_t index) const { return channelData[index]; }
    const char* getChannelName(int32_t index) const { return nameData[index]; }
};

// ---- SOP input ----

enum class PrimitiveType : int32_t {
    // The numbers are shared with the host and must not change. Invalid is 2 here, so zeroed
    // memory reads as Polygon.
    Polygon = 0,
    Particle = 1,
    Invalid = 2,
};

enum class AttribType : int32_t {
    Float = 0,
    Int = 1,
};

enum class SOP_AttribClass : int32_t {
    // Invalid is 0 in this enum, unlike in PrimitiveType.
    Invalid = 0,
    Point = 1,
    Vertex = 2,
    Primitive = 3,
    Detail = 4,
};

// Returned by value, but pointIndices still refers to the host's memory. With numVertices 3 and
// indices 4, 7, 9, the corners are those entries of getPointPositions().
struct SOP_PrimitiveInfo {
    const int32_t* pointIndices = nullptr;  // numVertices point indices
    int32_t numVertices = 0;
    PrimitiveType type = PrimitiveType::Invalid;
    uint32_t id = 0;
    int32_t pointIndicesOffset = 0;
    bool isClosed = false;
};

// Check attribClass before indexing: it tells whether the colors belong to points, vertices,
// primitives or the whole SOP.
struct SOP_Colors {
    const Color* colors = nullptr;
    int32_t numColors = 0;
    SOP_AttribClass attribClass = SOP_AttribClass::Invalid;
};

// A custom attribute as a SOP input reports it, and as a plug-in writes it on its output.
class SOP_CustomAttribInfo {
  public:
    SOP_CustomAttribInfo() = default;
    // Stores the name pointer without copying the text, so the text must outlive the record.
    SOP_CustomAttribInfo(const char* n, int32_t numComp, AttribType type)
        : name(n), numComponents(numComp), attribType(type) {}

    const char* name = nullptr;
    int32_t numComponents = 0;
    AttribType attribType = AttribType::Float;
};

// Both data pointers start null, whichever constructor runs; attribType tells which one applies.
// With 3 components, 10 points need 30 values.
class SOP_CustomAttribData : public SOP_CustomAttribInfo {
  public:
    SOP_CustomAttribData() = default;
    SOP_CustomAttribData(const char* n, int32_t numComp, AttribType type)
        : SOP_CustomAttribInfo(n, numComp, type) {}

    float* floatData = nullptr;  // numComponents values per point, Float attributes
    int32_t* intData = nullptr;  // numComponents values per point, Int attributes
};

class OP_SOPInput {
  public:
    const char* opPath = nullptr;
    uint32_t opId = 0;

    virtual int32_t getNumPoints() const = 0;
    virtual int32_t getNumVertices() const = 0;
    virtual int32_t getNumPrimitives() const = 0;
    virtual int32_t getNumCustomAttributes() const = 0;
    virtual const Position* getPointPositions() const = 0;
    virtual const Vector* getNormals() const = 0;
    virtual bool hasColors() const = 0;
    virtual const SOP_Colors* getColors() const = 0;
    virtual SOP_PrimitiveInfo getPrimitive(int32_t index) const = 0;
    // Null when the SOP has no custom attribute of that name.
    virtual const SOP_CustomAttribData* getCustomAttribute(const char* name) const = 0;
    // A literal 0 is an int and picks this overload, not the lookup by name with a null pointer.
    virtual const SOP_CustomAttribData* getCustomAttribute(int32_t index) const = 0;

    int64_t totalCooks = 0;

  protected:
    virtual ~OP_SOPInput() = default;
};

// ---- TOP input and texture download ----

enum class OP_PixelFormat : int32_t {
    // Zeroed memory reads as BGRA8Fixed, not as Invalid, so set the format explicitly.
    Invalid = -1,
    BGRA8Fixed = 0,
    RGBA8Fixed = 1,
    RGBA16Float = 2,
    RGBA16Fixed = 3,
    RGBA32Fixed = 4,
    RG8Fixed = 5,
    RG32Float = 6,
    R8Fixed = 7,
    R16Float = 8,
    R32Float = 9,
    A8Fixed = 10,
    // The values jump from 10 to 201, so use a switch rather than a table indexed by format.
    RG16Float = 201,
    RGBA32Float = 202,
};

enum class OP_TexDim : int32_t {
    // The prefix is needed because a C++ identifier cannot begin with a digit.
    eInvalid = 0,
    e2D = 1,
    e2DArray = 2,
    e3D = 3,
    eCube = 4,
};

struct OP_TextureDesc {
    uint32_t width = 0;
    uint32_t height = 0;
    // Starts at 1 so that width * height * depth also counts the pixels of a flat image: 640 * 480
    // * 1 = 307200.
    uint32_t depth = 1;
    OP_TexDim texDim = OP_TexDim::e2D;
    OP_PixelFormat pixelFormat = OP_PixelFormat::Invalid;
    float aspectX = 0.0f;
    float aspectY = 0.0f;
    int32_t reserved[16] = {};
};

enum class OP_TOPInputDownloadType : int32_t {
    // With this default, getData() on the result can still be null. Keep the OP_SmartRef and ask
    // again later.
    Delayed = 0,
    Instant = 1,
};

struct OP_TOPInputDownloadOptions {
    OP_TOPInputDownloadType downloadType = OP_TOPInputDownloadType::Delayed;
    bool verticalFlip = false;
    OP_PixelFormat pixelFormat = OP_PixelFormat::Invalid;  // Invalid keeps the TOP's own
    int32_t reserved[16] = {};
};

// The result of a download request. getData() is null until the host has the pixels;
// the description tells the size and format of what getData() returns.
class OP_TOPDownloadResult : public OP_RefCount {
  public:
    OP_TextureDesc textureDesc;
    // Compare it with what the description implies before reading: 1920 x 1080 at 4 bytes a pixel
    // needs 8294400.
    int64_t size = 0;  // bytes behind getData() once it is available

    virtual void* getData() = 0;
};

class OP_TOPInput {
  public:
    const char* opPath = nullptr;
    uint32_t opId = 0;
    OP_TextureDesc textureDesc;
    int64_t totalCooks = 0;

    // Keep the returned handle in a variable while using the pixels. Calling getData() on the
    // temporary releases its reference at the end of the statement and can leave the pointer
    // dangling.
    virtual OP_SmartRef<OP_TOPDownloadResult> downloadTexture(
        const OP_TOPInputDownloadOptions& options, void* reserved) const = 0;

  protected:
    virtual ~OP_TOPInput() = default;
};

// ---- Parameters ----

class OP_Inputs {
  public:
    virtual int32_t getNumInputs() const = 0;
    // Null for an input index that has nothing wired or is not a CHOP.
    virtual const OP_CHOPInput* getInputCHOP(int32_t index) const = 0;
    virtual const OP_SOPInput* getInputSOP(int32_t index) const = 0;

    // The index selects one component of a parameter with several values. Its default comes from
    // this declaration, whatever an implementing class declares.
    virtual double getParDouble(const char* name, int32_t index = 0) const = 0;
    // Returns nothing, so failure cannot be told from the call; give v0 and v1 values beforehand.
    virtual void getParDouble2(const char* name, double& v0, double& v1) const = 0;
    virtual void getParDouble3(const char* name, double& v0, double& v1, double& v2) const = 0;
    virtual int32_t getParInt(const char* name, int32_t index = 0) const = 0;
    virtual void getParInt2(const char* name, int32_t& v0, int32_t& v1) const = 0;
    // The text belongs to the host; copy it to keep it after the current call.
    virtual const char* getParString(const char* name) const = 0;
    virtual const char* getParFilePath(const char* name) const = 0;
    // The operators a reference parameter names; null when it names none.
    virtual const OP_CHOPInput* getParCHOP(const char* name) const = 0;
    virtual const OP_SOPInput* getParSOP(const char* name) const = 0;
    virtual const OP_TOPInput* getParTOP(const char* name) const = 0;

  protected:
    virtual ~OP_Inputs() = default;
};

class OP_NumericParameter {
  public:
    // The arrays have no initializers of their own, so the loop sets all four entries. The name is
    // kept as a pointer, not copied.
    explicit OP_NumericParameter(const char* iname = nullptr) : name(iname) {
        for (int i = 0; i < 4; i++) {
            defaultValues[i] = 0.0;
            minSliders[i] = 0.0;
            maxSliders[i] = 1.0;
            minValues[i] = 0.0;
            maxValues[i] = 1.0;
            // Clamping starts off, so the 0 to 1 range in minValues and maxValues is no hard limit
            // until these flags are set. The slider range is separate.
            clampMins[i] = false;
            clampMaxes[i] = false;
        }
    }

    const char* name = nullptr;
    const char* label = nullptr;
    const char* page = nullptr;
    double defaultValues[4];
    double minValues[4];
    double maxValues[4];
    bool clampMins[4];
    bool clampMaxes[4];
    double minSliders[4];
    double maxSliders[4];
    int32_t reserved[20] = {};
};

// Describes text, file, folder, menu and operator reference parameters alike; the append function
// chosen decides the kind. Its pointers are null until set.
class OP_StringParameter {
  public:
    explicit OP_StringParameter(const char* iname = nullptr) : name(iname) {}

    const char* name = nullptr;
    const char* label = nullptr;
    const char* page = nullptr;
    const char* defaultValue = nullptr;
    int32_t reserved[20] = {};
};

enum class OP_ParAppendResult : int32_t {
    // Success is 0 and the failures run from 1 to 4. A scoped enum does not convert to bool, so
    // compare with Success explicitly.
    Success = 0,
    InvalidName,
    InvalidSize,
    InvalidDefaultValue,
    NameAlreadyExists,
};

class OP_ParameterManager {
  public:
    // A size above 4 would go past the four-entry arrays of OP_NumericParameter.
    virtual OP_ParAppendResult appendFloat(const OP_NumericParameter& np, int32_t size = 1) = 0;
    virtual OP_ParAppendResult appendInt(const OP_NumericParameter& np, int32_t size = 1) = 0;
    virtual OP_ParAppendResult appendXY(const OP_NumericParameter& np) = 0;
    virtual OP_ParAppendResult appendToggle(const OP_NumericParameter& np) = 0;
    virtual OP_ParAppendResult appendPulse(const OP_NumericParameter& np) = 0;
    virtual OP_ParAppendResult appendString(const OP_StringParameter& sp) = 0;
    virtual OP_ParAppendResult appendFile(const OP_StringParameter& sp) = 0;
    virtual OP_ParAppendResult appendFolder(const OP_StringParameter& sp) = 0;
    // Both arrays need nItems entries, and names[i] belongs with labels[i].
    virtual OP_ParAppendResult appendMenu(const OP_StringParameter& sp, int32_t nItems,
                                          const char** names, const char** labels) = 0;
    virtual OP_ParAppendResult appendStringMenu(const OP_StringParameter& sp, int32_t nItems,
                                                const char** names, const char** labels) = 0;
    virtual OP_ParAppendResult appendCHOP(const OP_StringParameter& sp) = 0;
    virtual OP_ParAppendResult appendSOP(const OP_StringParameter& sp) = 0;
    virtual OP_ParAppendResult appendTOP(const OP_StringParameter& sp) = 0;
    virtual OP_ParAppendResult appendDAT(const OP_StringParameter& sp) = 0;

  protected:
    virtual ~OP_ParameterManager() = default;
};

// ---- Info channels and info tables ----

class OP_InfoCHOPChan {
  public:
    OP_String* name = nullptr;
    float value = 0.0f;
    int32_t reserved[10] = {};
};

class OP_InfoDATSize {
  public:
    // With 3 rows and 2 cols, a request for a row covers 2 cells; with byColumn set, a request
    // covers a column of 3.
    int32_t rows = 0;
    int32_t cols = 0;
    bool byColumn = false;
    int32_t reserved[10] = {};
};

class OP_InfoDATEntries {
  public:
    // One string object per cell of the requested row (or column).
    OP_String** values = nullptr;
    int32_t reserved[10] = {};
};

}  // namespace TD
