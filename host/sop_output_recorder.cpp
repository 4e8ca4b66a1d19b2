/*
 * Records the calls a SOP makes while writing its output and turns them into one SopGeometry.
 * Points come first, because normals, colours, attributes and primitives are checked against the
 * number of points added so far. A refused call returns -1 or false and leaves a message in
 * errors_. The calls that allocate for their data catch exceptions and report them as refusals.
 * geometry() copies the recorded lists and can be called again after further writes.
 */
#include "host/sop_output_recorder.h"

#include <algorithm>
#include <cstring>

namespace qv::host {

namespace {

// Bounds a misbehaving plug-in's appetite; far above any laser frame.
constexpr size_t kMaxPoints = size_t{1} << 24;
// Limits the indices summed over all primitives, 33,554,432, so many small primitives are bounded
// just like one large one.
constexpr size_t kMaxVertices = size_t{1} << 25;
// A plug-in that fails on each of a million points would otherwise fill memory with messages;
// those after the first 100 are dropped.
constexpr size_t kMaxErrors = 100;
constexpr int32_t kMaxComponents = 4;

}  // namespace

// Also called from catch blocks after an allocation failed, so a failure to store the message is
// swallowed and the message is lost.
void SopOutputRecorder::refuse(std::string message) {
    try {
        if (errors_.size() < kMaxErrors)
            errors_.push_back(std::move(message));
    } catch (...) {
    }
}

int32_t SopOutputRecorder::addPoint(const SopPoint& pos) {
    try {
        if (points_.size() >= kMaxPoints) {
            refuse("addPoint: too many points");
            return -1;
        }
        // Each point brings a default normal and colour, so that setNormal() and setColor() can
        // write at the point's index without resizing.
        points_.push_back(pos);
        normals_.push_back({0.0f, 0.0f, 0.0f});
        colors_.push_back({1.0f, 1.0f, 1.0f, 1.0f});
        return static_cast<int32_t>(points_.size() - 1);
    } catch (...) {
        refuse("addPoint: out of memory");
        return -1;
    }
}

bool SopOutputRecorder::setNormal(const SopVector& n, int32_t pointIndex) {
    // The point must already exist: with 3 points, indices 0 to 2 pass and 3 is refused.
    if (pointIndex < 0 || pointIndex >= numPoints()) {
        refuse("setNormal: point index " + std::to_string(pointIndex) + " out of range");
        return false;
    }
    normals_[static_cast<size_t>(pointIndex)] = n;
    // One accepted normal makes geometry() return the whole list, with (0, 0, 0) for points that
    // were never set.
    hasNormals_ = true;
    return true;
}

bool SopOutputRecorder::setColor(const SopColor& c, int32_t pointIndex) {
    if (pointIndex < 0 || pointIndex >= numPoints()) {
        refuse("setColor: point index " + std::to_string(pointIndex) + " out of range");
        return false;
    }
    colors_[static_cast<size_t>(pointIndex)] = c;
    hasColors_ = true;
    return true;
}

bool SopOutputRecorder::setCustomAttribute(const char* name, int32_t numComponents,
                                           SopAttributeType type, const float* floatData,
                                           const int32_t* intData, int32_t numPoints) {
    try {
        if (!name || name[0] == '\0') {
            refuse("setCustomAttribute: no attribute or no name");
            return false;
        }
        if (numComponents < 1 || numComponents > kMaxComponents) {
            refuse("setCustomAttribute " + std::string(name) + ": " +
                   std::to_string(numComponents) + " components");
            return false;
        }
        // The parameter hides the method of the same name, hence this->. Fewer points than the SOP
        // has are accepted, and geometry() fills the rest with zeros.
        if (numPoints < 0 || numPoints > this->numPoints()) {
            refuse("setCustomAttribute " + std::string(name) + ": " + std::to_string(numPoints) +
                   " points, but the SOP has " + std::to_string(this->numPoints()));
            return false;
        }
        SopCustomAttribute attribute{name, type, numComponents, {}, {}};
        // The number of values read from the plug-in's array: 3 points with 2 components read 6.
        // With 0 points nothing is read, so a null array is accepted.
        const size_t count = static_cast<size_t>(numPoints) * static_cast<size_t>(numComponents);
        if (type == SopAttributeType::Int) {
            if (!intData && count > 0) {
                refuse("setCustomAttribute " + attribute.name + ": no integer data");
                return false;
            }
            attribute.intValues.assign(intData, intData + count);
        } else {
            if (!floatData && count > 0) {
                refuse("setCustomAttribute " + attribute.name + ": no float data");
                return false;
            }
            attribute.floatValues.assign(floatData, floatData + count);
        }
        // Setting a name again replaces the earlier attribute in its place, even if the type or
        // component count differs, so names stay unique.
        auto same = std::find_if(attributes_.begin(), attributes_.end(),
                                 [&](const auto& a) { return a.name == attribute.name; });
        if (same != attributes_.end()) {
            *same = std::move(attribute);
        } else {
            attributes_.push_back(std::move(attribute));
        }
        return true;
    } catch (...) {
        refuse("setCustomAttribute: out of memory");
        return false;
    }
}

bool SopOutputRecorder::addPolygon(const std::vector<int32_t>& indices, bool closed,
                                   SopPrimitiveType type) {
    try {
        // All indices are checked before anything is stored, so a refused primitive leaves no
        // partial entry. An empty list passes.
        for (const int32_t index : indices) {
            if (index < 0 || index >= numPoints()) {
                refuse("primitive: point index " + std::to_string(index) + " out of range");
                return false;
            }
        }
        // vertices_ is the running total of stored indices, which saves adding up every primitive
        // on each call.
        if (vertices_ + indices.size() > kMaxVertices) {
            refuse("primitive: too many vertices");
            return false;
        }
        primitives_.push_back({indices, type, closed});
        vertices_ += indices.size();
        return true;
    } catch (...) {
        refuse("primitive: out of memory");
        return false;
    }
}

bool SopOutputRecorder::addLineStrip(const int32_t* indices, int32_t size) {
    // Must come before the vector is built from indices + size, which needs a real array and a
    // positive length.
    if (!indices || size < 1) {
        refuse("addLineStrip: no indices");
        return false;
    }
    try {
        // addPolygon() has already recorded the reason, so a refusal is not reported twice and the
        // strip is not counted.
        if (!addPolygon(std::vector<int32_t>(indices, indices + size), false))
            return false;
        ++lineStrips_;
        return true;
    } catch (...) {
        refuse("addLineStrip: out of memory");
        return false;
    }
}

// The box is taken as given, without comparing it to the points; a later call replaces it.
bool SopOutputRecorder::setBoundingBox(const SopBoundingBox& bbox) {
    boundingBox_ = bbox;
    return true;
}

SopGeometry SopOutputRecorder::geometry() const {
    SopGeometry g;
    g.points = points_;
    if (hasNormals_)
        g.normals = normals_;
    if (hasColors_)
        g.colors = colors_;
    g.colorClass = SopColorClass::Point;
    g.primitives = primitives_;
    g.customAttributes = attributes_;
    // Needs both the points and the attributes in place. An attribute set for 2 of 5 points with 3
    // components grows from 6 values to 15 in the copy, while the recorder's own list stays short.
    g.padAttributes();
    g.boundingBox = boundingBox_;
    return g;
}

}  // namespace qv::host
