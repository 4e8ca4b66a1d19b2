// The whole chain as a user patches it: an ILDA file read by Pointread, streamed by
// QV.rayforge, cut into frames by Glowscope and sent as datagrams that receivers on the
// loopback decode. What arrives is checked against the laser stream of the same run.
// Runs only inside a private network namespace with lo alone up (scripts/isolated).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "formats/ilda_writer.h"
#include "host/graph.h"
#include "host/node.h"
#include "host/plugin_library.h"
#include "platform/udp_receiver.h"
#include "testing/platform/require_only_loopback.h"
#include "testing/platform/wait_until.h"
#include "testing/readers/temp_file.h"
#include "testing/visualiser/datagram_collector.h"
#include "visualiser/decoder/datagram_decoder.h"

namespace qv::glowscope {
namespace {

using datagram_decoder::Datagram;
using datagram_decoder::Point;
using datagram_decoder::Program;
using test::Arrival;
using test::DatagramCollector;

constexpr uint64_t kRate = 48000;
constexpr double kFps = 60.0;  // 800 samples per cook
constexpr int kCooks = 40;
constexpr std::size_t kGroupsJoined = 8;  // 239.255.0.1 .. 239.255.0.8

const host::PluginLibrary& library(const char* path) {
    static std::map<std::string, std::unique_ptr<host::PluginLibrary>> loaded;
    auto& slot = loaded[path];
    if (!slot)
        slot = std::make_unique<host::PluginLibrary>(host::PluginLibrary::load(path));
    return *slot;
}

// Three small true-colour frames of different shapes, each a few hundred samples long, so
// that frames taken from the wrong place in the stream show. Each starts and ends at the
// origin, where the laser starts too: no frame needs a blanked move to its first point, so
// every frame begins with its marker.
std::vector<uint8_t> threeFrameIlda() {
    using ilda_writer::appendPath;
    using ilda_writer::Record;
    std::vector<Record> square, triangleAndLine, zigzag;
    appendPath(square, {{0.0, 0.0}, {0.4, 0.0}, {0.4, 0.4}, {0.0, 0.4}, {0.0, 0.0}}, {255, 0, 0});
    appendPath(triangleAndLine, {{0.0, 0.0}, {0.5, -0.3}, {-0.5, -0.3}, {0.0, 0.0}}, {0, 255, 0});
    appendPath(triangleAndLine, {{-0.7, -0.8}, {0.7, -0.8}, {0.0, 0.0}}, {0, 0, 255});
    appendPath(zigzag, {{0.0, 0.0}, {-0.8, 0.2}, {-0.4, -0.2}, {0.4, 0.2}, {0.8, -0.2}, {0.0, 0.0}},
               {255, 128, 64});
    ilda_writer::IldaWriter writer;
    for (auto* frame : {&square, &triangleAndLine, &zigzag}) {
        frame->back().last = true;
        writer.frame(5, *frame);
    }
    writer.end(5);
    return writer.bytes();
}

struct LaserStream {
    std::vector<float> x, y, r, g, b;
    bool isMarker(std::size_t i) const { return r[i] == -1.0f && g[i] == -1.0f && b[i] == -1.0f; }
};

struct ChainRun {
    LaserStream stream;                 // the laser node's slices, joined
    std::vector<std::size_t> cookEnds;  // stream length after each cook
    std::vector<float> streamCounts;    // the visualiser's info channels after each cook
    std::vector<float> markerCounts;
};

// Cooks reader, laser and visualiser once per host frame, stepping the reader's ILDA frame
// on every cook so that consecutive laser frames differ.
ChainRun play(const std::string& ildaFile, const std::map<std::string, double>& laserPars,
              const std::map<std::string, double>& scopePars) {
    host::Graph graph;
    graph.add(std::make_unique<host::Node>("reader", library(QV_POINTREAD_PLUGIN)));
    graph.add(std::make_unique<host::Node>("laser", library(QV_RAYFORGE_PLUGIN)));
    graph.add(std::make_unique<host::Node>("scope", library(QV_GLOWSCOPE_PLUGIN)));
    graph.at("reader").setPar("File", ildaFile);
    graph.linkSop("laser", "Sop", "reader");
    graph.linkInput("scope", "laser");
    for (const auto& [name, value] : laserPars)
        graph.at("laser").setParValue(name, value);
    for (const auto& [name, value] : scopePars)
        graph.at("scope").setParValue(name, value);

    ChainRun run;
    for (int cook = 0; cook < kCooks; ++cook) {
        graph.at("reader").setParValue("Frame", cook % 3);
        graph.cookFrame(kFps);
        const host::ChopChannels& out = graph.at("laser").chopOutput();
        EXPECT_EQ(out.sampleRate, static_cast<double>(kRate));
        for (auto [name, into] : {std::pair{"x", &run.stream.x},
                                  {"y", &run.stream.y},
                                  {"r", &run.stream.r},
                                  {"g", &run.stream.g},
                                  {"b", &run.stream.b}}) {
            const host::ChopChannel* channel = out.find(name);
            if (channel == nullptr) {
                ADD_FAILURE() << "the laser stream has no channel " << name;
                return run;
            }
            into->insert(into->end(), channel->samples.begin(), channel->samples.end());
        }
        run.cookEnds.push_back(run.stream.x.size());
        const auto info = graph.at("scope").infoChannels();
        run.streamCounts.push_back(info.size() == 2 ? info[0].value : -1.0f);
        run.markerCounts.push_back(info.size() == 2 ? info[1].value : -1.0f);
    }
    for (const char* name : {"reader", "laser", "scope"}) {
        EXPECT_EQ(graph.at(name).error(), "") << name;
        EXPECT_TRUE(graph.at(name).hostErrors().empty())
            << name << ": " << ::testing::PrintToString(graph.at(name).hostErrors());
    }
    return run;
}

// Samples [begin, end) of the laser stream.
struct Span {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::size_t size() const { return end - begin; }
    bool operator==(const Span&) const = default;
};

// Which frame the visualiser should send at the end of each cook, worked out from the stream
// alone: a second of history, a marker counted only more than 20 samples after the last
// counted one, and the span from the latest marker more than 20 samples before the final
// one up to it, searched within a tenth of a second before the last counted marker. Until
// two markers are in, nothing. The same span is expected again on every cook until a newer
// marker is counted.
std::vector<std::optional<Span>> expectedSpans(const ChainRun& run) {
    const uint64_t capacity = kRate;
    const uint64_t threshold = kRate / 10;
    uint64_t since = capacity;
    std::size_t next = 0;
    std::vector<std::optional<Span>> spans;
    for (const std::size_t end : run.cookEnds) {
        for (; next < end; ++next) {
            since = run.stream.isMarker(next) && since > 20 ? 0 : std::min(since + 1, capacity);
        }
        // A marker in every tenth of a second keeps the visualiser off its fixed-size cuts,
        // which this fixture does not exercise.
        EXPECT_LT(since, threshold) << "no marker within a tenth of a second before sample " << end;
        const std::size_t held = std::min<std::size_t>(end, capacity);
        const std::size_t from = end - std::min<std::size_t>(since + threshold, held);
        std::optional<std::size_t> last;
        std::optional<Span> span;
        for (std::size_t i = end; i-- > from;) {
            if (!run.stream.isMarker(i))
                continue;
            if (!last) {
                last = i;
            } else if (*last - i > 20) {
                span = Span{i, *last};
                break;
            }
        }
        spans.push_back(span);
    }
    return spans;
}

int16_t packedPosition(float v) {
    if (std::isnan(v))
        return 0;
    const auto full = static_cast<int16_t>(std::clamp(v, -1.0f, 1.0f) * 32767.0f);
    // Every layout keeps only the top 12 bits of a position.
    return static_cast<int16_t>(full & ~0xF);
}

uint8_t onWire(Program program, uint8_t level, int channel) {
    switch (program) {
        case Program::depence:
            return static_cast<uint8_t>((level & 0xFC) | (level >> 6));
        case Program::lightConverse:  // 5-6-5 colour word
            return static_cast<uint8_t>(level & (channel == 1 ? 0xFC : 0xF8));
        default:
            return level;
    }
}

Point packedPoint(Program program, float x, float y, std::array<float, 3> colour) {
    std::array<uint8_t, 3> wire{};
    for (int c = 0; c < 3; ++c) {
        const float v = colour[c] > 0.0f ? std::min(colour[c], 1.0f) : 0.0f;
        wire[c] = onWire(program, static_cast<uint8_t>(v * 255.0f), c);
    }
    return {packedPosition(x), packedPosition(y), wire[0], wire[1], wire[2]};
}

// The points of one span as a target receives them: colours delayed by delay samples
// (positions then end with delay samples at the origin), and for the previewer 20 dark
// points before the first and after the last point.
std::vector<Point> expectedPoints(const LaserStream& s, Span span, std::size_t delay,
                                  Program program) {
    std::vector<Point> points;
    for (std::size_t j = 0; j < span.size() + delay; ++j) {
        const bool moved = j < span.size();
        const bool lit = j >= delay;
        const std::size_t at = span.begin + j;
        points.push_back(
            packedPoint(program, moved ? s.x[at] : 0.0f, moved ? s.y[at] : 0.0f,
                        lit ? std::array{s.r[at - delay], s.g[at - delay], s.b[at - delay]}
                            : std::array{0.0f, 0.0f, 0.0f}));
    }
    if (program == Program::glimpse) {
        const Point first{points.front().x, points.front().y, 0, 0, 0};
        const Point last{points.back().x, points.back().y, 0, 0, 0};
        points.insert(points.begin(), 20, first);
        points.insert(points.end(), 20, last);
    }
    return points;
}

std::string groupOf(Program program, uint8_t packet) {
    switch (program) {
        case Program::glimpse:
            return "127.0.0.1:8300";
        case Program::lightConverse:
        case Program::depence:
            return "239.255.0." + std::to_string(packet);
        case Program::capture:
            return "239.255.0.1";
        case Program::wysiwyg:
            return "239.255.1.1";
    }
    return "";
}

std::string nameOf(Program program) {
    return std::string(datagram_decoder::layoutOf(program).name);
}

std::size_t datagramsFor(std::size_t points, Program program) {
    const std::size_t per = datagram_decoder::layoutOf(program).per;
    return std::clamp<std::size_t>((points + per - 1) / per, 1, 254);
}

// Listens on the previewer port and, when asked, on the multicast groups of stream 0.
class Listeners {
  public:
    explicit Listeners(bool multicast) {
        auto previewer = platform::UdpReceiver::bindLoopback(8300);
        if (!previewer) {
            ADD_FAILURE() << "cannot listen on 127.0.0.1:8300: " << previewer.error().text;
            return;
        }
        collectors_.push_back(
            std::make_unique<DatagramCollector>("127.0.0.1:8300", std::move(*previewer)));
        if (!multicast)
            return;
        std::vector<std::string> groups = {"239.255.1.1"};
        for (std::size_t p = 1; p <= kGroupsJoined; ++p)
            groups.push_back("239.255.0." + std::to_string(p));
        for (const std::string& group : groups) {
            auto receiver = platform::UdpReceiver::joinGroups(5568, {group});
            if (!receiver) {
                ADD_FAILURE() << "cannot join " << group << ": " << receiver.error().text;
                return;
            }
            collectors_.push_back(std::make_unique<DatagramCollector>(group, std::move(*receiver)));
        }
    }

    bool ready(bool multicast) const {
        return collectors_.size() == (multicast ? kGroupsJoined + 2 : 1);
    }

    // Everything that arrived once expected datagrams are in (or a generous time has
    // passed), and then 300 ms of the steady clock longer, or until one more came, for any
    // that should not be there.
    std::vector<Arrival> collect(std::size_t expected) const {
        qv::testing::waitUntil([&] { return count() >= expected; }, std::chrono::seconds(20));
        qv::testing::waitUntil([&] { return count() > expected; }, std::chrono::milliseconds(300));
        std::vector<Arrival> all;
        for (const auto& c : collectors_) {
            for (const std::string& e : c->errors())
                ADD_FAILURE() << e;
            auto arrivals = c->arrivals();
            all.insert(all.end(), arrivals.begin(), arrivals.end());
        }
        return all;
    }

  private:
    std::size_t count() const {
        std::size_t n = 0;
        for (const auto& c : collectors_)
            n += c->count();
        return n;
    }

    std::vector<std::unique_ptr<DatagramCollector>> collectors_;
};

// Checks one target's datagrams cook by cook: the frame counter names the cook, the packets
// of a cook are complete and in range, and their points joined are the expected frame.
void checkTarget(Program program, const std::vector<Arrival>& arrivals, const ChainRun& run,
                 const std::vector<std::optional<Span>>& spans, std::size_t delay) {
    SCOPED_TRACE(nameOf(program));
    std::map<uint8_t, std::map<uint8_t, const Datagram*>> byCook;
    for (const Arrival& a : arrivals) {
        const Datagram& d = a.datagram;
        if (d.program != program)
            continue;
        EXPECT_EQ(a.receiver, groupOf(program, d.packetNumber))
            << "packet " << int(d.packetNumber) << " of frame " << int(d.frameCounter);
        // As much of the operator's source name as the field holds before its terminator.
        EXPECT_EQ(d.sourceName, std::string("TouchDesigner")
                                    .substr(0, datagram_decoder::layoutOf(program).nameWidth - 1));
        EXPECT_EQ(d.stream, 0);
        if (d.rate) {
            EXPECT_EQ(*d.rate, kRate / 1000);
        }
        const bool fresh = byCook[d.frameCounter].emplace(d.packetNumber, &d).second;
        EXPECT_TRUE(fresh) << "packet " << int(d.packetNumber) << " of frame "
                           << int(d.frameCounter) << " arrived twice";
    }
    for (std::size_t cook = 0; cook < spans.size(); ++cook) {
        // The combined sender steps its counter once per cook, before the cook's first frame.
        const auto counter = static_cast<uint8_t>(cook + 1);
        const auto it = byCook.find(counter);
        if (!spans[cook]) {
            EXPECT_TRUE(it == byCook.end())
                << "a frame on cook " << cook + 1 << ", which has no complete frame yet";
            continue;
        }
        const std::vector<Point> expected =
            expectedPoints(run.stream, *spans[cook], delay, program);
        const std::size_t packets = datagramsFor(expected.size(), program);
        ASSERT_TRUE(it != byCook.end()) << "nothing on cook " << cook + 1;
        ASSERT_EQ(it->second.size(), packets) << "cook " << cook + 1;
        std::vector<Point> received;
        uint8_t number = 0;
        for (const auto& [packet, d] : it->second) {
            EXPECT_EQ(packet, ++number) << "cook " << cook + 1;
            EXPECT_EQ(d->packetCount, packets) << "cook " << cook + 1;
            received.insert(received.end(), d->points.begin(), d->points.end());
        }
        ASSERT_EQ(received.size(), expected.size()) << "cook " << cook + 1;
        const auto mismatch = std::mismatch(received.begin(), received.end(), expected.begin());
        EXPECT_TRUE(mismatch.first == received.end())
            << "cook " << cook + 1 << ": point " << (mismatch.first - received.begin())
            << " differs from stream sample "
            << spans[cook]->begin + (mismatch.first - received.begin());
    }
}

std::size_t expectedDatagrams(const ChainRun& run, const std::vector<std::optional<Span>>& spans,
                              std::size_t delay, const std::vector<Program>& programs) {
    std::size_t n = 0;
    for (const auto& span : spans) {
        for (Program p : programs) {
            if (span)
                n += datagramsFor(expectedPoints(run.stream, *span, delay, p).size(), p);
        }
    }
    return n;
}

void checkCounts(const ChainRun& run, const std::vector<std::optional<Span>>& spans) {
    for (std::size_t cook = 0; cook < spans.size(); ++cook) {
        EXPECT_EQ(run.streamCounts[cook], 1.0f) << "cook " << cook + 1;
        EXPECT_EQ(run.markerCounts[cook], spans[cook] ? 1.0f : 0.0f) << "cook " << cook + 1;
    }
}

// Padded to 40 frames per second, every laser frame lasts 48000 / 40 = 1200 samples; with
// 800 samples per cook some cooks complete a frame and the others send the last one again.
// Without a colour delay the previewer gets each frame's samples exactly, between 20 dark
// points at either end: 1240 points, seven datagrams.
TEST(WholeChain, PreviewerGetsTheLatestLaserFrameOnEveryCook) {
    // The chain sends multicast, and binds the previewer port: never on a real network.
    const qv::Result<void> isolated = qv::testing::requireOnlyLoopback();
    ASSERT_TRUE(isolated.ok()) << isolated.error().text;
    Listeners listeners(false);
    ASSERT_TRUE(listeners.ready(false));
    readers::testing::TempFolder folder;
    const std::string file = folder.write("three_frames.ild", threeFrameIlda());

    const ChainRun run = play(file, {{"Padfps", 40.0}}, {{"Colordelay", 0.0}});
    const auto spans = expectedSpans(run);

    std::size_t sent = 0;
    std::size_t resent = 0;
    for (std::size_t cook = 0; cook < spans.size(); ++cook) {
        if (!spans[cook])
            continue;
        ++sent;
        EXPECT_EQ(spans[cook]->size(), 1200u) << "cook " << cook + 1;
        EXPECT_EQ(expectedPoints(run.stream, *spans[cook], 0, Program::glimpse).size(), 1240u);
        resent += cook > 0 && spans[cook - 1] == spans[cook] ? 1 : 0;
    }
    EXPECT_GE(sent, static_cast<std::size_t>(kCooks - 2));
    EXPECT_GT(resent, 0u);

    const auto arrivals = listeners.collect(expectedDatagrams(run, spans, 0, {Program::glimpse}));
    checkTarget(Program::glimpse, arrivals, run, spans, 0);
    EXPECT_EQ(arrivals.size(), expectedDatagrams(run, spans, 0, {Program::glimpse}));
    checkCounts(run, spans);
}

// Unpadded, the laser frames keep their built lengths, which differ between the three ILDA
// frames. All five targets get each cook's frame, colours delayed by the default 0.11 ms
// (48000 x 0.00011 = 5.28, so 5 samples), each in its own packing and to its own group.
TEST(WholeChain, AllTargetsGetTheLatestLaserFrameInsideTheNamespace) {
    // The chain sends multicast, and binds the previewer port: never on a real network.
    const qv::Result<void> isolated = qv::testing::requireOnlyLoopback();
    ASSERT_TRUE(isolated.ok()) << isolated.error().text;
    Listeners listeners(true);
    ASSERT_TRUE(listeners.ready(true));
    readers::testing::TempFolder folder;
    const std::string file = folder.write("three_frames.ild", threeFrameIlda());

    const std::map<std::string, double> targets = {
        {"Sendcapture", 1}, {"Senddepence", 1}, {"Sendlightconverse", 1}, {"Sendwysiwyg", 1}};
    const ChainRun run = play(file, {}, targets);
    const auto spans = expectedSpans(run);
    const std::size_t delay = 5;

    std::set<std::size_t> sizes;
    for (const auto& span : spans) {
        if (span) {
            sizes.insert(span->size());
            ASSERT_LE(datagramsFor(span->size() + delay, Program::depence), kGroupsJoined);
        }
    }
    EXPECT_GE(sizes.size(), 2u) << "the fixture's laser frames should differ in length";

    const std::vector<Program> programs = {Program::glimpse, Program::lightConverse,
                                           Program::depence, Program::capture, Program::wysiwyg};
    const std::size_t expected = expectedDatagrams(run, spans, delay, programs);
    const auto arrivals = listeners.collect(expected);
    for (Program program : programs)
        checkTarget(program, arrivals, run, spans, delay);
    EXPECT_EQ(arrivals.size(), expected);
    checkCounts(run, spans);
}

}  // namespace
}  // namespace qv::glowscope
