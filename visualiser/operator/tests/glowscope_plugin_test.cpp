/*
 * Loads the built plug-in library, cooks it in a test host and checks what comes out: its
 * description, its parameters, the state of a fresh node and the UDP datagrams it sends. The
 * sending tests open their receivers first, feed a synthetic laser stream through
 * cookMarkerFrames, then collect and decode the datagrams with receive and join them with
 * pointsOf. The joined list is compared with the points of the source stream. The ports are fixed,
 * so two runs at once on one machine can disturb each other.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>

#include "CHOP_CPlusPlusBase.h"
#include "host/node.h"
#include "host/plugin_library.h"
#include "platform/library.h"
#include "platform/udp_receiver.h"
#include "testing/platform/require_only_loopback.h"
#include "testing/visualiser/laser_stream.h"

namespace qv::glowscope {
namespace {

using datagram_decoder::Point;
using datagram_decoder::Program;
using test::LaserStream;

std::string pluginPath() {
    // The library must already be built into this directory, as it is loaded at run time; only the
    // suffix depends on the platform.
    return std::string(QV_BINARY_DIR) + "/plugins/Glowscope" + platform::librarySuffix();
}

TEST(GlowscopePlugin, DescribesItselfAndDeclaresItsParameters) {
    const host::PluginLibrary library = host::PluginLibrary::load(pluginPath());
    const host::PluginInfo& info = library.info();
    EXPECT_EQ(info.apiVersion, 8);
    EXPECT_EQ(info.opType, "Glowscope");
    EXPECT_EQ(info.opLabel, "Glowscope");
    EXPECT_EQ(info.authorName, QV_AUTHOR_NAME);
    EXPECT_EQ(info.authorEmail, QV_AUTHOR_EMAIL);
    EXPECT_EQ(info.opIcon, "");
    EXPECT_EQ(info.minInputs, 0);
    EXPECT_EQ(info.maxInputs, 1);
    EXPECT_EQ(info.majorVersion, 0);
    EXPECT_EQ(info.minorVersion, 1);
    // CHOP API 8 has no cook-on-start flag: the host reads it as off.
    EXPECT_FALSE(info.cookOnStart);

    // Declared after the library, so it is destroyed first, while the library object still exists.
    host::Node node("glowscope", library);
    struct Expected {
        const char* name;
        const char* label;
        host::ParameterKind kind;
        double defaultValue;
        double min, max, minSlider, maxSlider;
    };
    using K = host::ParameterKind;
    // The order counts: entry i is compared with the i-th parameter the node declares, so a new or
    // moved parameter needs the same change here.
    const Expected expected[] = {
        {"Streamindices", "Stream Indices", K::String, 0, 0, 0, 0, 0},
        {"Sendqvglimpse", "Send to QV-Glimpse", K::Toggle, 1, 0, 1, 0, 1},
        {"Sendcapture", "Send to Capture", K::Toggle, 0, 0, 1, 0, 1},
        {"Senddepence", "Send to Depence", K::Toggle, 0, 0, 1, 0, 1},
        {"Sendlightconverse", "Send to LightConverse", K::Toggle, 0, 0, 1, 0, 1},
        {"Sendwysiwyg", "Send to wysiwyg", K::Toggle, 0, 0, 1, 0, 1},
        {"Colordelay", "Color delay (ms)", K::Float, 0.10999999940395355, 0, 1, -1, 1},
        {"Ignoremarkers", "Ignore markers", K::Toggle, 0, 0, 1, 0, 1},
        {"Nomarkerframesize", "Frame size if no marker", K::Int, 1000, 100, 20000, 100, 5000},
    };
    // Stops the test on a size mismatch, because the loop below indexes both lists with the same
    // i.
    ASSERT_EQ(node.parameters().size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const host::ParameterDeclaration& d = node.parameters()[i].declaration;
        const Expected& e = expected[i];
        SCOPED_TRACE(e.name);
        EXPECT_EQ(d.name, e.name);
        EXPECT_EQ(d.label, e.label);
        EXPECT_EQ(d.kind, e.kind);
        EXPECT_EQ(d.page, "");
        EXPECT_EQ(d.size, 1);
        // A string parameter has only a default text to compare; the zeros in its table row are
        // fillers that this branch skips.
        if (e.kind == K::String) {
            EXPECT_EQ(d.defaultText, "*");
            continue;
        }
        // The comparison is exact, which is why the table spells the colour delay as
        // 0.10999999940395355: that is 0.11 stored as a float and widened to double.
        EXPECT_EQ(d.defaultValues[0], e.defaultValue);
        EXPECT_EQ(d.minValues[0], e.min);
        EXPECT_EQ(d.maxValues[0], e.max);
        EXPECT_EQ(d.minSliders[0], e.minSlider);
        EXPECT_EQ(d.maxSliders[0], e.maxSlider);
        EXPECT_FALSE(d.clampMins[0]);
        EXPECT_FALSE(d.clampMaxes[0]);
    }
    // Unclamped: values outside the hints reach the cook as typed.
    node.setParValue("Nomarkerframesize", 30000);
    // The two values leave the range on opposite sides: 30000 is above the maximum of 20000, and
    // -3 is below both the minimum of 0 and the slider end of -1.
    node.setParValue("Colordelay", -3);
    EXPECT_EQ(node.parameter("Nomarkerframesize").values[0], 30000);
    EXPECT_EQ(node.parameter("Colordelay").values[0], -3);
}

TEST(GlowscopePlugin, NewNodeReportsAnEmptyState) {
    const host::PluginLibrary library = host::PluginLibrary::load(pluginPath());
    host::Node node("glowscope", library);
    EXPECT_EQ(node.error(), "");
    const auto channels = node.infoChannels();
    ASSERT_EQ(channels.size(), 2u);
    EXPECT_EQ(channels[0].name, "stream_count");
    EXPECT_EQ(channels[0].value, 0.0f);
    EXPECT_EQ(channels[1].name, "marker_count");
    EXPECT_EQ(channels[1].value, 0.0f);
    const host::InfoTable table = node.infoTable();
    // The table must be reported as present even with no rows or columns.
    EXPECT_TRUE(table.present);
    EXPECT_EQ(table.rows, 0);
    EXPECT_EQ(table.cols, 0);

    // Cooks with no input connected, which minInputs of 0 allows. The node must still give one
    // channel with one sample and raise no host error.
    node.cook();
    EXPECT_TRUE(node.chopGeneralInfo().cookEveryFrame);
    EXPECT_TRUE(node.chopGeneralInfo().timeslice);
    ASSERT_EQ(node.chopOutput().numChannels(), 1);
    EXPECT_EQ(node.chopOutput().channels[0].name, "chan1");
    EXPECT_EQ(node.chopOutput().numSamples(), 1);
    EXPECT_EQ(node.chopOutput().sampleRate, 60.0);
    EXPECT_TRUE(node.hostErrors().empty());

    const auto plugin = platform::Library::open(pluginPath());
    ASSERT_TRUE(plugin) << plugin.error().text;
    // The symbol is found by name alone, so nothing checks this signature: it must be kept in step
    // with the plug-in's export by hand.
    auto destroy =
        reinterpret_cast<void (*)(CHOP_CPlusPlusBase*)>(plugin->symbol("DestroyCHOPInstance"));
    ASSERT_NE(destroy, nullptr);
    // Destroying a null instance must simply return; a crash here fails the test.
    destroy(nullptr);
}

// Keeps what arrives at one receiver, by program, in arrival order.
std::map<Program, std::vector<datagram_decoder::Datagram>> receive(platform::UdpReceiver& receiver,
                                                                   std::size_t count) {
    std::map<Program, std::vector<datagram_decoder::Datagram>> received;
    for (std::size_t i = 0; i < count; ++i) {
        // The timeout applies to each datagram, not to the whole run. After one timeout the loop
        // gives up, so missing datagrams cost three seconds once rather than once each.
        const auto bytes = receiver.receive(std::chrono::milliseconds(3000));
        if (!bytes) {
            ADD_FAILURE() << "only " << i << " of " << count << " datagrams arrived";
            break;
        }
        // Several programs can arrive on one socket, so the sender is told from the bytes alone.
        const auto program = datagram_decoder::identify(*bytes);
        if (!program) {
            ADD_FAILURE() << "a datagram of " << bytes->size() << " bytes is no visualiser's";
            // A datagram that can't be identified or decoded still uses up one of the count
            // attempts, so the loop always ends.
            continue;
        }
        auto decoded = datagram_decoder::decode(*program, *bytes);
        if (!decoded) {
            ADD_FAILURE() << decoded.error().text;
            continue;
        }
        // An entry is created only when a datagram has decoded, so the size and the keys of the
        // map show which programs really sent.
        received[*program].push_back(std::move(decoded).value());
    }
    return received;
}

// Joins the points in arrival order without sorting, so a frame comes out right only if its
// datagrams arrived in the order they were sent.
std::vector<Point> pointsOf(const std::vector<datagram_decoder::Datagram>& datagrams) {
    std::vector<Point> points;
    for (const auto& d : datagrams) {
        points.insert(points.end(), d.points.begin(), d.points.end());
    }
    return points;
}

// Division rounded up: 1640 points at 204 each give (1640 + 203) / 204 = 9 datagrams, the last
// holding 8 points. The second argument must not be zero.
std::size_t datagramsFor(std::size_t points, std::size_t per) {
    return (points + per - 1) / per;
}

void cookMarkerFrames(host::Node& node, const LaserStream& stream) {
    // Three slices of 800 cover samples 0 to 2399. Two would end at 1599, the last sample of the
    // first 1600-sample frame; the third goes on into the next one.
    for (uint64_t c = 0; c < 3; ++c) {
        node.setInput(0, stream.slice(800 * c, 800, 48000.0));
        node.cook();
    }
    EXPECT_TRUE(node.hostErrors().empty());
}

// The plug-in as the host loads it, sending over real UDP to a listener on the previewer port.
TEST(GlowscopePlugin, SendsMarkerFramesToThePreviewerPort) {
    // Bound before the node cooks, so that the datagrams wait in the socket until receive reads
    // them.
    auto receiver = platform::UdpReceiver::bindLoopback(8300);
    ASSERT_TRUE(receiver) << "cannot listen on 127.0.0.1:8300: " << receiver.error().text;

    const host::PluginLibrary library = host::PluginLibrary::load(pluginPath());
    host::Node node("glowscope", library);
    // The default delay of about 0.11 ms is roughly 5 samples at 48000 per second; zero keeps each
    // colour with its own position, so whole points can be compared.
    node.setParValue("Colordelay", 0);
    const LaserStream stream{1600, 50};
    cookMarkerFrames(node, stream);

    // One 1600-sample frame plus the previewer's 40 dwell points, 204 to a datagram.
    const auto received = receive(*receiver, datagramsFor(1640, 204));
    ASSERT_EQ(received.size(), 1u);
    const std::vector<Point> points = pointsOf(received.at(Program::glimpse));
    ASSERT_EQ(points.size(), 1640u);
    // The 40 dwell points are split around the frame: 20 come before sample 0, and the other 20
    // follow sample 1599.
    for (uint64_t j = 0; j < 1600; ++j) {
        ASSERT_EQ(points[20 + j], stream.point(j)) << j;
    }
    // Nothing more may arrive, which catches a frame sent twice or an extra datagram.
    EXPECT_FALSE(receiver->receive(std::chrono::milliseconds(100)));
    EXPECT_EQ(node.infoChannels()[1].value, 1.0f);
}

// Multicast leaves the machine on a real network: only inside a namespace where lo is all.
TEST(GlowscopePlugin, SendsToAllFiveTargetsInsideTheNamespace) {
    const qv::Result<void> isolated = qv::testing::requireOnlyLoopback();
    // An assertion, so the test ends here, before any multicast target is switched on, unless
    // loopback is the only interface.
    ASSERT_TRUE(isolated.ok()) << isolated.error().text;

    auto previewer = platform::UdpReceiver::bindLoopback(8300);
    ASSERT_TRUE(previewer) << previewer.error().text;
    std::vector<std::string> groups = {"239.255.1.1"};
    for (int packet = 1; packet <= 8; ++packet) {
        groups.push_back("239.255.0." + std::to_string(packet));
    }
    // One socket joins all nine groups, so the four multicast programs arrive mixed and receive
    // has to sort them.
    auto multicast = platform::UdpReceiver::joinGroups(5568, groups);
    ASSERT_TRUE(multicast) << multicast.error().text;

    const host::PluginLibrary library = host::PluginLibrary::load(pluginPath());
    host::Node node("glowscope", library);
    node.setParValue("Colordelay", 0);
    // Only four toggles are set, because Sendqvglimpse is on by default and makes the fifth
    // target.
    for (const char* toggle : {"Sendcapture", "Senddepence", "Sendlightconverse", "Sendwysiwyg"}) {
        node.setParValue(toggle, 1);
    }
    const LaserStream stream{1600, 50};
    cookMarkerFrames(node, stream);

    EXPECT_EQ(pointsOf(receive(*previewer, datagramsFor(1640, 204)).at(Program::glimpse)).size(),
              1640u);
    // Each program packs a different number of points into a datagram: 7 + 8 + 7 + 7 = 29
    // datagrams for the same 1600 points.
    const std::size_t expected = datagramsFor(1600, 234) + datagramsFor(1600, 202) +
                                 datagramsFor(1600, 235) + datagramsFor(1600, 236);
    const auto received = receive(*multicast, expected);
    for (Program program :
         {Program::lightConverse, Program::depence, Program::capture, Program::wysiwyg}) {
        SCOPED_TRACE(std::string(datagram_decoder::layoutOf(program).name));
        ASSERT_TRUE(received.contains(program));
        const std::vector<Point> points = pointsOf(received.at(program));
        ASSERT_EQ(points.size(), 1600u);
        // These targets get no dwell points, so point j is sample j with no offset. Only the
        // positions are compared.
        for (uint64_t j = 0; j < 1600; ++j) {
            ASSERT_EQ(points[j].x, stream.point(j).x) << j;
            ASSERT_EQ(points[j].y, stream.point(j).y) << j;
        }
    }
}

}  // namespace
}  // namespace qv::glowscope
