/*
 * Turns the input's new samples into one frame per selected stream and hands the frames to the
 * sender. cook clears the flags, finds the complete streams and reads the settings; cookStream
 * then appends a stream's samples to its history, cuts a frame from that history and sends it.
 * sizedHistory keeps the histories within a common memory budget, tracked in a running byte count
 * that is passed along from stream to stream. The slice and the outgoing frame are members shared
 * by the streams, so streams must be cooked one after another.
 */
#include <cmath>
#include <iostream>
#include <limits>
#include <new>

#include "visualiser/operator/failure_report.h"
#include "visualiser/operator/glowscope.h"
#include "visualiser/senders/visualiser_targets.h"

namespace qv::glowscope {

namespace {

// Blanked samples dwelt at both ends of a fixed-size cut.
constexpr uint64_t kFixedCutPadding = 25;

// Laser streams run at 48 to 192 kHz. A rate far above that (or no number at all) would
// make the one-second ring take gigabytes, or overflow its 32-bit marker indices, so such a
// stream is skipped before anything is cast or allocated.
constexpr double kMaxStreamRate = 1'000'000.0;

// Rejects NaN and infinities before the comparison. Negative rates pass here and are dropped in
// cookStream, where no sample count can be at or below them.
bool isUsableRate(double rate) {
    static_assert(kMaxStreamRate <= std::numeric_limits<int32_t>::max());
    return std::isfinite(rate) && rate <= kMaxStreamRate;
}

}  // namespace

void Glowscope::execute(CHOP_Output*, const OP_Inputs* inputs, void*) {
    if (inputs == nullptr) {
        return;
    }
    guardEntry([&] { cook(*inputs); }, reportFailureOf("execute"));
}

void Glowscope::applyTargetToggles(const OP_Inputs& inputs) {
    for (const VisualiserTarget& target : kVisualiserTargets) {
        // The parameter reads as 0 or 1, and 0.5 separates the two. This runs before the streams
        // are cooked, so a changed toggle applies to the same cook.
        sender_.setEnabled(target.id, inputs.getParDouble(target.toggle, 0) > 0.5);
    }
}

void Glowscope::cook(const OP_Inputs& inputs) {
    // Without an input the cook ends before the flags are cleared, so the node keeps showing the
    // results of the last cook that had one.
    if (inputs.getNumInputs() <= 0) {
        return;
    }
    const OP_CHOPInput* input = inputs.getInputCHOP(0);
    if (input == nullptr) {
        return;
    }
    // The methods called below raise these flags but do not clear them, so this is where old
    // messages disappear.
    channelNameError_ = false;
    streamSelectionError_ = false;
    unsentStreamSkipped_ = false;
    historyMemoryShort_ = false;

    std::vector<StreamChannels> complete;
    for (const StreamChannels& stream : findStreams(input)) {
        if (stream.isComplete()) {
            complete.push_back(stream);
        } else {
            // An incomplete stream is reported, yet the complete ones beside it are still cooked.
            channelNameError_ = true;
        }
    }
    // Also covers an input without any x channel, where the loop above has nothing to report.
    if (complete.empty()) {
        channelNameError_ = true;
        return;
    }

    applyTargetToggles(inputs);
    CookSettings settings;
    settings.colorDelayMs = inputs.getParDouble("Colordelay", 0);
    settings.ignoreMarkers = inputs.getParInt("Ignoremarkers", 0) != 0;
    settings.frameSize = inputs.getParInt("Nomarkerframesize", 0);

    const std::set<int32_t> selection = parseStreamSelection(inputs.getParString("Streamindices"),
                                                             static_cast<int32_t>(complete.size()));
    std::vector<StreamChannels> selected;
    for (const StreamChannels& stream : complete) {
        if (selection.contains(stream.stream)) {
            selected.push_back(stream);
        }
    }

    sender_.nextFrame();
    streamCount_ = static_cast<int32_t>(selected.size());
    markerCount_ = 0;

    // Counts the histories of streams that are not selected now as well, since they still hold
    // their memory.
    uint64_t historyBytes = 0;
    for (const auto& [number, history] : histories_) {
        historyBytes += history.storageBytes();
    }
    for (const StreamChannels& stream : selected) {
        // Caught per stream, so that one failing stream does not stop those after it.
        try {
            if (cookStream(*input, stream, settings, historyBytes)) {
                ++markerCount_;
            }
        } catch (const std::exception& e) {
            // Running out of memory is shown on the node; any other failure only here.
            if (dynamic_cast<const std::bad_alloc*>(&e) != nullptr) {
                historyMemoryShort_ = true;
            }
            std::cerr << "Glowscope: stream " << stream.stream << " skipped: " << e.what() << '\n';
        } catch (...) {
            std::cerr << "Glowscope: stream " << stream.stream << " skipped\n";
        }
    }
}

bool Glowscope::cookStream(const OP_CHOPInput& input, const StreamChannels& stream,
                           const CookSettings& settings, uint64_t& historyBytes) {
    // The cast turns a negative number into a huge one, so this single test covers both ends of
    // the range.
    if (static_cast<uint64_t>(stream.stream) >= kSentStreams) {
        unsentStreamSkipped_ = true;
        return false;
    }
    const int32_t n = input.numSamples;
    const double rate = input.sampleRate;
    // The history holds one second, so a slice longer than that is refused: at 48000 Hz 48001
    // samples are too many. The rate is checked first because a comparison with NaN would be false
    // and let the stream through.
    if (n < 0 || !isUsableRate(rate) || static_cast<double>(n) > rate) {
        return false;
    }
    if (input.channelData == nullptr) {
        return false;
    }
    // This order decides which slice channel each input channel is copied to, so it must match the
    // format's x, y, r, g, b.
    const int32_t indices[] = {stream.x, stream.y, stream.r, stream.g, stream.b};
    const float* data[5] = {};
    for (std::size_t c = 0; c < 5; ++c) {
        data[c] = input.getChannelData(indices[c]);
        // With zero samples nothing is copied, so a null pointer does no harm then.
        if (data[c] == nullptr && n > 0) {
            return false;
        }
    }

    // Drops the fraction, so 44100.5 becomes 44100. The sample count is whole and not above the
    // rate, so it does not exceed this number either.
    const auto wholeRate = static_cast<uint64_t>(rate);
    SampleFrame& slice = slice_;
    slice.setSampleRate(wholeRate);
    slice.resize(0, xyRgbFormat());
    // All five channels receive n samples and so stay equally long. With n = 0 the slice stays
    // empty, and the frame is cut from samples already in the history.
    for (std::size_t c = 0; c < 5 && n > 0; ++c) {
        slice.channels()[c].assign(data[c], data[c] + n);
    }

    StreamHistory* history = sizedHistory(stream.stream, wholeRate, slice.format(), historyBytes);
    if (history == nullptr) {
        return false;
    }
    history->append(slice);

    // A tenth of a second, which is 4800 samples at 48000 Hz.
    const auto threshold = static_cast<uint64_t>(static_cast<float>(wholeRate) / 10.0f);
    const uint64_t since = history->samplesSinceMarker();
    SampleFrame& outgoing = outgoing_;
    bool markerCut = false;
    // Once the last marker is that old, the stream counts as unmarked and a frame of the set size
    // is taken from the newest samples. At 48000 Hz this happens from 4800 samples after the
    // marker on.
    if (settings.ignoreMarkers || since >= threshold) {
        history->tail(static_cast<uint64_t>(settings.frameSize), outgoing);
        // An empty tail is left alone; padding it would produce a frame of blanked samples alone.
        if (outgoing.sampleCount() > 0) {
            outgoing.trimToBlank();
            outgoing.padBlanked(kFixedCutPadding);
        }
    } else {
        // The span holds the last counted marker and up to a threshold before it; the frame
        // between its last two spaced markers is read straight from the ring.
        markerCut = history->latestMarkerFrame(since + threshold, outgoing);
    }

    if (outgoing.sampleCount() > 0) {
        sender_.visualize(outgoing, static_cast<uint64_t>(stream.stream), settings.colorDelayMs);
    }
    return markerCut;
}

StreamHistory* Glowscope::sizedHistory(int32_t stream, uint64_t wholeRate,
                                       const ChannelFormat& format, uint64_t& historyBytes) {
    auto found = histories_.find(stream);
    // Against the whole-number rate: a rate with a fraction would never equal the capacity
    // and empty the history on every cook.
    if (found != histories_.end() && found->second.capacity() == wholeRate) {
        return &found->second;
    }
    // The old history is already part of historyBytes, so it is taken out before the new size is
    // added. Going from 48 to 96 kHz is thus charged with the 96 kHz size alone.
    const uint64_t held = found != histories_.end() ? found->second.storageBytes() : 0;
    const uint64_t needed = StreamHistory::storageBytes(wholeRate, format);
    if (historyBytes - held + needed > kHistoryBudgetBytes) {
        // The old history has the wrong capacity and could not be used, so dropping it frees its
        // share for the streams still to come.
        if (found != histories_.end()) {
            histories_.erase(found);
            historyBytes -= held;
        }
        historyMemoryShort_ = true;
        return nullptr;
    }
    if (found == histories_.end()) {
        found = histories_.try_emplace(stream).first;
    }
    historyBytes -= held;
    found->second.setCapacity(wholeRate, format);
    // Added after setCapacity has returned, so an allocation that throws does not charge the new
    // size to later streams.
    historyBytes += needed;
    return &found->second;
}

}  // namespace qv::glowscope
