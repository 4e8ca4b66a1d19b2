// The readers' geometry wired into the laser output operator, as a user patches them.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/graph.h"
#include "host/node.h"
#include "host/plugin_library.h"
#include "testing/readers/temp_file.h"

namespace qv::readers {
namespace {

using host::Graph;
using host::Node;
using host::PluginLibrary;
using testing::TempFolder;

// Loads each plugin path at most once and keeps it in a static list, so libraries outlive the
// graphs that use them. The list holds unique_ptr, so a returned reference stays valid when a
// later load makes the vector grow.
const PluginLibrary& library(const char* path) {
    static std::vector<std::unique_ptr<PluginLibrary>> loaded;
    for (const auto& lib : loaded) {
        if (lib->path() == path) {
            return *lib;
        }
    }
    loaded.push_back(std::make_unique<PluginLibrary>(PluginLibrary::load(path)));
    return *loaded.back();
}

// High byte first: 0x0E04 is appended as 0E, then 04.
void put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

struct Stream {
    std::vector<float> x, y, r, g, b;
};

// Cooks the graph for a number of host frames and joins the laser node's slices.
Stream run(Graph& graph, int frames) {
    Stream s;
    for (int i = 0; i < frames; ++i) {
        // One cook stands for a sixtieth of a second, so 30 cooks join into half a second of
        // output.
        graph.cookFrame(60.0);
        const host::ChopChannels& out = graph.at("laser").chopOutput();
        for (auto [name, into] :
             {std::pair{"x", &s.x}, {"y", &s.y}, {"r", &s.r}, {"g", &s.g}, {"b", &s.b}}) {
            const host::ChopChannel* c = out.find(name);
            if (c == nullptr) {
                // ADD_FAILURE does not stop the test, so the caller goes on with whatever was
                // joined up to here.
                ADD_FAILURE() << "no channel " << name;
                return s;
            }
            into->insert(into->end(), c->samples.begin(), c->samples.end());
        }
    }
    return s;
}

// Both nodes are added before anything else, because the file parameter is set through a lookup by
// name.
Graph patch(const char* readerPlugin, const std::string& file) {
    Graph graph;
    graph.add(std::make_unique<Node>("reader", library(readerPlugin)));
    graph.add(std::make_unique<Node>("laser", library(QV_RAYFORGE_PLUGIN)));
    graph.at("reader").setPar("File", file);
    graph.linkSop("laser", "Sop", "reader");
    return graph;
}

TEST(ReaderStream, PictureHoldCountsBecomeCornerHolds) {
    // Lit red: (-0.5, 0) held once, the corner (0, 0) held 8 times, (0, 0.5) held once.
    std::vector<uint8_t> bytes;
    for (uint16_t word : {4, 0, 0, 3, 0, 0, 0}) {
        put16(bytes, word);
    }
    // The second and third words are the position as signed 16-bit fractions: 0xC000 is -16384,
    // and -16384 / 32768 = -0.5; 0x4000 gives 0.5.
    for (const auto& p : std::vector<std::array<uint16_t, 4>>{
             {0x0004, 0xC000, 0, 0}, {0x0E04, 0, 0, 0}, {0x0004, 0, 0x4000, 0}}) {
        for (uint16_t w : p) {
            put16(bytes, w);
        }
    }
    TempFolder folder;
    Graph graph = patch(QV_SHOWREAD_PLUGIN, folder.write("corner.pic", bytes));
    graph.at("reader").setParValue("Scanrate", 27000);
    graph.at("laser").setPar("Outputrate", "48000");
    const Stream s = run(graph, 30);
    EXPECT_EQ(graph.at("reader").error(), "");
    EXPECT_EQ(graph.at("laser").error(), "");
    ASSERT_FALSE(s.x.empty());

    // 8 repeats at 27000 points per second are 0.2963 ms: with the hold curve switched off by
    // QvtCornerHoldLookupFactor 0, floor(14.22 + 0.5) = 14 samples at 48 kHz.
    std::vector<std::size_t> runs;
    // Collects the length of each unbroken stretch of samples lying exactly on the corner (0, 0).
    for (std::size_t i = 0; i < s.x.size();) {
        if (s.x[i] != 0.0f || s.y[i] != 0.0f) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < s.x.size() && s.x[j] == 0.0f && s.y[j] == 0.0f) {
            ++j;
        }
        // A stretch touching either end of the stream may be cut short or include the laser's
        // start at the origin, so only stretches with a sample off the corner on both sides are
        // counted.
        if (i > 0 && j < s.x.size()) {
            runs.push_back(j - i);
        }
        // j is at least i + 1 here, so the scan moves on.
        i = j;
    }
    // Without this the loop below would pass with nothing measured.
    ASSERT_FALSE(runs.empty());
    for (std::size_t n : runs) {
        EXPECT_EQ(n, 14u);
    }
    EXPECT_TRUE(graph.at("reader").hostErrors().empty());
    EXPECT_TRUE(graph.at("laser").hostErrors().empty());
}

TEST(ReaderStream, IldaTestPatternStreams) {
    const std::filesystem::path file =
        std::filesystem::path(QV_BINARY_DIR) / "examples" / "test_pattern.ild";
    ASSERT_TRUE(std::filesystem::exists(file)) << file;
    Graph graph = patch(QV_POINTREAD_PLUGIN, TempFolder::utf8(file));
    const Stream s = run(graph, 30);
    EXPECT_EQ(graph.at("reader").error(), "");
    EXPECT_EQ(graph.at("laser").error(), "");
    EXPECT_GT(graph.at("reader").sopOutput().primitives.size(), 5u);

    std::size_t lit = 0;
    for (std::size_t i = 0; i < s.x.size(); ++i) {
        ASSERT_LE(std::abs(s.x[i]), 0.91f) << i;
        ASSERT_LE(std::abs(s.y[i]), 0.91f) << i;
        // Frame markers carry -1 in all three colours, so testing for above zero keeps them out of
        // the lit count.
        lit += (s.r[i] > 0.0f || s.g[i] > 0.0f || s.b[i] > 0.0f) ? 1 : 0;
    }
    // An empty stream fails here, since 0 > 0 is false, although the loop above would let it
    // through.
    EXPECT_GT(lit, s.x.size() / 2);
    EXPECT_TRUE(graph.at("laser").hostErrors().empty());
}

}  // namespace
}  // namespace qv::readers
