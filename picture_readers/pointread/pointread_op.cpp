/*
 * Supplies the ILDA part of a reader operator. load fills data_ through readIldaFile, outputFrame
 * turns one of the stored frames into geometry, and the info channel and popup report on the same
 * data.
 */
#include "picture_readers/pointread/pointread_op.h"

#include "picture_readers/common/frame_geometry.h"

namespace qv::readers {

Pointread::Pointread(const OP_NodeInfo*) {
    resetPalettes(data_);
}

qv::Result<void> Pointread::load(const std::string& path) {
    return loadAnswer(readIldaFile(data_, path));
}

void Pointread::clearFrames() {
    // readIldaFile appends, so the old frames must go before another file is loaded. clear alone
    // would keep the capacity, hence the shrink_to_fit. The palettes can stay, as the next read
    // resets them.
    data_.frames.clear();
    data_.frames.shrink_to_fit();
    data_.format = -1;
}

void Pointread::outputFrame(SOP_Output* output, const OP_Inputs* inputs) {
    const int32_t frame = inputs->getParInt("Frame");
    // Frame has no upper clamp, so a number past the last frame arrives here and simply outputs
    // nothing.
    if (frame >= 0 && static_cast<std::size_t>(frame) < data_.frames.size()) {
        const bool raw = inputs->getParInt("Outputrawpoints") != 0;
        frameToGeometry(output, data_.frames[static_cast<std::size_t>(frame)], raw);
    }
}

void Pointread::appendOwnParameters(OP_ParameterManager* manager) {
    OP_NumericParameter frame("Frame");
    frame.label = "Frame";
    frame.defaultValues[0] = 0.0;
    frame.minValues[0] = 0.0;
    frame.clampMins[0] = true;
    frame.minSliders[0] = 0.0;
    frame.maxSliders[0] = 10.0;
    manager->appendInt(frame, 1);

    OP_NumericParameter raw("Outputrawpoints");
    raw.label = "Output Raw Points";
    raw.defaultValues[0] = 0.0;
    manager->appendToggle(raw);
}

void Pointread::ownInfoChannel(int32_t index, OP_InfoCHOPChan* chan) {
    if (index == 0) {
        if (chan->name != nullptr) {
            chan->name->setString("num_frames");
        }
        chan->value = static_cast<float>(data_.frames.size());
    }
}

std::string Pointread::popupDetails() const {
    return "ILDA format: " + std::to_string(data_.format) + "\n" +
           "Number of frames: " + std::to_string(data_.frames.size()) + "\n";
}

}  // namespace qv::readers
