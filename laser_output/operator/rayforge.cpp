/*
 * Connects the host's CHOP callbacks to the laser engine: it declares the channel layout and
 * sample rate, answers name, info and error queries, and starts the cook. getOutputInfo stores the
 * channel names that getChannelName later indexes, so the names follow the latest layout query.
 * execute runs cook inside guardEntry, and both the failures cook finds and the exceptions it
 * throws end in fail, which silences the slice and keeps the text that getErrorString hands out.
 */
#include "laser_output/operator/rayforge.h"

#include <algorithm>

#include "laser_output/operator/channel_layout.h"
#include "platform/entry_guard.h"

namespace qv::laser {
namespace {

// Entry i holds i / 500 until that reaches 1, so index 250 gives 0.5 and the second half of the
// 1000 entries stays flat at 1.
std::vector<float> makeDefaultCornerHoldCurve() {
    std::vector<float> curve(1000);
    for (std::size_t i = 0; i < curve.size(); ++i) {
        const float v = static_cast<float>(i) / 500.0f;
        curve[i] = v < 1.0f ? v : 1.0f;
    }
    return curve;
}

void setText(TD::OP_String* target, const char* text) {
    if (target != nullptr) {
        target->setString(text);
    }
}

}  // namespace

Rayforge::Rayforge(const TD::OP_NodeInfo*)
    : defaultCornerHoldCurve_(makeDefaultCornerHoldCurve()) {}

Rayforge::~Rayforge() = default;

void Rayforge::getGeneralInfo(TD::CHOP_GeneralInfo* info, const TD::OP_Inputs*, void*) {
    if (info == nullptr) {
        return;
    }
    info->cookEveryFrameIfAsked = true;
    // In a time-sliced CHOP the host sizes a cook by the time elapsed since the last one, so
    // numSamples can vary from cook to cook.
    info->timeslice = true;
}

bool Rayforge::getOutputInfo(TD::CHOP_OutputInfo* info, const TD::OP_Inputs* inputs, void*) {
    // On a failure the list we had stays; the host still gets a valid answer.
    guardEntry([&] {
        std::int32_t format = 0;
        std::int32_t padding = 0;
        std::int32_t rateIndex = 0;
        if (inputs != nullptr) {
            format = inputs->getParInt("Outputformat");
            padding = inputs->getParInt("Outputpadding");
            rateIndex = inputs->getParInt("Outputrate");
        }
        channelNames_ = outputChannelNames(format, padding);
        if (info != nullptr) {
            // Counted from the list that getChannelName indexes, so the declared count and the
            // names agree.
            info->numChannels = static_cast<std::uint32_t>(channelNames_.size());
            info->sampleRate = static_cast<float>(sampleRateOfMenuIndex(rateIndex));
        }
    });
    return true;
}

void Rayforge::getChannelName(int32_t index, TD::OP_String* name, const TD::OP_Inputs*, void*) {
    guardEntry([&] {
        const bool known = index >= 0 && static_cast<std::size_t>(index) < channelNames_.size();
        setText(name, known ? channelNames_[static_cast<std::size_t>(index)].c_str() : "");
    });
}

bool Rayforge::getInfoDATSize(TD::OP_InfoDATSize* infoSize, void*) {
    if (infoSize != nullptr) {
        infoSize->rows = 1;
        infoSize->cols = 2;
        infoSize->byColumn = false;
    }
    return true;
}

void Rayforge::getInfoDATEntries(int32_t index, int32_t nEntries, TD::OP_InfoDATEntries* entries,
                                 void*) {
    // Answers just the single row of two cells that getInfoDATSize declares.
    if (index != 0 || nEntries < 2 || entries == nullptr || entries->values == nullptr) {
        return;
    }
    guardEntry([&] {
        setText(entries->values[0], "version");
        setText(entries->values[1], "0.6.1");
    });
}

void Rayforge::getErrorString(TD::OP_String* error, void*) {
    guardEntry([&] { setText(error, errorText_.c_str()); });
}

void Rayforge::execute(TD::CHOP_Output* output, const TD::OP_Inputs* inputs, void*) {
    if (output == nullptr) {
        return;
    }
    guardEntry(
        [&] {
            if (inputs == nullptr) {
                fail(*output, "Cook failed: ", "no inputs from the host");
                return;
            }
            cook(*output, *inputs);
        },
        [&](const EntryFailure& failure) {
            fail(*output,
                 "Cook failed: ", failure.what != nullptr ? failure.what : "unknown error");
        });
}

// Silence comes first because building the text may throw, and the buffers must be zero by then.
// The detail must not point into errorText_, which the first assignment overwrites.
void Rayforge::fail(TD::CHOP_Output& output, const char* message, const char* detail) noexcept {
    writeSilence(output);
    try {
        errorText_ = message;
        errorText_ += detail;
    } catch (...) {
        // Short enough to need no allocation.
        errorText_ = "Cook failed";
    }
}

void writeSilence(TD::CHOP_Output& output) noexcept {
    // A negative count would put the end of the fill before its start.
    if (output.channels == nullptr || output.numSamples <= 0) {
        return;
    }
    for (std::int32_t c = 0; c < output.numChannels; ++c) {
        float* channel = output.channels[c];
        if (channel != nullptr) {
            std::fill(channel, channel + output.numSamples, 0.0f);
        }
    }
}

}  // namespace qv::laser
