#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <set>

#include "cook_inputs.h"
#include "glowscope.h"
#include "host/v2020/host_string.h"
#include "laser_stream.h"
#include "recording_sink.h"

namespace qv::glowscope {
namespace {

using datagram_decoder::Point;
using test::LaserStream;

constexpr const char* kChannelNameMessage =
    "Invalid channel names. Expected channels: x,y,r,g,b (with optional numbers like "
    "x1,y1,r1,g1,b1).";
constexpr const char* kStreamSelectionMessage =
    "Invalid stream selection. Use '*' for all, '1 2 3' for specific streams, or '1-3' for "
    "ranges.";

struct SentFrame {
    uint8_t stream;
    std::optional<uint8_t> rate;
    uint8_t counter;
    std::vector<Point> points;
};

class GlowscopeCook : public testing::Test {
  protected:
    GlowscopeCook() { inputs.parameters.setNumber("Colordelay", 0.0); }

    // Cooks once and returns the previewer frames of that cook, decoded independently.
    std::vector<SentFrame> cook(host::ChopChannels channels) {
        inputs.wire(std::move(channels));
        return cookAgain();
    }
    std::vector<SentFrame> cookAgain() {
        sink->sent.clear();
        op.execute(nullptr, &inputs, nullptr);
        EXPECT_TRUE(inputs.undeclared.empty()) << inputs.undeclared.front();
        return previewerFrames();
    }

    std::vector<SentFrame> previewerFrames() const {
        std::vector<SentFrame> frames;
        for (const test::SentDatagram& d : sink->sent) {
            if (d.port != 8300) {
                continue;
            }
            EXPECT_EQ(d.address, "127.0.0.1");
            std::string error;
            const auto decoded =
                datagram_decoder::decode(datagram_decoder::Program::glimpse, d.bytes, &error);
            if (!decoded) {
                ADD_FAILURE() << error;
                continue;
            }
            if (decoded->packetNumber == 1) {
                frames.push_back({decoded->stream, decoded->rate, decoded->frameCounter, {}});
            }
            if (frames.empty()) {
                ADD_FAILURE() << "a frame's first datagram is missing";
                continue;
            }
            frames.back().points.insert(frames.back().points.end(), decoded->points.begin(),
                                        decoded->points.end());
        }
        return frames;
    }

    float info(int32_t index) {
        host::v2020::HostString name;
        OP_InfoCHOPChan chan{};
        chan.name = &name;
        op.getInfoCHOPChan(index, &chan, nullptr);
        return chan.value;
    }
    std::string error() {
        host::v2020::HostString text;
        op.getErrorString(&text, nullptr);
        return text.text();
    }

    std::shared_ptr<test::RecordingSink> sink = std::make_shared<test::RecordingSink>();
    Glowscope op{nullptr, SenderEnvironment{sink, [] { return 0x1234u; }, [] { return 0u; }}};
    test::CookInputs inputs{op};
};

// Every point of frame [start, start + count) of the stream, after the previewer's 20 dark
// dwell points.
void expectFramePoints(const SentFrame& frame, const LaserStream& stream, uint64_t start,
                       uint64_t count, std::size_t offset = 20) {
    ASSERT_GE(frame.points.size(), offset + count);
    for (uint64_t j = 0; j < count; ++j) {
        ASSERT_EQ(frame.points[offset + j], stream.point(start + j)) << "sample " << start + j;
    }
}

TEST_F(GlowscopeCook, MarkerFramesAreTheLatestCompleteFrame) {
    const LaserStream stream{1600, 50};
    std::optional<uint8_t> lastCounter;
    for (uint64_t c = 0; c < 8; ++c) {
        SCOPED_TRACE(testing::Message() << "cook " << c);
        const auto frames = cook(stream.slice(800 * c, 800, 48000.0));
        EXPECT_EQ(info(0), 1.0f);
        if (c < 2) {
            // One marker is no frame yet.
            EXPECT_TRUE(frames.empty());
            EXPECT_EQ(info(1), 0.0f);
            continue;
        }
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(info(1), 1.0f);
        const SentFrame& frame = frames[0];
        EXPECT_EQ(frame.stream, 0);
        EXPECT_EQ(frame.rate, 48);
        EXPECT_EQ(frame.points.size(), 1600u + 40u);
        // The frame before the last marker counted, beginning with its own (black) marker.
        const uint64_t start = 1600 * ((800 * c + 799) / 1600 - 1);
        expectFramePoints(frame, stream, start, 1600);
        EXPECT_EQ(frame.points[20], stream.darkPoint(start));
        if (lastCounter) {
            EXPECT_EQ(frame.counter, static_cast<uint8_t>(*lastCounter + 1));
        }
        lastCounter = frame.counter;
    }
    EXPECT_EQ(error(), "");
}

TEST_F(GlowscopeCook, InfoChannelsBeyondTheTwoAreLeftUntouched) {
    host::v2020::HostString name;
    OP_InfoCHOPChan chan{};
    chan.name = &name;
    chan.value = 42.0f;
    op.getInfoCHOPChan(2, &chan, nullptr);
    op.getInfoCHOPChan(-1, &chan, nullptr);
    EXPECT_FALSE(name.wasSet());
    EXPECT_EQ(chan.value, 42.0f);
}

TEST_F(GlowscopeCook, IgnoredMarkersGiveTrimmedPaddedFixedCuts) {
    inputs.parameters.setNumber("Ignoremarkers", 1);
    const LaserStream stream{800, 50};
    for (uint64_t c = 0; c < 5; ++c) {
        SCOPED_TRACE(testing::Message() << "cook " << c);
        const auto frames = cook(stream.slice(800 * c, 800, 48000.0));
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(info(1), 0.0f);
        if (c == 0) {
            continue;  // the history holds fewer than 1000 samples
        }
        // The last 1000 samples run from 800c - 200; their first dark sample is the frame end
        // at 800c - 50, their last one the final sample: 849 samples stay, plus 25 + 25 dark.
        const uint64_t start = 800 * c - 50;
        const SentFrame& frame = frames[0];
        ASSERT_EQ(frame.points.size(), 20u + 25u + 849u + 25u + 20u);
        expectFramePoints(frame, stream, start, 849, 45);
        for (std::size_t i = 20; i < 45; ++i) {
            EXPECT_EQ(frame.points[i], stream.darkPoint(start));
            EXPECT_EQ(frame.points[45 + 849 + (i - 20)], stream.darkPoint(start + 848));
        }
    }
}

TEST_F(GlowscopeCook, FrameSizeZeroSendsNothingAndNegativeTakesTheWholeHistory) {
    inputs.parameters.setNumber("Ignoremarkers", 1);
    inputs.parameters.setNumber("Nomarkerframesize", 0);
    const LaserStream stream{800, 50};
    EXPECT_TRUE(cook(stream.slice(0, 800, 48000.0)).empty());

    inputs.parameters.setNumber("Nomarkerframesize", -1);
    const auto frames = cook(stream.slice(800, 800, 48000.0));
    ASSERT_EQ(frames.size(), 1u);
    // All 1600 samples: dark from the first marker to just before the last dark sample.
    EXPECT_EQ(frames[0].points.size(), 20u + 25u + 1599u + 25u + 20u);
    expectFramePoints(frames[0], stream, 0, 1599, 45);
}

TEST_F(GlowscopeCook, RateChangeEmptiesTheHistoryOnce) {
    const LaserStream slow{1600, 50};
    for (uint64_t c = 0; c < 4; ++c) {
        cook(slow.slice(800 * c, 800, 48000.0));
    }
    EXPECT_EQ(info(1), 1.0f);

    // At 96 kHz the first slice holds no marker: a fixed cut of the new samples only.
    const LaserStream fast{3200, 50};
    auto frames = cook(fast.slice(1600, 1600, 96000.0));
    EXPECT_EQ(op.streamHistories().at(0).capacity(), 96000u);
    EXPECT_EQ(op.streamHistories().at(0).fill(), 1600u);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].rate, 96);
    EXPECT_EQ(frames[0].points.size(), 1000u + 50u + 40u);
    expectFramePoints(frames[0], fast, 2200, 1000, 45);
    EXPECT_EQ(info(1), 0.0f);

    // The first marker at the new rate: nothing until the second one.
    EXPECT_TRUE(cook(fast.slice(3200, 1600, 96000.0)).empty());
    EXPECT_TRUE(cook(fast.slice(4800, 1600, 96000.0)).empty());
    frames = cook(fast.slice(6400, 1600, 96000.0));
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].rate, 96);
    EXPECT_EQ(frames[0].points.size(), 3200u + 40u);
    expectFramePoints(frames[0], fast, 3200, 3200);
    EXPECT_EQ(info(1), 1.0f);
}

TEST_F(GlowscopeCook, SelectionTwoSendsOnlyTheSecondStream) {
    inputs.parameters.setText("Streamindices", "2");
    const LaserStream first{1600, 50};
    const LaserStream second{400, 30};
    std::vector<SentFrame> frames;
    for (uint64_t c = 0; c < 3; ++c) {
        host::ChopChannels chop;
        chop.sampleRate = 48000.0;
        first.addTo(chop, 800 * c, 800);
        second.addTo(chop, 800 * c, 800, "1");
        frames = cook(std::move(chop));
    }
    EXPECT_EQ(info(0), 1.0f);
    ASSERT_EQ(op.streamHistories().size(), 1u);
    EXPECT_EQ(op.streamHistories().begin()->first, 1);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].stream, 1);
    // Samples up to 2399: markers at 2000 and 2400 would be the next; the last two counted
    // are 1600 and 2000.
    expectFramePoints(frames[0], second, 1600, 400);
}

TEST_F(GlowscopeCook, TogglesApplyInTheSameCookInTargetOrder) {
    const LaserStream stream{1600, 50};
    EXPECT_FALSE(op.sender().isEnabled(0));
    for (uint64_t c = 0; c < 2; ++c) {
        cook(stream.slice(800 * c, 800, 48000.0));
    }
    EXPECT_TRUE(op.sender().isEnabled(0));

    inputs.parameters.setNumber("Sendcapture", 1);
    cook(stream.slice(1600, 800, 48000.0));
    EXPECT_TRUE(op.sender().isEnabled(3));
    ASSERT_FALSE(sink->sent.empty());
    EXPECT_EQ(sink->sent.front().port, 8300);
    EXPECT_NE(sink->sent.back().port, 8300);
    EXPECT_EQ(datagram_decoder::identify(sink->sent.back().bytes),
              datagram_decoder::Program::capture);

    for (const char* name : {"Sendqvglimpse", "Sendcapture"}) {
        inputs.parameters.setNumber(name, 0);
    }
    cook(stream.slice(2400, 800, 48000.0));
    EXPECT_TRUE(sink->sent.empty());
    EXPECT_EQ(info(1), 1.0f);  // still cut, sent nowhere
}

TEST_F(GlowscopeCook, ErrorTextsFollowTheLastCookWithAnInput) {
    const LaserStream stream{1600, 50};
    inputs.parameters.setText("Streamindices", "a *");

    // Both errors: the channel names win. Only stream 1 is complete, so C = 1 and the
    // selection {0} names the incomplete stream: nothing goes out.
    host::ChopChannels partial;
    partial.sampleRate = 48000.0;
    stream.addTo(partial, 0, 800);
    partial.channels.erase(partial.channels.begin() + 4);
    stream.addTo(partial, 0, 800, "1");
    EXPECT_TRUE(cook(partial).empty());
    EXPECT_EQ(error(), kChannelNameMessage);
    EXPECT_EQ(info(0), 0.0f);

    inputs.parameters.setText("Streamindices", "a 1");
    cook(stream.slice(0, 800, 48000.0));
    EXPECT_EQ(error(), kStreamSelectionMessage);
    cook(stream.slice(800, 800, 48000.0));
    cook(stream.slice(1600, 800, 48000.0));
    EXPECT_EQ(info(0), 1.0f);
    EXPECT_EQ(info(1), 1.0f);

    // Nothing wired, or a wired input the host cannot hand over: nothing changes.
    inputs.input.reset();
    EXPECT_TRUE(cookAgain().empty());
    inputs.wire(stream.slice(2400, 800, 48000.0));
    inputs.numInputsOverride = 1;
    const auto wired = std::move(inputs.input);
    EXPECT_TRUE(cookAgain().empty());
    EXPECT_EQ(error(), kStreamSelectionMessage);
    inputs.numInputsOverride = -1;

    // An input without channels: the channel-name error; the counts keep their values.
    cook(host::ChopChannels{});
    EXPECT_EQ(error(), kChannelNameMessage);
    EXPECT_EQ(info(0), 1.0f);
    EXPECT_EQ(info(1), 1.0f);

    inputs.parameters.setText("Streamindices", "*");
    cook(stream.slice(2400, 800, 48000.0));
    EXPECT_EQ(error(), "");
}

// Rates that cannot size a 32-bit ring or would take gigabytes of history (anything above
// 1 MHz), and slices longer than one second, skip the stream before anything is cast or
// allocated; it still counts as selected.
TEST_F(GlowscopeCook, UnusableRatesAndSlicesSkipTheStream) {
    const LaserStream stream{1600, 50};
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double rate;
        uint64_t samples;
    };
    const Case cases[] = {
        {std::numeric_limits<double>::quiet_NaN(), 800},
        {inf, 800},
        {-inf, 0},
        {1e12, 800},
        {2147483648.0, 800},
        {1e9, 800},
        {1000000.5, 800},
        {48000.0, 48001},
        {-1.0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " with " << c.samples);
        EXPECT_TRUE(cook(stream.slice(0, c.samples, c.rate)).empty());
        EXPECT_TRUE(op.streamHistories().empty());
        EXPECT_EQ(info(0), 1.0f);
        EXPECT_EQ(info(1), 0.0f);
    }
}

TEST_F(GlowscopeCook, FractionalAndTinyRatesKeepOnlyTheCurrentSlice) {
    inputs.parameters.setNumber("Ignoremarkers", 1);
    const LaserStream stream{800, 50};
    for (uint64_t c = 0; c < 3; ++c) {
        cook(stream.slice(700 * c, 700, 44100.5));
        EXPECT_EQ(op.streamHistories().at(0).capacity(), 44100u);
        EXPECT_EQ(op.streamHistories().at(0).fill(), 700u);
    }
    // Below one sample per second the ring has no room at all.
    EXPECT_TRUE(cook(stream.slice(0, 0, 0.5)).empty());
    EXPECT_EQ(op.streamHistories().at(0).capacity(), 0u);
}

TEST_F(GlowscopeCook, NullHostDataCountsAsMissing) {
    const LaserStream stream{1600, 50};

    inputs.nullParameterText = true;  // reads as "": nothing selected, no error
    cook(stream.slice(0, 800, 48000.0));
    EXPECT_EQ(info(0), 0.0f);
    EXPECT_EQ(error(), "");
    inputs.nullParameterText = false;

    inputs.wire(stream.slice(0, 800, 48000.0));
    std::vector<const float*> data(inputs.input->channelData,
                                   inputs.input->channelData + inputs.input->numChannels);
    data[3] = nullptr;
    inputs.input->channelData = data.data();
    EXPECT_TRUE(cookAgain().empty());
    inputs.input->channelData = nullptr;
    EXPECT_TRUE(cookAgain().empty());
    EXPECT_TRUE(op.streamHistories().empty());

    inputs.wire(stream.slice(0, 800, 48000.0));
    inputs.input->numSamples = -5;
    EXPECT_TRUE(cookAgain().empty());
    EXPECT_TRUE(op.streamHistories().empty());
    EXPECT_EQ(info(0), 1.0f);
}

// A stream whose sending throws is skipped with one line on the error stream; the next
// stream of the same cook still goes out, and nothing reaches the host.
TEST_F(GlowscopeCook, FailuresStayInsideTheOperator) {
    const LaserStream stream{1600, 50};
    auto twoStreams = [&](uint64_t begin) {
        host::ChopChannels chop;
        chop.sampleRate = 48000.0;
        stream.addTo(chop, begin, 800);
        stream.addTo(chop, begin, 800, "1");
        return chop;
    };
    cook(twoStreams(0));
    cook(twoStreams(800));
    sink->throwsLeft = 1;
    testing::internal::CaptureStderr();
    const auto frames = cook(twoStreams(1600));
    const std::string stderrText = testing::internal::GetCapturedStderr();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].stream, 1);
    EXPECT_NE(stderrText.find("stream 0"), std::string::npos) << stderrText;
    EXPECT_EQ(std::count(stderrText.begin(), stderrText.end(), '\n'), 1) << stderrText;

    inputs.throwFromParameters = true;
    testing::internal::CaptureStderr();
    EXPECT_NO_THROW(op.execute(nullptr, &inputs, nullptr));
    EXPECT_FALSE(testing::internal::GetCapturedStderr().empty());
}

TEST_F(GlowscopeCook, ColourDelayReachesTheSender) {
    inputs.parameters.setNumber("Colordelay", static_cast<double>(0.11f));
    const LaserStream stream{1600, 50};
    std::vector<SentFrame> frames;
    for (uint64_t c = 0; c < 3; ++c) {
        frames = cook(stream.slice(800 * c, 800, 48000.0));
    }
    ASSERT_EQ(frames.size(), 1u);
    // trunc(48000 * 0.11 ms) = 5: the colours come 5 samples after their positions.
    ASSERT_EQ(frames[0].points.size(), 1605u + 40u);
    for (uint64_t j = 0; j < 1600; ++j) {
        const Point& p = frames[0].points[20 + j];
        ASSERT_EQ(p.x, stream.point(j).x) << j;
        ASSERT_EQ(p.r, j < 5 ? 0 : stream.point(j - 5).r) << j;
    }
}

}  // namespace
}  // namespace qv::glowscope
