/*
 * Connects the picture reader to the shared reader operator. load appends a frame to data_ while
 * outputFrame shows the front one, so clearFrames has to run before a new load for the new picture
 * to appear.
 */
#include "picture_readers/showread/showread_op.h"

#include <algorithm>

#include "picture_readers/common/frame_geometry.h"

namespace qv::readers {

Showread::Showread(const OP_NodeInfo*) {}

qv::Result<void> Showread::load(const std::string& path) {
    return loadAnswer(readPicFile(data_, path));
}

void Showread::clearFrames() {
    // Leaves pointBuffer and colorBuffer alone, so the next load finds them sized.
    data_.frames.clear();
}

void Showread::outputFrame(SOP_Output* output, const OP_Inputs* inputs) {
    if (data_.frames.empty()) {
        return;
    }
    // The host clamps too, but a zero or negative rate would make the hold time infinite.
    const int32_t scanRate = std::clamp(inputs->getParInt("Scanrate"), kMinScanrate, kMaxScanrate);
    // The rate divides the hold times: 8 repeats at 27000 become 8000 / 27000, about 0.296.
    frameToGeometry(output, data_.frames.front(), scanRate);
}

void Showread::appendOwnParameters(OP_ParameterManager* manager) {
    OP_NumericParameter scanRate("Scanrate");
    scanRate.label = "Scanrate (for repeat timings)";
    scanRate.defaultValues[0] = 27000.0;
    scanRate.minValues[0] = kMinScanrate;
    scanRate.maxValues[0] = kMaxScanrate;
    scanRate.clampMins[0] = true;
    scanRate.clampMaxes[0] = true;
    scanRate.minSliders[0] = 1000.0;
    scanRate.maxSliders[0] = 60000.0;
    manager->appendInt(scanRate, 1);
}

}  // namespace qv::readers
