/*
 * Covers loading plug-in libraries: the info read from them, the refusal of unusable files, and
 * how long library code and operator instances live. The info tests use libraries the fixture
 * helpers hold, while the failure and API-8 tests call PluginLibrary::load themselves. The last
 * test creates and drops nodes in bulk to put the create and destroy exports under load.
 */
#include "host/plugin_library.h"

#include <gtest/gtest.h>

#include "host/host_error.h"
#include "host/node.h"
#include "testing/host/fixture_plugins.h"

namespace qv::host {
namespace {

TEST(PluginLibrary, FillsThePluginInfoOfACHOP) {
    const PluginInfo& info = testing::fixtureChop().info();
    EXPECT_EQ(info.family, OperatorFamily::Chop);
    EXPECT_EQ(info.apiVersion, 9);
    EXPECT_EQ(info.opType, "Fixturechop");
    EXPECT_EQ(info.opLabel, "Fixture CHOP");
    EXPECT_EQ(info.opIcon, "FxC");
    EXPECT_EQ(info.authorName, "QV Host Tests");
    EXPECT_EQ(info.authorEmail, "tests@example.invalid");
    EXPECT_EQ(info.minInputs, 0);
    EXPECT_EQ(info.maxInputs, 1);
    EXPECT_EQ(info.majorVersion, 1);
    EXPECT_EQ(info.minorVersion, 2);
    EXPECT_TRUE(info.cookOnStart);
}

TEST(PluginLibrary, FillsThePluginInfoOfASOP) {
    const PluginInfo& info = testing::fixtureSop().info();
    EXPECT_EQ(info.family, OperatorFamily::Sop);
    // CHOP and SOP API versions are counted separately, so 2 here and 9 for the CHOP fixture do
    // not conflict.
    EXPECT_EQ(info.apiVersion, 2);
    EXPECT_EQ(info.opType, "Fixturesop");
    EXPECT_EQ(info.opIcon, "FxS");
    EXPECT_FALSE(info.cookOnStart);
}

TEST(PluginLibrary, RefusesALibraryWithoutAllThreeExports) {
    // A try block replaces EXPECT_THROW because the message has to name the export that is absent.
    // FAIL() returns from the test without throwing, so the handler below does not catch it.
    try {
        PluginLibrary::load(QV_FIXTURE_MISSING_EXPORT);
        FAIL() << "loaded a library without DestroyCHOPInstance";
    } catch (const HostError& e) {
        EXPECT_NE(std::string(e.what()).find("lacks the export DestroyCHOPInstance"),
                  std::string::npos)
            << e.what();
    }
}

TEST(PluginLibrary, RefusesAMissingFile) {
    EXPECT_THROW(PluginLibrary::load("/nonexistent/fixture_chop.so"), HostError);
}

// An API-8 CHOP has its own base class (no namespace, no buildDynamicMenu).
TEST(PluginLibrary, LoadsAndCooksAnApi8CHOP) {
    // The library object is gone at once; the node must keep the code loaded.
    Node node("eight", PluginLibrary::load(QV_FIXTURE_CHOP_API8));
    EXPECT_EQ(node.info().apiVersion, 8);
    node.setPar("Level", "0.5");
    node.cook();
    // The second cook must run on the same instance: its "cooks" channel is expected to read 2
    // afterwards.
    node.cook();
    ASSERT_EQ(node.chopOutput().numChannels(), 1);
    EXPECT_EQ(node.chopOutput().channels[0].name, "level");
    EXPECT_EQ(node.chopOutput().channels[0].samples, std::vector<float>(4, 0.5f));
    const auto info = node.infoChannels();
    ASSERT_EQ(info.size(), 1u);
    EXPECT_EQ(info[0].name, "cooks");
    EXPECT_EQ(info[0].value, 2.0f);
    EXPECT_TRUE(node.hostErrors().empty());
}

TEST(PluginLibrary, CreatesAndDestroysManyInstances) {
    // Run under AddressSanitizer, a missed DestroyCHOPInstance or a double destroy shows.
    for (int round = 0; round < 2; ++round) {
        // Declared inside the loop so that all 200 nodes are destroyed at the end of a round, and
        // the second round creates new instances from the same libraries.
        std::vector<std::unique_ptr<Node>> nodes;
        for (int i = 0; i < 200; ++i) {
            // Odd numbers get the CHOP and even ones the SOP, which is why nodes[1] is checked for
            // channels and nodes[0] for points.
            auto& library = i % 2 ? testing::fixtureChop() : testing::fixtureSop();
            nodes.push_back(std::make_unique<Node>("n" + std::to_string(i), library));
            nodes.back()->cook();
        }
        EXPECT_EQ(nodes[1]->chopOutput().numChannels(), 2);
        EXPECT_EQ(nodes[0]->sopOutput().points.size(), 5u);
    }
}

}  // namespace
}  // namespace qv::host
