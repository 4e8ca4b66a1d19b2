/*
 * Checks the combined sender from a sample frame to the bytes that reach the sink. Each test
 * builds a frame with frameOf(), sends it through a Fixture whose sink records the datagrams, and
 * reads them back with the separate decoder. Targets are switched on by id: 0, 1, 2, 3 and 5 are
 * in use, and 4 is not. Exact point values are mostly checked through target 3, Capture, since it
 * carries colours unchanged.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "testing/visualiser/recording_sink.h"
#include "testing/visualiser/stderr_capture.h"
#include "visualiser/decoder/datagram_decoder.h"
#include "visualiser/senders/combined_visualization_sender.h"

using qv::ChannelFormat;
using qv::CombinedVisualizationSender;
using qv::SampleFrame;
using qv::test::recordingEnvironment;
using qv::test::RecordingSink;
using qv::test::SentDatagram;
namespace dd = datagram_decoder;

namespace {

// Every datagram sent, decoded; fails the test on any that does not decode.
std::vector<dd::Datagram> decodedOf(const RecordingSink& sink) {
    std::vector<dd::Datagram> out;
    for (const SentDatagram& s : sink.sent) {
        const auto program = dd::identify(s.bytes);
        EXPECT_TRUE(program.has_value());
        // The failure is already recorded above; skipping keeps the empty optional from being read
        // and lets the remaining datagrams be checked.
        if (!program)
            continue;
        auto d = dd::decode(*program, s.bytes);
        EXPECT_TRUE(d.ok()) << d.error().text;
        if (d)
            out.push_back(std::move(d).value());
    }
    return out;
}

// sink is declared before sender because the sender's environment is built from it. The test keeps
// its own share of the sink and can read it after sending.
struct Fixture {
    std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
    CombinedVisualizationSender sender{"TouchDesigner", recordingEnvironment(sink)};

    std::vector<dd::Datagram> decoded() const { return decodedOf(*sink); }
};

// One sample per row; columns in the format's order.
SampleFrame frameOf(const char* format, const std::vector<std::vector<float>>& rows,
                    std::uint64_t rate = 48000) {
    SampleFrame f(ChannelFormat::parse(format), rate);
    f.resize(rows.size());
    // The rows are turned into one array per channel, so a row must not hold more values than the
    // format has channels.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        for (std::size_t c = 0; c < rows[i].size(); ++c)
            f.channels()[c][i] = rows[i][c];
    }
    return f;
}

// Capture keeps colours exactly and positions to 12 bits; the frame's points, in order.
std::vector<dd::Point> capturedPoints(const SampleFrame& frame, double delay = 0,
                                      std::uint64_t stream = 0) {
    Fixture fx;
    // With a single target enabled, joining the datagrams in sending order gives the frame's
    // points back in order.
    fx.sender.setEnabled(3, true);
    fx.sender.visualize(frame, stream, delay);
    std::vector<dd::Point> points;
    for (const auto& d : fx.decoded())
        points.insert(points.end(), d.points.begin(), d.points.end());
    return points;
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();

}  // namespace

TEST(CombinedSender, SendsNothingUntilATargetIsEnabled) {
    Fixture fx;
    const SampleFrame frame = frameOf("XY RGB", {{0, 0, 1, 1, 1}});
    fx.sender.nextFrame();
    fx.sender.visualize(frame, 0, 0.0);
    EXPECT_TRUE(fx.sink->sent.empty());

    // Id 4 lies between valid ids but names no target, so enabling it must have no effect, and
    // asking about -1 must be harmless.
    fx.sender.setEnabled(4, true);
    EXPECT_FALSE(fx.sender.isEnabled(4));
    EXPECT_FALSE(fx.sender.isEnabled(-1));
    fx.sender.visualize(frame, 0, 0.0);
    EXPECT_TRUE(fx.sink->sent.empty());

    // Switching a target on and off again must leave no trace in the next frame.
    fx.sender.setEnabled(5, true);
    EXPECT_TRUE(fx.sender.isEnabled(5));
    fx.sender.setEnabled(5, false);
    fx.sender.visualize(frame, 0, 0.0);
    EXPECT_TRUE(fx.sink->sent.empty());
}

TEST(CombinedSender, FansOutInIdOrderWithTheFrameUnpadded) {
    Fixture fx;
    // Enabling in descending order shows that the sending order comes from the ids and not from
    // the order of these calls.
    for (int id : {5, 3, 2, 1, 0})
        fx.sender.setEnabled(id, true);
    std::vector<std::vector<float>> rows(300, std::vector<float>{0.5f, -0.5f, 1, 0, 0});
    fx.sender.visualize(frameOf("XY RGB", rows), 2, 0.0);
    std::vector<dd::Program> order;
    std::vector<std::size_t> pointsPerTarget;
    for (const auto& d : fx.decoded()) {
        // A new entry starts whenever the program changes, so datagrams of two targets mixed
        // together would make a program appear twice and fail the comparison.
        if (order.empty() || order.back() != d.program) {
            order.push_back(d.program);
            pointsPerTarget.push_back(0);
        }
        pointsPerTarget.back() += d.points.size();
    }
    EXPECT_EQ(order, (std::vector<dd::Program>{dd::Program::glimpse, dd::Program::lightConverse,
                                               dd::Program::depence, dd::Program::capture,
                                               dd::Program::wysiwyg}));
    // Only the previewer adds its 40 dwell points; the others get the caller's 300.
    EXPECT_EQ(pointsPerTarget, (std::vector<std::size_t>{340, 300, 300, 300, 300}));
}

TEST(CombinedSender, NextFrameAdvancesOnlyEnabledTargets) {
    Fixture fx;
    fx.sender.setEnabled(3, true);
    // Capture sees all three calls and reaches 3, while target 5 is enabled after two of them and
    // reaches 1. The second visualize() repeats both numbers, because sending does not advance the
    // counter.
    fx.sender.nextFrame();
    fx.sender.nextFrame();
    fx.sender.setEnabled(5, true);
    fx.sender.nextFrame();
    const SampleFrame frame = frameOf("XY RGB", {{0, 0, 1, 1, 1}});
    fx.sender.visualize(frame, 0, 0.0);
    fx.sender.visualize(frame, 1, 0.0);  // a second stream of the same cook
    const auto d = fx.decoded();
    ASSERT_EQ(d.size(), 4u);
    EXPECT_EQ(d[0].program, dd::Program::capture);
    EXPECT_EQ(d[0].frameCounter, 3);
    EXPECT_EQ(d[1].frameCounter, 1);
    EXPECT_EQ(d[2].frameCounter, 3);
    EXPECT_EQ(d[3].frameCounter, 1);
}

TEST(CombinedSender, ScalesPositionsByTruncation) {
    // Capture drops the low nibble: 16383 reads back as 16368, where rounding would give 16384.
    const auto p = capturedPoints(frameOf(
        "XY RGB", {{0.5f, 0.25f, 0, 0, 0}, {1.5f, -1.0f, 0, 0, 0}, {kNaN, -7.0f, 0, 0, 0}}));
    // Positions are limited to -1..1, multiplied by 32767 and cut: 0.5 gives 16383.5, then 16383,
    // and without the low nibble 16368. At -1 the value is -32767, and clearing its low nibble
    // moves it down to -32768. NaN becomes 0.
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(p[0].x, 16368);   // 16383
    EXPECT_EQ(p[0].y, 8176);    // 8191
    EXPECT_EQ(p[1].x, 32752);   // 32767
    EXPECT_EQ(p[1].y, -32768);  // -32767
    EXPECT_EQ(p[2].x, 0);
    EXPECT_EQ(p[2].y, -32768);
}

// Eight samples, so that a path taking points four at a time meets every kind of value: in
// range, beyond it, infinite, NaN and negative zero, in positions and in colours.
TEST(CombinedSender, PacksEveryKindOfValueAlikeInLongFrames) {
    const float kInf = std::numeric_limits<float>::infinity();
    struct Row {
        std::vector<float> sample;  // x, y, r, g, b
        dd::Point point;            // as Capture carries it: x and y to 12 bits
    };
    // Two steps round differently for negative values: -0.1 gives -3276.7, which is cut towards
    // zero to -3276, and clearing the low nibble then goes down to -3280. Colours are cut after
    // multiplying by 255, so 0.999 gives 254 and 0.004 gives 1.
    const Row rows[] = {
        {{0.5f, 0.25f, 0.5f, -0.2f, 0.25f}, {16368, 8176, 127, 0, 63}},
        {{1.5f, -1.0f, 1.5f, 0.5f, 0}, {32752, -32768, 255, 127, 0}},
        {{kNaN, -7.0f, kNaN, 1, 1}, {0, -32768, 0, 255, 255}},
        {{-0.0f, kInf, kInf, -kInf, -0.0f}, {0, 32752, 255, 0, 0}},
        {{-kInf, kNaN, 0.999f, 0.004f, 1.0f}, {-32768, 0, 254, 1, 255}},
        {{0.25f, -0.5f, 0, 0, 0}, {8176, -16384, 0, 0, 0}},
        {{0.1f, 0.9f, 0.2f, 0.3f, 0.4f}, {3264, 29488, 51, 76, 102}},
        {{-0.1f, -0.9f, 2.0f, -1.0f, 0.5f}, {-3280, -29504, 255, 0, 127}},
    };
    std::vector<std::vector<float>> samples;
    for (const Row& row : rows)
        samples.push_back(row.sample);
    const auto p = capturedPoints(frameOf("XY RGB", samples));
    ASSERT_EQ(p.size(), std::size(rows));
    for (std::size_t i = 0; i < p.size(); ++i)
        EXPECT_EQ(p[i], rows[i].point) << "sample " << i;
}

TEST(CombinedSender, MixesYellowAndCyanAndClampsColors) {
    struct Case {
        const char* format;
        std::vector<float> row;
        dd::Point colour;  // x, y ignored
    };
    // Yellow is added to red and green, cyan to green and blue. If the mixed sum exceeds 1, all
    // three are divided by it: 0.2, 0.2, 0.2 with cyan 0.3 becomes 0.2, 0.5, 0.5 with sum 1.2,
    // giving 42, 106, 106. With 0.1 everywhere the sum is 0.7 and nothing is divided. Plain RGB is
    // only clamped, as 1.5, 0.5, 0 shows. A NaN in yellow or cyan darkens just the channels it is
    // added to.
    const Case cases[] = {
        {"XY RGB", {0, 0, 0.5f, -0.2f, 0.25f}, {0, 0, 127, 0, 63}},
        {"XY RGB", {0, 0, 1.5f, 0.5f, 0}, {0, 0, 255, 127, 0}},
        {"XY RGB", {0, 0, kNaN, 1, 1}, {0, 0, 0, 255, 255}},
        {"XY RGB Y", {0, 0, 0.6f, 0.3f, 0.1f, 0.4f}, {0, 0, 141, 99, 14}},
        {"XY RGB C", {0, 0, 0.2f, 0.2f, 0.2f, 0.3f}, {0, 0, 42, 106, 106}},
        {"XY RGB Y C", {0, 0, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f}, {0, 0, 51, 76, 51}},
        {"XY RGB Y", {0, 0, 0.6f, 0.3f, 0.1f, kNaN}, {0, 0, 0, 0, 25}},
        {"XY RGB C", {0, 0, 0.6f, 0.3f, 0.1f, kNaN}, {0, 0, 153, 0, 0}},
        {"XY RGB Y", {0, 0, 0.2f, 0.2f, 0.2f, -1.0f}, {0, 0, 0, 0, 51}},
    };
    for (const Case& c : cases) {
        const auto p = capturedPoints(frameOf(c.format, {c.row}));
        ASSERT_EQ(p.size(), 1u) << c.format;
        EXPECT_EQ(p[0].r, c.colour.r) << c.format << " " << c.row[2];
        EXPECT_EQ(p[0].g, c.colour.g) << c.format << " " << c.row[2];
        EXPECT_EQ(p[0].b, c.colour.b) << c.format << " " << c.row[2];
    }
}

TEST(CombinedSender, AppliesTheColorDelayBeforePacking) {
    // 48000 * 0.05 ms = 2.4 samples: colours two samples late, positions dwell at 0 after.
    const SampleFrame frame =
        frameOf("XY RGB", {{0.5f, 0.5f, 1, 0, 0}, {0.25f, 0.25f, 0, 1, 0}, {0, 0, 0, 0, 1}});
    const auto p = capturedPoints(frame, 0.05);
    // Three samples and two of delay make five points. Red, the first colour, arrives at index 2
    // with the third position, and blue arrives at index 4, when the positions have already ended.
    ASSERT_EQ(p.size(), 5u);
    EXPECT_EQ(p[0], (dd::Point{16368, 16368, 0, 0, 0}));
    EXPECT_EQ(p[2], (dd::Point{0, 0, 255, 0, 0}));
    EXPECT_EQ(p[4], (dd::Point{0, 0, 0, 0, 255}));
    // A negative delay makes the positions late instead: two points at the origin already carry
    // the first colours, and the first position meets the third colour, blue.
    const auto q = capturedPoints(frame, -0.05);
    ASSERT_EQ(q.size(), 5u);
    EXPECT_EQ(q[0], (dd::Point{0, 0, 255, 0, 0}));
    EXPECT_EQ(q[2], (dd::Point{16368, 16368, 0, 0, 255}));

    // Yellow is a colour: it comes late with red, green and blue (the mix of 0.6, 0.3, 0.1 and
    // 0.4 sums to 1.8 and gives 141, 99, 14), and the samples before it stay black.
    const SampleFrame yellow =
        frameOf("XY RGB Y", {{0.5f, 0.5f, 0.6f, 0.3f, 0.1f, 0.4f}, {0.25f, 0.25f, 0, 0, 0, 0}});
    const auto y = capturedPoints(yellow, 0.05);
    ASSERT_EQ(y.size(), 4u);
    EXPECT_EQ(y[0], (dd::Point{16368, 16368, 0, 0, 0}));
    EXPECT_EQ(y[2], (dd::Point{0, 0, 141, 99, 14}));
}

TEST(CombinedSender, RejectsFormatsWithoutXYAndRGB) {
    struct Case {
        const char* format;
        const char* report;
    };
    // "XY CIE" and "XY Y C Y" are valid formats, so just the sender's own line appears. "XY RG" is
    // invalid, and putting its text into that line makes toString() report first, hence two lines.
    const Case cases[] = {
        {"XY CIE", "Unable to visualize frame of format XY CIE\n"},
        {"XY RG",
         "Invalid channel format turned to string: Format must contain at least 5 channels (XY "
         "COLOR), got only 4.\nUnable to visualize frame of format XY RG\n"},
        {"XY Y C Y", "Unable to visualize frame of format XY Y C Y\n"},
    };
    for (const Case& c : cases) {
        Fixture fx;
        // All targets are on, yet the expected text holds the refusal once: it belongs to the
        // frame and not to each target.
        for (int id : {0, 1, 2, 3, 5})
            fx.sender.setEnabled(id, true);
        // One value for each parsed channel keeps the row in step with formats of different
        // lengths.
        std::vector<float> row(ChannelFormat::parse(c.format).size(), 0.5f);
        StderrCapture err;
        fx.sender.visualize(frameOf(c.format, {row}), 0, 0.0);
        EXPECT_EQ(err.text(), c.report);
        EXPECT_TRUE(fx.sink->sent.empty()) << c.format;
    }
}

TEST(CombinedSender, PassesStreamsBelow256AndTheRateInThousands) {
    for (std::uint64_t rate : {48000u, 96000u, 192000u, 44100u}) {
        Fixture fx;
        for (int id : {0, 1, 2, 3, 5})
            fx.sender.setEnabled(id, true);
        const SampleFrame frame = frameOf("XY RGB", {{0, 0, 1, 1, 1}}, rate);
        // 255 is the largest stream number that fits its byte. The next two, 256 and 2^40, both
        // have a low byte of 0, so a plain cast would send them as stream 0; the five datagrams
        // counted below must all come from this first call.
        fx.sender.visualize(frame, 255, 0.11);
        fx.sender.visualize(frame, 256, 0.0);
        fx.sender.visualize(frame, 1ull << 40, 0.0);
        const auto d = fx.decoded();
        ASSERT_EQ(d.size(), 5u);
        for (const auto& datagram : d) {
            EXPECT_EQ(datagram.stream, 255);
            if (datagram.program != dd::Program::lightConverse) {
                // Whole thousands are sent: 44100 gives 44. LightConverse is left out because its
                // datagrams carry no rate.
                EXPECT_EQ(datagram.rate, rate / 1000);
            }
        }
    }
}

TEST(CombinedSender, EmptyFramesSendNothingUnlessTheDelayAddsSamples) {
    Fixture fx;
    for (int id : {0, 1, 2, 3, 5})
        fx.sender.setEnabled(id, true);
    const SampleFrame empty(qv::xyRgbFormat(), 48000);
    fx.sender.visualize(empty, 0, 0.0);
    fx.sender.visualize(empty, 0, std::nan(""));
    EXPECT_TRUE(fx.sink->sent.empty());
    // 48 samples per millisecond times 0.05 is 2.4, so two points are added. The first target then
    // dwells 40 more around them, giving 42, and the second sends the two alone.
    fx.sender.visualize(empty, 0, 0.05);  // two dark samples at the origin
    const auto d = fx.decoded();
    ASSERT_EQ(d.size(), 5u);
    EXPECT_EQ(d[0].points.size(), 42u);
    EXPECT_EQ(d[1].points.size(), 2u);
}

TEST(CombinedSender, HugeOrNonFiniteDelaysStayBoundedAndSendWhatAnyLongDelaySends) {
    const SampleFrame frame = frameOf("XY RGB", {{0.5f, 0.5f, 1, 0, 0}, {0.25f, 0.25f, 0, 1, 0}});
    // Each call uses a new Fixture, so that counters and keys start alike and whole datagrams can
    // be compared byte for byte between delays.
    const auto sent = [&](double delay) {
        Fixture fx;
        for (int id : {0, 1, 2, 3, 5})
            fx.sender.setEnabled(id, true);
        fx.sender.visualize(frame, 9, delay);
        return fx.sink;
    };
    const auto bytes = [](const std::shared_ptr<RecordingSink>& sink) {
        std::vector<std::vector<std::uint8_t>> out;
        for (const auto& s : sink->sent)
            out.push_back(s.bytes);
        return out;
    };
    // Any delay of at least the most points a target sends fills all 254 datagrams of every
    // target: the two positions, then the origin, all dark (colours come later than that).
    const auto huge = sent(1e300);
    const auto decoded = decodedOf(*huge);
    ASSERT_EQ(decoded.size(), 5u * 254);
    for (const auto& d : decoded) {
        const dd::Layout& l = dd::layoutOf(d.program);
        ASSERT_EQ(d.points.size(), l.per);
        // The first program puts 20 dark copies of the first position before the frame, so its two
        // real samples stand at indexes 20 and 21 and not at 0 and 1.
        const std::size_t lead = d.program == dd::Program::glimpse ? 20 : 0;
        for (std::size_t i = 0; i < d.points.size(); ++i) {
            // The index within the whole frame, counted over all datagrams: packet numbers start
            // at 1, so the second packet's first point is sample l.per.
            const std::size_t sample = (d.packetNumber - 1) * l.per + i;
            const std::int16_t at = sample < lead        ? 16368
                                    : sample == lead     ? 16368
                                    : sample == lead + 1 ? 8176
                                                         : 0;
            ASSERT_EQ(d.points[i], (dd::Point{at, at, 0, 0, 0})) << l.name << " " << sample;
        }
    }
    // At 48 samples per millisecond this delay lies 1000 samples above kMaxColorDelaySamples and
    // must give the same bytes as 1e300. Infinity is not treated as a long delay: like NaN it
    // counts as none.
    EXPECT_EQ(bytes(sent((qv::kMaxColorDelaySamples + 1000) / 48.0)), bytes(huge));
    EXPECT_EQ(bytes(sent(-1e15)), bytes(sent(-1e9)));
    EXPECT_EQ(bytes(sent(std::numeric_limits<double>::infinity())), bytes(sent(0.0)));
    EXPECT_EQ(bytes(sent(std::nan(""))), bytes(sent(0.0)));
}

TEST(CombinedSender, ArbitraryValuesFormatsAndDelaysAlwaysGiveValidDatagrams) {
    // The fixed seed repeats the same generator sequence on each run, so a failing round can be
    // found again.
    std::mt19937 random(2024);
    const float pool[] = {kNaN,
                          std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity(),
                          1e30f,
                          -1e30f,
                          1e-42f,
                          0.0f,
                          -0.0f,
                          0.5f,
                          -0.5f,
                          1.0f,
                          2.0f};
    // Huge delays have their own test; here they would only make every round slow.
    const double delays[] = {0.0, 0.11, -0.11, std::nan(""), HUGE_VAL, 0.5, -0.5};
    const char* formats[] = {"XY RGB", "XY RGB Y", "XY RGB C", "XY RGB Y C", "XY RGB Z Y",
                             "XY CIE", "XY",       "",         "XY RGB RGB"};
    Fixture fx;
    for (int id : {0, 1, 2, 3, 5})
        fx.sender.setEnabled(id, true);
    StderrCapture quiet;
    for (int round = 0; round < 150; ++round) {
        // The list mixes formats that can be sent with ones that are refused, among them the empty
        // one. Rates may be 0, frames may have no samples, and stream numbers up to 299 go past
        // the limit of 255.
        const ChannelFormat format = ChannelFormat::parse(formats[random() % std::size(formats)]);
        SampleFrame frame(format, random() % 200000);
        frame.resize(random() % 40);
        for (auto& channel : frame.channels()) {
            for (float& v : channel) {
                v = random() % 2 ? pool[random() % std::size(pool)]
                                 : std::uniform_real_distribution<float>(-2, 2)(random);
            }
        }
        // Clearing first means each round decodes its own datagrams and the record does not grow
        // over 150 rounds.
        fx.sink->sent.clear();
        fx.sender.nextFrame();
        fx.sender.visualize(frame, random() % 300, delays[random() % std::size(delays)]);
        fx.decoded();  // fails on any datagram that does not decode
    }
}
