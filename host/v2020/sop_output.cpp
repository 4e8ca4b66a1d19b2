/*
 * Passes a plug-in's geometry calls on to the recorder, turning the SDK's structs into plain
 * number lists on the way. The bulk point, normal, colour, triangle and line calls refuse a null
 * pointer or a negative count with a message, then loop over their single-element call. They stop
 * at the first failure and return false, and nothing here takes back the elements already passed
 * on. A count of zero succeeds without recording anything.
 */
#include "host/v2020/sop_output.h"

#include <string>
#include <vector>

namespace qv::host::v2020 {

int32_t SopOutput::addPoint(const Position& pos) {
    return recorder_.addPoint({pos.x, pos.y, pos.z});
}

bool SopOutput::addPoints(const Position* pos, int32_t numPoints) {
    if (!pos || numPoints < 0) {
        recorder_.refuse("addPoints: no points");
        return false;
    }
    for (int32_t i = 0; i < numPoints; ++i) {
        // A negative index is how addPoint reports failure, so 0 is a good result for the first
        // point.
        if (addPoint(pos[i]) < 0)
            return false;
    }
    return true;
}

bool SopOutput::setNormal(const Vector& n, int32_t pointIdx) {
    return recorder_.setNormal({n.x, n.y, n.z}, pointIdx);
}

bool SopOutput::setNormals(const Vector* n, int32_t numPoints, int32_t startPointIdx) {
    if (!n || numPoints < 0) {
        recorder_.refuse("setNormals: no normals");
        return false;
    }
    for (int32_t i = 0; i < numPoints; ++i) {
        // With startPointIdx 10, n[2] goes to point 12. The array itself is read from its start,
        // not from startPointIdx.
        if (!setNormal(n[i], startPointIdx + i))
            return false;
    }
    return true;
}

bool SopOutput::setColor(const Color& c, int32_t pointIdx) {
    return recorder_.setColor({c.r, c.g, c.b, c.a}, pointIdx);
}

bool SopOutput::setColors(const Color* colors, int32_t numPoints, int32_t startPointIdx) {
    if (!colors || numPoints < 0) {
        recorder_.refuse("setColors: no colours");
        return false;
    }
    for (int32_t i = 0; i < numPoints; ++i) {
        if (!setColor(colors[i], startPointIdx + i))
            return false;
    }
    return true;
}

bool SopOutput::setCustomAttribute(const SOP_CustomAttribData* cu, int32_t numPoints) {
    // A null record still goes to the recorder, with no name and no data, so that the recorder
    // decides the answer and no field of cu is read.
    if (!cu)
        return recorder_.setCustomAttribute(nullptr, 0, SopAttributeType::Float, nullptr, nullptr,
                                            numPoints);
    // Every type other than Int is taken as Float. Both data pointers are passed, and the type
    // tells the recorder which one counts.
    const auto type =
        cu->attribType == AttribType::Int ? SopAttributeType::Int : SopAttributeType::Float;
    return recorder_.setCustomAttribute(cu->name, cu->numComponents, type, cu->floatData,
                                        cu->intData, numPoints);
}

bool SopOutput::addTriangle(int32_t ptIdx1, int32_t ptIdx2, int32_t ptIdx3) {
    // Any exception raised while the index list is built or recorded ends here as a false result,
    // so none reaches the calling plug-in.
    try {
        return recorder_.addPolygon({ptIdx1, ptIdx2, ptIdx3}, true);
    } catch (...) {
        recorder_.refuse("addTriangle: out of memory");
        return false;
    }
}

// size counts triangles, not indices: size 2 reads indices[0] to indices[5], so the array must
// hold three times size entries.
bool SopOutput::addTriangles(const int32_t* indices, int32_t size) {
    if (!indices || size < 0) {
        recorder_.refuse("addTriangles: no indices");
        return false;
    }
    for (int32_t i = 0; i < size; ++i) {
        if (!addTriangle(indices[3 * i], indices[3 * i + 1], indices[3 * i + 2]))
            return false;
    }
    return true;
}

bool SopOutput::addLine(const int32_t* indices, int32_t size) {
    return recorder_.addLineStrip(indices, size);
}

bool SopOutput::addLines(const int32_t* indices, int32_t* sizeOfEachLine, int32_t numOfLines) {
    if (!indices || !sizeOfEachLine || numOfLines < 0) {
        recorder_.refuse("addLines: no lines");
        return false;
    }
    // The lines lie back to back in indices. Sizes {3, 2} make the second line start at indices +
    // 3. The sum is kept in 64 bits because many int32 lengths together can pass the int32 range.
    int64_t offset = 0;
    for (int32_t i = 0; i < numOfLines; ++i) {
        if (!addLine(indices + offset, sizeOfEachLine[i]))
            return false;
        offset += sizeOfEachLine[i];
    }
    return true;
}

bool SopOutput::setBoundingBox(const BoundingBox& bbox) {
    return recorder_.setBoundingBox(
        {bbox.minX, bbox.minY, bbox.minZ, bbox.maxX, bbox.maxY, bbox.maxZ});
}

// Returns false so that an override can refuse and answer in a single statement. The call's name
// leads the message, which shows which request was turned down.
bool SopOutput::unserved(const char* call) {
    recorder_.refuse(std::string(call) + ": not served by the stand-in host");
    return false;
}

}  // namespace qv::host::v2020
