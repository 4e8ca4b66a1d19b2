/*
 * Answers the host's questions about the operator: its output shape, parameters, info channels,
 * warnings and errors. The info, warning and error callbacks compute nothing themselves but read
 * the counts and flags that the cook leaves in the members, so they describe the last cook that
 * set them. Callbacks that build text or parameters run inside guardEntry, with a reporter that
 * writes the failure to standard error. The parameter names registered here are the keys by which
 * the cook reads its settings, so both sides must change together.
 */
#include "visualiser/operator/glowscope.h"

#include <string>

#include "visualiser/operator/failure_report.h"
#include "visualiser/operator/stream_selection.h"
#include "visualiser/senders/visualiser_targets.h"

namespace qv::glowscope {

namespace {

constexpr const char* kChannelNameMessage =
    "Invalid channel names. Expected channels: x,y,r,g,b (with optional numbers like "
    "x1,y1,r1,g1,b1).";
constexpr const char* kStreamSelectionMessage =
    "Invalid stream selection. Use '*' for all, '1 2 3' for specific streams, or '1-3' for "
    "ranges.";

constexpr const char* kUnsentStreamWarning =
    "Too many streams. Only streams 1 to 256 are sent; the others are skipped.";
constexpr const char* kHistoryMemoryWarning =
    "Not enough memory for every stream's history (at most 1 GiB together). Some streams are "
    "skipped: select fewer streams or lower their rate.";

// A null target is skipped, so callers can pass the host's string pointers unchecked.
void setText(OP_String* target, const char* text) {
    if (target != nullptr) {
        target->setString(text);
    }
}

// Fills element 0 alone, which suits parameters with a single value.
OP_NumericParameter numeric(const char* name, const char* label, double defaultValue,
                            double minValue, double maxValue, double minSlider, double maxSlider) {
    OP_NumericParameter parameter(name);
    parameter.label = label;
    parameter.defaultValues[0] = defaultValue;
    parameter.minValues[0] = minValue;
    parameter.maxValues[0] = maxValue;
    parameter.minSliders[0] = minSlider;
    parameter.maxSliders[0] = maxSlider;
    return parameter;
}

OP_NumericParameter toggle(const char* name, const char* label, bool on) {
    return numeric(name, label, on ? 1.0 : 0.0, 0.0, 1.0, 0.0, 1.0);
}

}  // namespace

Glowscope::Glowscope(const OP_NodeInfo*, SenderEnvironment environment)
    : sender_("TouchDesigner", std::move(environment)) {}

void Glowscope::getGeneralInfo(CHOP_GeneralInfo* info, const OP_Inputs*, void*) {
    if (info == nullptr) {
        return;
    }
    // The node's work is the sending done in execute rather than its output, so it has to cook
    // even when nothing reads that output.
    info->cookEveryFrame = true;
    info->timeslice = true;
    info->inputMatchIndex = 0;
}

// Returning true makes the host use the shape given here. One channel with one sample is enough,
// since execute ignores its output.
bool Glowscope::getOutputInfo(CHOP_OutputInfo* info, const OP_Inputs*, void*) {
    if (info == nullptr) {
        return false;
    }
    info->numChannels = 1;
    info->numSamples = 1;
    info->sampleRate = 60.0f;
    return true;
}

// Must agree with the indices that getInfoCHOPChan handles, here 0 and 1.
int32_t Glowscope::getNumInfoCHOPChans(void*) {
    return 2;
}

void Glowscope::getInfoCHOPChan(int32_t index, OP_InfoCHOPChan* chan, void*) {
    if (chan == nullptr) {
        return;
    }
    guardEntry(
        [&] {
            // Any other index leaves the channel as the host passed it.
            if (index == 0) {
                setText(chan->name, "stream_count");
                chan->value = static_cast<float>(streamCount_);
            } else if (index == 1) {
                setText(chan->name, "marker_count");
                chan->value = static_cast<float>(markerCount_);
            }
        },
        reportFailureOf("getInfoCHOPChan"));
}

bool Glowscope::getInfoDATSize(OP_InfoDATSize* size, void*) {
    if (size == nullptr) {
        return false;
    }
    // No rows and no columns: the operator has no info table.
    size->rows = 0;
    size->cols = 0;
    size->byColumn = false;
    return true;
}

void Glowscope::getWarningString(OP_String* warning, void*) {
    guardEntry(
        [&] {
            // Both warnings can hold after the same cook, so they are joined with a space. With
            // neither, an empty text is written.
            std::string text;
            if (unsentStreamSkipped_) {
                text = kUnsentStreamWarning;
            }
            if (historyMemoryShort_) {
                text += text.empty() ? "" : " ";
                text += kHistoryMemoryWarning;
            }
            setText(warning, text.c_str());
        },
        reportFailureOf("getWarningString"));
}

void Glowscope::getErrorString(OP_String* error, void*) {
    guardEntry(
        [&] {
            // Both errors can be set at once, when an incomplete stream stands beside complete
            // ones and the selection is malformed. The channel names are then reported first.
            if (channelNameError_) {
                setText(error, kChannelNameMessage);
            } else if (streamSelectionError_) {
                setText(error, kStreamSelectionMessage);
            } else {
                setText(error, "");
            }
        },
        reportFailureOf("getErrorString"));
}

void Glowscope::setupParameters(OP_ParameterManager* manager, void*) {
    if (manager == nullptr) {
        return;
    }
    guardEntry(
        [&] {
            OP_StringParameter streams("Streamindices");
            streams.label = "Stream Indices";
            streams.defaultValue = "*";
            manager->appendString(streams);

            // applyTargetToggles walks the same table, so a target added there gets its parameter
            // and is read by the cook without a change here.
            for (const VisualiserTarget& target : kVisualiserTargets) {
                manager->appendToggle(toggle(target.toggle, target.label, target.onByDefault));
            }
            // The default is the single-precision value nearest 0.11, as the host stores it.
            manager->appendFloat(numeric("Colordelay", "Color delay (ms)",
                                         static_cast<double>(0.11f), 0.0, 1.0, -1.0, 1.0),
                                 1);
            manager->appendToggle(toggle("Ignoremarkers", "Ignore markers", false));
            manager->appendInt(numeric("Nomarkerframesize", "Frame size if no marker", 1000, 100,
                                       20000, 100, 5000),
                               1);
        },
        reportFailureOf("setupParameters"));
}

std::vector<StreamChannels> Glowscope::findStreams(const OP_CHOPInput* input) {
    if (input == nullptr) {
        return {};
    }
    // The qualification is needed: the plain name would find this member, which takes a pointer,
    // instead of the free function.
    return glowscope::findStreams(*input);
}

std::set<int32_t> Glowscope::parseStreamSelection(const char* text, int32_t completeCount) {
    StreamSelection selection =
        glowscope::parseStreamSelection(text != nullptr ? text : "", completeCount);
    // The flag is only raised here; cook clears it before it parses. The streams that the parser
    // returned are passed on even when a word was malformed.
    if (selection.malformed) {
        streamSelectionError_ = true;
    }
    // A member of a local object is not moved implicitly on return, so without std::move the set
    // would be copied.
    return std::move(selection.streams);
}

}  // namespace qv::glowscope
