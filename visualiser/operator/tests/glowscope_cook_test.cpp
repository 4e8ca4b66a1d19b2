#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <set>

#include "host/v2020/host_string.h"
#include "testing/visualiser/cook_inputs.h"
#include "testing/visualiser/laser_stream.h"
#include "testing/visualiser/recording_sink.h"
#include "visualiser/operator/glowscope.h"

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
constexpr const char* kUnsentStreamWarning =
    "Too many streams. Only streams 1 to 256 are sent; the others are skipped.";
constexpr const char* kHistoryMemoryWarning =
    "Not enough memory for every stream's history (at most 1 GiB together). Some streams are "
    "skipped: select fewer streams or lower their rate.";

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
        for (const qv::test::SentDatagram& d : sink->sent) {
            if (d.port != 8300) {
                continue;
            }
            EXPECT_EQ(d.address, "127.0.0.1");
            const auto decoded =
                datagram_decoder::decode(datagram_decoder::Program::glimpse, d.bytes);
            if (!decoded) {
                ADD_FAILURE() << decoded.error().text;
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
    std::string warning() {
        host::v2020::HostString text;
        op.getWarningString(&text, nullptr);
        return text.text();
    }

    // count streams side by side, named x0, y0, ... x1, ..., all of them samples [begin,
    // begin + samples) of one made-up stream.
    static host::ChopChannels streams(const LaserStream& stream, int count, uint64_t begin,
                                      uint64_t samples, double rate) {
        host::ChopChannels chop;
        chop.sampleRate = rate;
        for (int s = 0; s < count; ++s) {
            stream.addTo(chop, begin, samples, std::to_string(s));
        }
        return chop;
    }

    std::shared_ptr<qv::test::RecordingSink> sink = std::make_shared<qv::test::RecordingSink>();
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

// A rate with a fraction keeps its history like a whole one: its capacity is the whole rate.
class GlowscopeMarkerCuts : public GlowscopeCook, public testing::WithParamInterface<double> {};

TEST_P(GlowscopeMarkerCuts, AreTheLatestCompleteFrame) {
    const LaserStream stream{1600, 50};
    std::optional<uint8_t> lastCounter;
    for (uint64_t c = 0; c < 8; ++c) {
        SCOPED_TRACE(testing::Message() << "cook " << c);
        const auto frames = cook(stream.slice(800 * c, 800, GetParam()));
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
    EXPECT_EQ(warning(), "");
}

INSTANTIATE_TEST_SUITE_P(Rates, GlowscopeMarkerCuts, testing::Values(48000.0, 48000.5));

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

TEST_F(GlowscopeCook, FractionalRatesKeepTheirHistoryAndTinyOnesHaveNoRoom) {
    inputs.parameters.setNumber("Ignoremarkers", 1);
    const LaserStream stream{800, 50};
    for (uint64_t c = 0; c < 3; ++c) {
        cook(stream.slice(700 * c, 700, 44100.5));
        EXPECT_EQ(op.streamHistories().at(0).capacity(), 44100u);
        EXPECT_EQ(op.streamHistories().at(0).fill(), 700u * (c + 1));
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
// Running out of memory is also shown on the node, as a warning.
TEST_F(GlowscopeCook, FailuresStayInsideTheOperator) {
    const LaserStream stream{1600, 50};
    auto twoStreams = [&](uint64_t begin) { return streams(stream, 2, begin, 800, 48000.0); };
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
    EXPECT_EQ(warning(), "");

    sink->throwsLeft = 1;
    sink->outOfMemory = true;
    testing::internal::CaptureStderr();
    EXPECT_EQ(cook(twoStreams(2400)).size(), 1u);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(warning(), kHistoryMemoryWarning);

    inputs.throwFromParameters = true;
    testing::internal::CaptureStderr();
    EXPECT_NO_THROW(op.execute(nullptr, &inputs, nullptr));
    EXPECT_FALSE(testing::internal::GetCapturedStderr().empty());
}

TEST_F(GlowscopeCook, ColorDelayReachesTheSender) {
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

// Each toggle alone reaches its own target and no other: the layout, address and port of
// every datagram sent. Stream 2 keeps the computed groups apart from the fixed ones.
TEST_F(GlowscopeCook, EachToggleAloneEnablesItsOwnTarget) {
    using datagram_decoder::Program;
    const struct {
        const char* toggle;
        Program program;
        const char* address;  // null: "239.255.<stream>.<packet number>"
        uint16_t port;
    } cases[] = {
        {"Sendqvglimpse", Program::glimpse, "127.0.0.1", 8300},
        {"Sendcapture", Program::capture, "239.255.0.1", 5568},
        {"Senddepence", Program::depence, nullptr, 5568},
        {"Sendlightconverse", Program::lightConverse, nullptr, 5568},
        {"Sendwysiwyg", Program::wysiwyg, "239.255.1.1", 5568},
    };
    inputs.parameters.setNumber("Ignoremarkers", 1);
    inputs.parameters.setText("Streamindices", "3");
    const LaserStream stream{800, 50};
    uint64_t begin = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.toggle);
        for (const auto& other : cases) {
            inputs.parameters.setNumber(other.toggle, &other == &c ? 1 : 0);
        }
        cook(streams(stream, 3, begin, 800, 48000.0));
        begin += 800;
        // About 900 points: several datagrams in every layout.
        ASSERT_GE(sink->sent.size(), 2u);
        for (const qv::test::SentDatagram& d : sink->sent) {
            EXPECT_EQ(datagram_decoder::identify(d.bytes), c.program);
            const auto decoded = datagram_decoder::decode(c.program, d.bytes);
            ASSERT_TRUE(decoded) << decoded.error().text;
            EXPECT_EQ(decoded->stream, 2);
            EXPECT_EQ(d.address, c.address != nullptr
                                     ? c.address
                                     : "239.255.2." + std::to_string(decoded->packetNumber));
            EXPECT_EQ(d.port, c.port);
        }
    }
}

// One step of the frame counter per cook: every frame of a cook carries the same counter,
// and a cook that selects no stream still steps it.
TEST_F(GlowscopeCook, FrameCounterStepsOncePerCook) {
    inputs.parameters.setNumber("Ignoremarkers", 1);
    const LaserStream stream{800, 50};
    const auto first = cook(streams(stream, 2, 0, 800, 48000.0));
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].counter, first[1].counter);

    inputs.parameters.setText("Streamindices", "");
    EXPECT_TRUE(cook(streams(stream, 2, 800, 800, 48000.0)).empty());

    inputs.parameters.setText("Streamindices", "*");
    const auto third = cook(streams(stream, 2, 1600, 800, 48000.0));
    ASSERT_EQ(third.size(), 2u);
    EXPECT_EQ(third[0].counter, static_cast<uint8_t>(first[0].counter + 2));
    EXPECT_EQ(third[1].counter, third[0].counter);
}

// The fixed-size cut is due once a tenth of a second (4800 samples at 48 kHz) has passed
// since the last marker: at 4799 the cook still waits for the next marker, at 4800 it cuts.
TEST_F(GlowscopeCook, FixedCutIsDueATenthOfASecondAfterTheLastMarker) {
    inputs.parameters.setNumber("Nomarkerframesize", -1);
    const LaserStream stream{48000, 50};  // one marker, at sample 0
    for (uint64_t c = 0; c < 6; ++c) {
        EXPECT_TRUE(cook(stream.slice(800 * c, 800, 48000.0)).empty()) << "cook " << c;
    }
    EXPECT_EQ(op.streamHistories().at(0).samplesSinceMarker(), 4799u);
    const auto frames = cook(stream.slice(4800, 1, 48000.0));
    EXPECT_EQ(op.streamHistories().at(0).samplesSinceMarker(), 4800u);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(info(1), 0.0f);
}

// Streams from the 257th on are never sent, so they get no history; the node says so.
TEST_F(GlowscopeCook, StreamsPastTheSentOnesGetNoHistory) {
    inputs.parameters.setNumber("Ignoremarkers", 1);
    const LaserStream stream{80, 5};
    const auto frames = cook(streams(stream, 258, 0, 80, 4800.0));
    EXPECT_EQ(info(0), 258.0f);
    ASSERT_EQ(op.streamHistories().size(), 256u);
    EXPECT_EQ(op.streamHistories().rbegin()->first, 255);
    ASSERT_EQ(frames.size(), 256u);
    EXPECT_EQ(frames.back().stream, 255);
    EXPECT_EQ(warning(), kUnsentStreamWarning);
    EXPECT_EQ(error(), "");

    cook(streams(stream, 256, 80, 80, 4800.0));
    EXPECT_EQ(warning(), "");
}

// One second of every stream, at most 1 GiB together. At 1 MHz a history takes 20,000,000
// bytes, so 53 fit (1,060,000,000 of 1,073,741,824); the streams after them are skipped, on
// every cook, with the warning. At 48 kHz all 60 fit again.
TEST_F(GlowscopeCook, HistoriesStayWithinTheirBudget) {
    inputs.parameters.setNumber("Ignoremarkers", 1);
    const LaserStream stream{1600, 50};
    for (uint64_t c = 0; c < 2; ++c) {
        cook(streams(stream, 60, c, 1, 1'000'000.0));
        EXPECT_EQ(info(0), 60.0f);
        ASSERT_EQ(op.streamHistories().size(), 53u);
        EXPECT_EQ(op.streamHistories().rbegin()->first, 52);
        for (const auto& [number, history] : op.streamHistories()) {
            EXPECT_EQ(history.capacity(), 1'000'000u);
            EXPECT_EQ(history.fill(), c + 1);
        }
        EXPECT_EQ(warning(), kHistoryMemoryWarning);
    }

    cook(streams(stream, 60, 0, 800, 48'000.0));
    ASSERT_EQ(op.streamHistories().size(), 60u);
    for (const auto& [number, history] : op.streamHistories()) {
        EXPECT_EQ(history.capacity(), 48'000u);
    }
    EXPECT_EQ(warning(), "");
}

}  // namespace
}  // namespace qv::glowscope
