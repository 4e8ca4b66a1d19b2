/*
 * These tests load the built plugin through the host classes and drive a Node as a host would: set
 * parameters, cook, then read the info channels, popup, error text and geometry. Input files are
 * written into a temporary folder, by IldaWriter or as raw bytes. Parameter changes show their
 * effect only after the next cook(), so each check follows one. The last test cooks the same
 * plugin with randomly chosen parameters and checks rules that must hold for any input, not exact
 * values.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "formats/ilda_writer.h"
#include "host/node.h"
#include "host/plugin_library.h"
#include "testing/readers/temp_file.h"
#include "testing/readers/validator_run.h"

namespace qv::readers {
namespace {

using host::Node;
using host::PluginLibrary;
using ilda_writer::IldaWriter;
using ilda_writer::Record;
using testing::TempFolder;

const char* const kOpenMessage = "Cannot open file (permissions / missing file?).";

// The function-local static loads the plugin on the first call and keeps it until the process
// ends, so the nodes of all tests share one library and the returned reference stays valid.
const PluginLibrary& pointread() {
    static const PluginLibrary library = PluginLibrary::load(QV_POINTREAD_PLUGIN);
    return library;
}

Record lit(int16_t x, int16_t y, uint8_t r, uint8_t g, uint8_t b) {
    Record rec;
    rec.x = x;
    rec.y = y;
    rec.r = r;
    rec.g = g;
    rec.b = b;
    return rec;
}

Record blanked(int16_t x, int16_t y) {
    Record rec;
    rec.x = x;
    rec.y = y;
    rec.blanked = true;
    return rec;
}

// Frame 0: a lit pair, a blanked move and a lit triple; frame 1: two lit points.
std::vector<uint8_t> twoFrames() {
    IldaWriter w;
    // The frames use the two true-colour formats of ILDA, 5 with x and y only and 4 with x, y and
    // z. The coordinates include both ends of the 16-bit range, -32768 and 32767, to show how the
    // reader scales them.
    w.frame(5, {lit(0, 0, 255, 0, 0), lit(16384, 0, 255, 0, 0), blanked(0, 16384),
                lit(0, -16384, 0, 255, 0), lit(-32768, 32767, 0, 0, 255)})
        .frame(4, {lit(1, 2, 9, 9, 9), lit(3, 4, 9, 9, 9)})
        .end();
    return w.bytes();
}

// The -1 defaults match no value the tests expect.
struct Channels {
    float loaded = -1;
    float error = -1;
    float frames = -1;
};

// A gtest ASSERT needs a void function, so a wrong size is only recorded here. The at() calls
// throw on a missing entry before the unchecked indexes in the return line are reached.
Channels channels(Node& node) {
    const auto info = node.infoChannels();
    EXPECT_EQ(info.size(), 3u);
    EXPECT_EQ(info.at(0).name, "file_loaded");
    EXPECT_EQ(info.at(1).name, "file_error");
    EXPECT_EQ(info.at(2).name, "num_frames");
    return {info[0].value, info[1].value, info[2].value};
}

// The box must be exactly -1 to 1 on each axis whatever is loaded, even for an empty frame. A
// missing box ends this helper before the dereference, but the calling test goes on.
void expectUnitBox(const Node& node) {
    ASSERT_TRUE(node.sopOutput().boundingBox.has_value());
    const qv::host::SopBoundingBox& box = *node.sopOutput().boundingBox;
    EXPECT_EQ(box.minX, -1.0f);
    EXPECT_EQ(box.minY, -1.0f);
    EXPECT_EQ(box.minZ, -1.0f);
    EXPECT_EQ(box.maxX, 1.0f);
    EXPECT_EQ(box.maxY, 1.0f);
    EXPECT_EQ(box.maxZ, 1.0f);
}

TEST(PointreadOperator, DeclaresItselfAndItsParameters) {
    const host::PluginInfo& info = pointread().info();
    EXPECT_EQ(info.family, host::OperatorFamily::Sop);
    EXPECT_EQ(info.apiVersion, 2);
    EXPECT_EQ(info.opType, "Pointread");
    EXPECT_EQ(info.opLabel, "Point Read");
    EXPECT_EQ(info.opIcon, "PtR");
    EXPECT_EQ(info.minInputs, 0);
    EXPECT_EQ(info.maxInputs, 0);
    EXPECT_EQ(info.authorName, QV_AUTHOR_NAME);
    EXPECT_EQ(info.authorEmail, QV_AUTHOR_EMAIL);

    Node node("pointread1", pointread());
    const auto& pars = node.parameters();
    ASSERT_EQ(pars.size(), 4u);
    EXPECT_EQ(pars[0].name(), "File");
    EXPECT_EQ(pars[0].kind(), host::ParameterKind::File);
    EXPECT_EQ(pars[0].declaration.label, "File");
    EXPECT_EQ(pars[1].name(), "Reload");
    EXPECT_EQ(pars[1].kind(), host::ParameterKind::Pulse);
    EXPECT_EQ(pars[1].declaration.label, "Reload");
    const host::ParameterDeclaration& frame = pars[2].declaration;
    EXPECT_EQ(frame.name, "Frame");
    EXPECT_EQ(frame.kind, host::ParameterKind::Int);
    EXPECT_EQ(frame.label, "Frame");
    EXPECT_EQ(frame.size, 1);
    EXPECT_EQ(frame.defaultValues[0], 0.0);
    EXPECT_EQ(frame.minValues[0], 0.0);
    // Only the lower end is clamped. The maximum of 1 and the slider end of 10 leave larger frame
    // numbers possible, which the tests below rely on when they ask for frame 1000.
    EXPECT_TRUE(frame.clampMins[0]);
    EXPECT_EQ(frame.maxValues[0], 1.0);
    EXPECT_FALSE(frame.clampMaxes[0]);
    EXPECT_EQ(frame.minSliders[0], 0.0);
    EXPECT_EQ(frame.maxSliders[0], 10.0);
    EXPECT_EQ(pars[3].name(), "Outputrawpoints");
    EXPECT_EQ(pars[3].kind(), host::ParameterKind::Toggle);
    EXPECT_EQ(pars[3].declaration.label, "Output Raw Points");
    EXPECT_EQ(pars[3].declaration.defaultValues[0], 0.0);
    node.cook();
    EXPECT_FALSE(node.sopGeneralInfo().directToGPU);
    EXPECT_FALSE(node.sopGeneralInfo().cookEveryFrame);

    const host::InfoTable table = node.infoTable();
    EXPECT_TRUE(table.present);
    EXPECT_EQ(table.rows, 3);
    EXPECT_EQ(table.cols, 2);
    EXPECT_FALSE(table.byColumn);
}

TEST(PointreadOperator, LoadsAFrameAndReportsIt) {
    TempFolder folder;
    // A UTF-8 name: the path goes to the file system the same way as Showread's.
    const std::string path = folder.write("Muster \xC3\xA4\xE2\x82\xAC.ild", twoFrames());
    Node node("pointread1", pointread());
    // Cooking with no file named is not an error: both flags are 0, the popup says so and the box
    // is still there.
    node.cook();
    Channels c = channels(node);
    EXPECT_EQ(c.loaded, 0.0f);
    EXPECT_EQ(c.error, 0.0f);
    EXPECT_EQ(node.popup(), "No file loaded.");
    EXPECT_EQ(node.error(), "");
    expectUnitBox(node);

    node.setPar("File", path);
    node.cook();
    c = channels(node);
    EXPECT_EQ(c.loaded, 1.0f);
    EXPECT_EQ(c.error, 0.0f);
    EXPECT_EQ(c.frames, 2.0f);
    EXPECT_EQ(node.error(), "");
    EXPECT_EQ(node.popup(), "Loaded file: " + path + "\n\nILDA format: 0\nNumber of frames: 2\n");
    const host::SopGeometry& g = node.sopOutput();
    ASSERT_EQ(g.points.size(), 5u);
    // Coordinates are divided by 32768: 16384 gives 0.5, -32768 gives -1 and 32767 gives
    // 0.999969482421875. These quotients are exact in a float, so plain equality works.
    EXPECT_EQ(g.points[1].x, 0.5f);
    EXPECT_EQ(g.points[4].x, -1.0f);
    EXPECT_EQ(g.points[4].y, 0.999969482421875f);
    // The blanked point 2 splits the frame. It opens the second strip as its invisible start
    // instead of being dropped, so the strips are {0, 1} and {2, 3, 4}.
    ASSERT_EQ(g.primitives.size(), 2u);
    EXPECT_EQ(g.primitives[0].pointIndices, (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(g.primitives[1].pointIndices, (std::vector<int32_t>{2, 3, 4}));
    EXPECT_FALSE(g.primitives[1].closed);
    // Blanking shows up as alpha 0 on the point, while the lit green point 3 has its 255 scaled to
    // 1.
    EXPECT_EQ(g.colors.at(2).a, 0.0f);
    EXPECT_EQ(g.colors.at(3).g, 1.0f);
    expectUnitBox(node);
    EXPECT_TRUE(node.hostErrors().empty());

    // Raw output no longer splits at blanked points: all five go into one primitive.
    node.setPar("Outputrawpoints", "on");
    node.cook();
    ASSERT_EQ(node.sopOutput().primitives.size(), 1u);
    EXPECT_EQ(node.sopOutput().primitives[0].pointIndices.size(), 5u);

    // Frame counts from 0, so 1 picks the second frame with its two points.
    node.setParValue("Frame", 1);
    node.cook();
    EXPECT_EQ(node.sopOutput().points.size(), 2u);

    // At or beyond the frame count: nothing but the bounding box.
    for (int frame : {2, 3, 1000}) {
        node.setParValue("Frame", frame);
        node.cook();
        EXPECT_TRUE(node.sopOutput().points.empty());
        EXPECT_TRUE(node.sopOutput().primitives.empty());
        expectUnitBox(node);
        // The channel tells how many frames the file has, not whether the chosen one exists.
        EXPECT_EQ(channels(node).frames, 2.0f);
    }
    EXPECT_TRUE(node.hostErrors().empty());
}

TEST(PointreadOperator, FailedLoadsWaitForAPathChangeOrReload) {
    TempFolder folder;
    // Only the name is made here. The file does not exist yet, so the first load must fail.
    const std::filesystem::path file = folder.path() / "later.ild";
    const std::string path = TempFolder::utf8(file);
    Node node("pointread1", pointread());
    node.setPar("File", path);
    node.cook();
    EXPECT_EQ(node.error(), std::string("Unable to load file: ") + kOpenMessage);
    EXPECT_EQ(node.popup(), std::string("Unable to load file: ") + kOpenMessage);
    Channels c = channels(node);
    // file_loaded is 1 even though the load failed. It has to be read together with file_error,
    // and only an empty File brings it back to 0.
    EXPECT_EQ(c.loaded, 1.0f);
    EXPECT_EQ(c.error, 1.0f);
    EXPECT_EQ(c.frames, 0.0f);
    expectUnitBox(node);

    // The file appears, but an unchanged path is not read again...
    folder.write("later.ild", twoFrames());
    node.cook();
    EXPECT_EQ(channels(node).error, 1.0f);
    EXPECT_TRUE(node.sopOutput().points.empty());
    // ...until Reload is pressed.
    node.pulse("Reload");
    node.cook();
    EXPECT_EQ(node.error(), "");
    EXPECT_EQ(channels(node).frames, 2.0f);

    // Reload with the same path picks up what changed on disk.
    IldaWriter one;
    one.frame(1, {lit(0, 0, 1, 1, 1)}).end();
    folder.write("later.ild", one.bytes());
    // The file now holds one frame, but without a pulse the node keeps showing the two it read
    // before.
    node.cook();
    EXPECT_EQ(channels(node).frames, 2.0f);
    node.pulse("Reload");
    node.cook();
    EXPECT_EQ(channels(node).frames, 1.0f);

    // A bad file, then clearing File: nothing loaded, but the old message stays.
    node.setPar("File", folder.write("bad.ild", {'I', 'L', 'D', 'A', 0, 0, 0, 3}));
    node.cook();
    EXPECT_EQ(node.error(), "Unable to load file: Invalid ILDA header.");
    node.setPar("File", "");
    node.cook();
    c = channels(node);
    EXPECT_EQ(c.loaded, 0.0f);
    EXPECT_EQ(c.error, 0.0f);
    EXPECT_EQ(c.frames, 0.0f);
    EXPECT_EQ(node.popup(), "No file loaded.");
    // The error text and the file_error channel part ways here: the channel is back to 0 while the
    // text remains. A later successful load clears the text, as the Reload step above shows.
    EXPECT_EQ(node.error(), "Unable to load file: Invalid ILDA header.");
    EXPECT_TRUE(node.hostErrors().empty());
}

TEST(PointreadOperator, PaletteOnlyFileLoadsWithNoFrames) {
    IldaWriter w;
    // A palette section is not a frame, so the count stays 0 and the load still succeeds. The
    // reported format is the 1 given to end().
    w.palette({{1, 2, 3}}).end(1);
    TempFolder folder;
    const std::string path = folder.write("palette.ild", w.bytes());
    Node node("pointread1", pointread());
    node.setPar("File", path);
    node.cook();
    EXPECT_EQ(node.error(), "");
    EXPECT_EQ(channels(node).frames, 0.0f);
    EXPECT_EQ(node.popup(), "Loaded file: " + path + "\n\nILDA format: 1\nNumber of frames: 0\n");
}

TEST(PointreadOperator, RefusesPathsThatAreNotRegularFiles) {
    TempFolder folder;
    // The first path is the temporary folder itself, a directory.
    std::vector<std::string> paths = {TempFolder::utf8(folder.path())};
    const std::filesystem::path fifo = folder.path() / "pipe.ild";
    const std::string command = "mkfifo '" + fifo.string() + "' 2>/dev/null";
    // Where mkfifo is missing or fails, the test goes on with the directory alone. The quotes in
    // the command keep a folder name with spaces in one piece.
    if (std::system(command.c_str()) == 0 && std::filesystem::is_fifo(fifo)) {
        paths.push_back(TempFolder::utf8(fifo));
    }
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        Node node("pointread1", pointread());
        node.setPar("File", path);
        node.cook();  // a FIFO without a writer would block here
        // The message is the one for a failed open, not for a bad header, so the path is refused
        // before its content is parsed.
        EXPECT_EQ(node.error(), std::string("Unable to load file: ") + kOpenMessage);
    }
}

TEST(PointreadOperator, ValidatorRun) {
    const auto cookAndCheck = [](Node& node, std::mt19937& random) {
        // The values cover a negative frame, both frames of the sample file, the first ones past
        // its end and the largest 32-bit signed integer.
        const double frames[] = {-5, 0, 1, 2, 3, 1e6, 2147483647.0};
        node.setParValue("Frame", frames[random() % std::size(frames)]);
        node.setParValue("Outputrawpoints", random() % 2);
        node.cook();

        const Channels c = channels(node);
        const std::string error = node.error();
        // The text is checked only while the channel reports an error, because an old message may
        // remain after File is cleared. The reverse check, no error and therefore no text, would
        // not hold.
        if (c.error == 1.0f) {
            EXPECT_EQ(error.rfind("Unable to load file: ", 0), 0u) << error;
            EXPECT_EQ(c.frames, 0.0f);
        }
        EXPECT_NE(node.popup(), "");
        expectUnitBox(node);
        for (const auto& prim : node.sopOutput().primitives) {
            for (int32_t i : prim.pointIndices) {
                // A negative index fails too, since the cast turns it into a huge unsigned number.
                // The assertion leaves only this lambda.
                ASSERT_LT(static_cast<std::size_t>(i), node.sopOutput().points.size());
            }
        }
    };
    testing::validatorRun(pointread(), {"pointread", ".ild", twoFrames(), 4711}, cookAndCheck);
}

}  // namespace
}  // namespace qv::readers
