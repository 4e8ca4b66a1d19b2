/*
 * Connects nodes in a graph, or feeds plain data to a single node, and checks what the receiving
 * operator saw. The fixture CHOP publishes what it read from its inputs as info channels, so most
 * checks go through infoValue after a cook. Links are made by node name and must exist before
 * cookFrame, which cooks sources ahead of the nodes that read them. The download test instead
 * depends on the number of cooks, because requested pixels arrive later than the request.
 */
#include <gtest/gtest.h>

#include "host/graph.h"
#include "host/host_error.h"
#include "testing/host/fixture_plugins.h"

namespace qv::host {
namespace {

// Finds a channel by name, so tests do not depend on channel order. An unknown name marks the test
// as failed without stopping it; the 0.0 returned then is only a placeholder.
float infoValue(Node& node, const std::string& name) {
    for (const auto& chan : node.infoChannels()) {
        if (chan.name == name)
            return chan.value;
    }
    ADD_FAILURE() << "no info channel " << name;
    return 0.0f;
}

TEST(Wiring, SopNodeIntoACHOPsSopParameterWithAttributes) {
    Graph graph;
    // The CHOP is added first, yet the SOP it reads must cook before it.
    graph.add(std::make_unique<Node>("t", testing::fixtureChop()));
    // add returns the stored node, so its parameters can be set in the same statement.
    graph.add(std::make_unique<Node>("s", testing::fixtureSop())).setPar("Points", "6");
    graph.linkSop("t", "Source", "s");
    graph.cookFrame(60);

    Node& t = graph.at("t");
    EXPECT_EQ(infoValue(t, "sop_points"), 6.0f);
    EXPECT_EQ(infoValue(t, "sop_primitives"), 2.0f);
    EXPECT_EQ(infoValue(t, "sop_closed"), 0.0f);  // line strips read back open
    EXPECT_EQ(infoValue(t, "sop_attributes"), 2.0f);
    // The indices 0 to 5 sum to 15, and half of that gives 7.5.
    EXPECT_EQ(infoValue(t, "corner_sum"), 0.5f * (0 + 1 + 2 + 3 + 4 + 5));
    // Linking also writes the source's path into the parameter's text.
    EXPECT_EQ(t.parameter("Source").text, "/project1/s");
    EXPECT_TRUE(t.hostErrors().empty());
}

TEST(Wiring, CHOPNodeIntoAnInputAndACHOPParameterWithRate) {
    Graph graph;
    graph.add(std::make_unique<Node>("a", testing::fixtureChop())).setPar("Rate", "44100");
    graph.add(std::make_unique<Node>("c", testing::fixtureChop())).setPar("Mode", "hold");
    graph.add(std::make_unique<Node>("b", testing::fixtureChop()));
    graph.at("c").setPar("Gain", "0.25");
    graph.linkInput("b", "a");
    graph.linkChop("b", "Control", "c");
    graph.cookFrame(60);
    // The second frame is needed to show that a's ramp continues: 44100 / 60 is 735 samples per
    // slice, so the first slice holds samples 0 to 734 and the second starts at 735.
    graph.cookFrame(60);

    Node& b = graph.at("b");
    EXPECT_EQ(infoValue(b, "input_rate"), 44100.0f);
    EXPECT_EQ(infoValue(b, "input_first"), 735.0f);  // a's ramp, second slice
    // Nothing sets Rate on c, so this is the fixture's default.
    EXPECT_EQ(infoValue(b, "control_rate"), 48000.0f);
    EXPECT_EQ(infoValue(b, "control_channels"), 2.0f);
    EXPECT_EQ(graph.at("c").chopOutput().channels[0].samples[0], 0.25f);
}

TEST(Wiring, RefusesLinksThatDoNotFit) {
    Graph graph;
    graph.add(std::make_unique<Node>("t", testing::fixtureChop()));
    graph.add(std::make_unique<Node>("u", testing::fixtureChop()));
    graph.add(std::make_unique<Node>("s", testing::fixtureSop()));
    EXPECT_THROW(graph.linkSop("t", "Control", "s"), HostError);   // a CHOP parameter
    EXPECT_THROW(graph.linkSop("t", "Source", "u"), HostError);    // a CHOP source
    EXPECT_THROW(graph.linkChop("t", "Control", "x"), HostError);  // unknown node
    EXPECT_THROW(graph.linkInput("s", "t"), HostError);            // a SOP takes no CHOP
    graph.linkInput("t", "u");
    EXPECT_THROW(graph.linkInput("t", "u"), HostError);  // at most one input
    // This link is accepted although it closes a loop between t and u; the cycle is found when the
    // cook order is worked out.
    graph.linkInput("u", "t");
    EXPECT_THROW(graph.cookOrder(), HostError);  // a cycle
    // Node names are unique across families: a SOP cannot take the name of a CHOP.
    EXPECT_THROW(graph.add(std::make_unique<Node>("t", testing::fixtureSop())), HostError);
}

TEST(Wiring, TopDownloadsArriveFromTheNextCookOn) {
    Node node("t", testing::fixtureChop());
    // Two values for a four-channel pixel; fromValues fills the other two channels with zero,
    // alpha included.
    const float texels[] = {0.1f, 0.2f};
    auto texture = TopTexture::fromValues(1, 1, PixelFormat::RGBA16Float, texels);
    texture.id = 42;
    node.setTop("Texture", texture);

    node.cook();
    EXPECT_EQ(infoValue(node, "top_id"), 42.0f);
    EXPECT_EQ(infoValue(node, "top_ready"), 0.0f);
    node.cook();  // the download of the first cook is delivered before the second
    EXPECT_EQ(infoValue(node, "top_ready"), 1.0f);

    node.setDownloadDelivery(DownloadDelivery::Manual);
    node.cook();
    // The request made by the second cook is still pending here, since manual delivery waits for
    // deliverDownloads.
    EXPECT_EQ(infoValue(node, "top_ready"), 0.0f);
    node.deliverDownloads();
    node.cook();
    EXPECT_EQ(infoValue(node, "top_ready"), 1.0f);
    // One request per cook, four cooks in all.
    EXPECT_EQ(node.downloads().requestCount(), 4u);
}

TEST(Wiring, PlainDataIntoParametersAndAnEmptyReferenceDropsIt) {
    Node node("t", testing::fixtureChop());
    SopGeometry square;
    for (int i = 0; i < 4; ++i)
        square.addPoint(i % 2 ? 0.5f : -0.5f, i < 2 ? -0.5f : 0.5f);
    // Points 0 and 1 form the lower edge and 2 and 3 the upper one, both from left to right. The
    // order 0, 1, 3, 2 walks round the outline; 0, 1, 2, 3 would cross itself.
    square.addPolygon({0, 1, 3, 2}, true);
    node.setSop("Source", square);
    ChopChannels control;
    control.sampleRate = 30;
    control.add("v", {1, 2});
    node.setChop("Control", control);
    node.cook();
    EXPECT_EQ(infoValue(node, "sop_closed"), 1.0f);
    EXPECT_EQ(infoValue(node, "control_rate"), 30.0f);

    node.setPar("Source", "");
    node.cook();
    // The fixture reports -1 when it has no SOP, which keeps that apart from a SOP with no points.
    EXPECT_EQ(infoValue(node, "sop_points"), -1.0f);
    EXPECT_THROW(node.setSop("Control", square), HostError);
}

}  // namespace
}  // namespace qv::host
