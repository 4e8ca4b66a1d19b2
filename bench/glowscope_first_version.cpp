/*
 * Cuts the newest stretch of each selected laser stream and hands it to a sender, once per cook. A
 * cook filters the input down to complete, selected streams, updates the sender's targets, then
 * takes the streams one at a time. Each stream's samples go into a history of its own that lasts
 * between cooks, and the outgoing frame is cut from that history rather than from the input. The
 * histories share one byte budget, whose running total is passed by reference through the stream
 * calls.
 */
#include "bench/glowscope_first_version.h"

#include <cmath>
#include <set>
#include <vector>

#include "visualiser/operator/glowscope.h"
#include "visualiser/operator/stream_selection.h"

namespace first_version {

namespace {

using qv::SampleFrame;
using qv::glowscope::StreamChannels;
using qv::glowscope::StreamHistory;

// Applied only to the fixed-size cut, after it is trimmed; a marker cut goes out without it.
constexpr std::uint64_t kFixedCutPadding = 25;

struct TargetToggle {
    const char* parameter;
    std::int32_t target;
};

constexpr TargetToggle kTargetToggles[] = {
    {"Sendqvglimpse", 0},     {"Sendcapture", 3}, {"Senddepence", 2},
    {"Sendlightconverse", 1}, {"Sendwysiwyg", 5},
};

// The finite check and the upper bound keep the later conversion to an integer defined. Negative
// rates pass here, but cookStream turns them away because no sample count of zero or more fits
// under them.
bool isUsableRate(double rate) {
    return std::isfinite(rate) && rate <= 1'000'000.0;
}

}  // namespace

GlowscopeCook::GlowscopeCook(const qv::SenderEnvironment& environment)
    : sender_("TouchDesigner", environment) {}

// A return before nextFrame leaves the sender, the histories and both counts as the previous cook
// left them.
void GlowscopeCook::cook(const OP_Inputs& inputs) {
    if (inputs.getNumInputs() <= 0)
        return;
    const OP_CHOPInput* input = inputs.getInputCHOP(0);
    if (input == nullptr)
        return;

    std::vector<StreamChannels> complete;
    for (const StreamChannels& stream : qv::glowscope::findStreams(*input)) {
        if (stream.isComplete())
            complete.push_back(stream);
    }
    if (complete.empty())
        return;

    for (const TargetToggle& toggle : kTargetToggles)
        sender_.setEnabled(toggle.target, inputs.getParDouble(toggle.parameter, 0) > 0.5);
    Settings settings;
    settings.colorDelayMs = inputs.getParDouble("Colordelay", 0);
    settings.ignoreMarkers = inputs.getParInt("Ignoremarkers", 0) != 0;
    settings.frameSize = inputs.getParInt("Nomarkerframesize", 0);

    const char* text = inputs.getParString("Streamindices");
    const std::set<std::int32_t> selection =
        qv::glowscope::parseStreamSelection(text != nullptr ? text : "",
                                            static_cast<std::int32_t>(complete.size()))
            .streams;
    std::vector<StreamChannels> selected;
    for (const StreamChannels& stream : complete) {
        if (selection.contains(stream.stream))
            selected.push_back(stream);
    }

    sender_.nextFrame();
    streamCount_ = static_cast<std::int32_t>(selected.size());
    markerCount_ = 0;

    // Counts the histories of streams that are not selected now as well, since they still hold
    // memory.
    std::uint64_t historyBytes = 0;
    for (const auto& [number, history] : histories_)
        historyBytes += history.storageBytes();
    for (const StreamChannels& stream : selected) {
        if (cookStream(*input, stream, settings, historyBytes))
            ++markerCount_;
    }
}

// True only when the frame was cut at markers, so false covers both a rejected stream and one sent
// as a fixed-size cut.
bool GlowscopeCook::cookStream(const OP_CHOPInput& input, const StreamChannels& stream,
                               const Settings& settings, std::uint64_t& historyBytes) {
    // The cast turns a negative number into a huge one, so this one comparison rejects both ends.
    if (static_cast<std::uint64_t>(stream.stream) >= 256)
        return false;
    const std::int32_t n = input.numSamples;
    const double rate = input.sampleRate;
    // A slice may last at most one second, so it fits the history: at 44100.5 Hz the capacity is
    // 44100, and 44101 samples are refused.
    if (n < 0 || !isUsableRate(rate) || static_cast<double>(n) > rate)
        return false;
    if (input.channelData == nullptr)
        return false;
    const std::int32_t indices[] = {stream.x, stream.y, stream.r, stream.g, stream.b};
    const float* data[5] = {};
    for (std::size_t c = 0; c < 5; ++c) {
        data[c] = input.getChannelData(indices[c]);
        if (data[c] == nullptr && n > 0)
            return false;
    }

    const auto wholeRate = static_cast<std::uint64_t>(rate);
    SampleFrame slice(qv::xyRgbFormat(), wholeRate);
    slice.resize(static_cast<std::uint64_t>(n));
    for (std::size_t c = 0; c < 5 && n > 0; ++c)
        std::copy(data[c], data[c] + n, slice.channels()[c].begin());

    StreamHistory* history = sizedHistory(stream.stream, wholeRate, slice.format(), historyBytes);
    if (history == nullptr)
        return false;
    history->append(slice);

    // A tenth of a second: 19200 samples at 192 kHz. With the last marker 5000 samples back, the
    // marker cut searches the newest 24200; from 19200 on, the fixed-size cut takes over.
    const auto threshold = static_cast<std::uint64_t>(static_cast<float>(wholeRate) / 10.0f);
    const std::uint64_t since = history->samplesSinceMarker();
    SampleFrame outgoing(qv::xyRgbFormat(), wholeRate);
    bool markerCut = false;
    if (settings.ignoreMarkers || since >= threshold) {
        outgoing = history->tail(static_cast<std::uint64_t>(settings.frameSize));
        if (outgoing.sampleCount() > 0) {
            outgoing.trimToBlank();
            outgoing.padBlanked(kFixedCutPadding);
        }
    } else {
        markerCut = history->latestMarkerFrame(since + threshold, outgoing);
    }

    if (outgoing.sampleCount() > 0)
        sender_.visualize(outgoing, static_cast<std::uint64_t>(stream.stream),
                          settings.colorDelayMs);
    return markerCut;
}

StreamHistory* GlowscopeCook::sizedHistory(std::int32_t stream, std::uint64_t wholeRate,
                                           const qv::ChannelFormat& format,
                                           std::uint64_t& historyBytes) {
    auto found = histories_.find(stream);
    if (found != histories_.end() && found->second.capacity() == wholeRate)
        return &found->second;
    const std::uint64_t held = found != histories_.end() ? found->second.storageBytes() : 0;
    const std::uint64_t needed = StreamHistory::storageBytes(wholeRate, format);
    // The old storage is taken off first because resizing replaces it. A history that no longer
    // fits is erased, which leaves its bytes to the streams that follow.
    if (historyBytes - held + needed > qv::glowscope::kHistoryBudgetBytes) {
        if (found != histories_.end()) {
            histories_.erase(found);
            historyBytes -= held;
        }
        return nullptr;
    }
    if (found == histories_.end())
        found = histories_.try_emplace(stream).first;
    historyBytes -= held;
    found->second.setCapacity(wholeRate, format);
    historyBytes += needed;
    return &found->second;
}

}  // namespace first_version
