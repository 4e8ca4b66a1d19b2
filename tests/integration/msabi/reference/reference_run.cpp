// The stand-in host's run of what an MS-ABI host serves a plug-in DLL (served_inputs.h): the
// same inputs and cooks through host/, the library behind qvhost, writing every output value
// in the dump format of the MS-ABI hosts, so that the two dumps compare line for line.
//   msabi_reference rayforge|glowscope DLL
//   msabi_reference reader DLL FILE
#include <bit>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "host/node.h"
#include "host/plugin_library.h"
#include "host/sop_geometry.h"
#include "host/top_texture.h"
#include "platform/udp_receiver.h"
#include "tests/integration/msabi/served_inputs.h"

namespace {

using namespace qv;
namespace served = qv::msabi::served;

// The prefix marks the lines that belong to the dump. They are compared as text with those of the
// MS-ABI hosts, so a change of word order, spacing or number format here has to be made there as
// well.
void dump(const std::string& line) {
    std::printf("dump> %s\n", line.c_str());
}

// " " and the word, appended; written so because GCC 12 warns falsely about `" " + string`.
void add(std::string& line, const std::string& word) {
    line += ' ';
    line += word;
}

// Writes the bits and not a decimal, so that nothing is lost to rounding: 1.0 becomes 3f800000,
// and -0.0 becomes 80000000 where 0.0 is 00000000.
std::string hex(float value) {
    char text[16];
    std::snprintf(text, sizeof text, "%08x", std::bit_cast<uint32_t>(value));
    return text;
}

// Chooses as the hosts do: the text if there is one, else the number. Both runs must read a
// setting alike or they would cook with different parameters.
void apply(host::Node& node, const served::Setting* settings, int count) {
    for (int i = 0; i < count; ++i) {
        if (settings[i].text != nullptr)
            node.setPar(settings[i].name, settings[i].text);
        else
            node.setParValue(settings[i].name, settings[i].value);
    }
}

// The info channels, the info table and the error and warning texts after a cook.
void dumpInfo(host::Node& node) {
    // Info channels, table, warning, error: the order in which the MS-ABI host writes them, which
    // a comparison line for line depends on.
    for (const auto& channel : node.infoChannels())
        dump("info " + channel.name + " " + hex(channel.value));
    const host::InfoTable table = node.infoTable();
    for (const auto& row : table.cells) {
        std::string line = "table";
        // The bar goes before every cell, the first included, so an empty cell still shows: the
        // cells a, nothing and b give "table | a |  | b".
        for (const auto& cell : row)
            line += " | " + cell;
        dump(line);
    }
    dump("warning " + node.warning());
    dump("error " + node.error());
}

// One header line, then one line for each sample holding that sample of every channel. An output
// of 3 channels and 800 samples gives 801 lines.
void dumpChop(const host::ChopChannels& out, int frame) {
    std::string line = "cook";
    add(line, std::to_string(frame));
    add(line, std::to_string(out.numChannels()));
    add(line, std::to_string(out.numSamples()));
    for (const auto& channel : out.channels)
        add(line, channel.name);
    dump(line);
    for (int32_t s = 0; s < out.numSamples(); ++s) {
        std::string row(1, 's');
        for (const auto& channel : out.channels)
            add(row, hex(channel.samples[static_cast<size_t>(s)]));
        dump(row);
    }
}

// Before the first cook the host already reads what the node reports.
void readBeforeFirstCook(host::Node& node) {
    // The results are dropped on purpose. The calls are made because the plug-in may change state
    // when asked, and the MS-ABI hosts ask at this point too.
    node.infoChannels();
    node.infoTable();
    node.warning();
    node.error();
    node.popup();
}

// Builds anew, for one colour class, the shape the MS-ABI host lays out in raw arrays. Both draw
// on the same served functions, so points, polygons and attributes must be added in the same
// order.
host::SopGeometry rayforgeGeometry(served::ColorClass kind) {
    host::SopGeometry g;
    for (const auto& xy : served::kXy)
        g.addPoint(xy[0], xy[1]);
    std::vector<int32_t> square, stroke;
    // The conditional picks the vector that receives the index: those below kSquareVertices go to
    // the closed square, the rest to the open stroke.
    for (int32_t i = 0; i < served::kPoints; ++i)
        (i < served::kSquareVertices ? square : stroke).push_back(i);
    g.addPolygon(square, true);
    g.addPolygon(stroke, false);
    g.colorClass = kind == served::ColorClass::Point    ? host::SopColorClass::Point
                   : kind == served::ColorClass::Vertex ? host::SopColorClass::Vertex
                                                        : host::SopColorClass::Primitive;
    // The number of colours depends on the class, so it comes from colorCount and not from the
    // number of points.
    for (int i = 0; i < served::colorCount(kind); ++i) {
        float c[4];
        served::color(kind, i, c);
        g.colors.push_back({c[0], c[1], c[2], c[3]});
    }
    for (int a = 0; a < served::kFloatAttributes; ++a) {
        std::vector<float> values;
        for (int p = 0; p < served::kPoints; ++p)
            values.push_back(served::floatAttribute(a, p));
        g.addFloatAttribute(served::kFloatAttributeNames[a], values);
    }
    std::vector<int32_t> dgc;
    for (int p = 0; p < served::kPoints; ++p)
        dgc.push_back(served::dgc(p));
    g.addIntAttribute(served::kDgcAttributeName, dgc);
    return g;
}

host::ChopChannels curve(const float* values, int count) {
    host::ChopChannels chop;
    chop.add("chan1", std::vector<float>(values, values + count));
    return chop;
}

// The node keeps its parameters and inputs between phases, as the MS-ABI host's list does, and
// each phase only adds or replaces some. The frame number runs on across phases because it is part
// of every header line.
int runRayforge(host::Node& node) {
    readBeforeFirstCook(node);
    int frame = 0;
    for (const served::Phase& phase : served::kPhases) {
        apply(node, phase.settings, phase.numSettings);
        if (phase.sop)
            node.setSop("Sop", rayforgeGeometry(phase.colors), "geometry");
        if (phase.lookupChops) {
            node.setChop(served::kCornerHoldChop,
                         curve(served::kCornerHoldCurve, served::kCornerHoldSamples), "cornerhold");
            node.setChop(served::kPowerReduceChop,
                         curve(served::kPowerReduceCurve, served::kPowerReduceSamples), "reduce");
            node.setChop(served::kBrightnessChop,
                         curve(served::kBrightnessCurve, served::kBrightnessSamples), "brightness");
        }
        if (phase.colorSpaceAndWarp) {
            host::ChopChannels space;
            for (int c = 0; c < served::kColorSpaceChannels; ++c)
                space.add(served::kColorSpaceNames[c], {served::kColorSpace[c]});
            node.setChop(served::kColorSpaceChop, space, "colorspace");
            // Pushed with x running fastest and the two channels side by side, which gives the
            // layout the host gets by computing its index.
            std::vector<float> texels;
            for (uint32_t y = 0; y < served::kWarpSize; ++y) {
                for (uint32_t x = 0; x < served::kWarpSize; ++x) {
                    texels.push_back(served::warpTexel(x, y, 0));
                    texels.push_back(served::warpTexel(x, y, 1));
                }
            }
            node.setTop("Gridwarp",
                        host::TopTexture::fromValues(served::kWarpSize, served::kWarpSize,
                                                     host::PixelFormat::RG32Float, texels),
                        "warp");
        }
        for (int i = 0; i < served::kPhaseFrames; ++i, ++frame) {
            node.cook(served::kFps);
            dumpChop(node.chopOutput(), frame);
            dumpInfo(node);
        }
    }
    return 0;
}

// Every datagram waiting on the previewer's port, as hex bytes. A cook sends a few; far more
// means something else sends there, and the comparison fails on them anyway.
void dumpDatagrams(platform::UdpReceiver& receiver) {
    constexpr int kMaxPerCook = 1000;
    for (int n = 0; n < kMaxPerCook; ++n) {
        // Waits up to 200 ms for a datagram and takes silence as the end of the cook's output.
        // Three datagrams therefore take four calls, the last of which runs into the wait.
        auto bytes = receiver.receive(std::chrono::milliseconds(200));
        if (!bytes)
            return;
        std::string line = "datagram";
        add(line, std::to_string(bytes->size()));
        line += ' ';
        char text[4];
        for (const uint8_t byte : *bytes) {
            // Two digits even for small bytes, so 10 is written 0a and byte boundaries stay clear
            // in the unbroken run of digits.
            std::snprintf(text, sizeof text, "%02x", byte);
            line += text;
        }
        dump(line);
    }
}

int runGlowscope(host::Node& node) {
    // Bound before the node cooks for the first time, so that datagrams from the first cook
    // already find a listener.
    auto receiver = platform::UdpReceiver::bindLoopback(served::kPreviewerPort);
    if (!receiver) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1:%u: %s\n", served::kPreviewerPort,
                     receiver.error().text.c_str());
        return 1;
    }
    apply(node, served::kStreamSettings, sizeof served::kStreamSettings / sizeof(served::Setting));
    readBeforeFirstCook(node);
    for (int cook = 0; cook < served::kStreamCooks; ++cook) {
        host::ChopChannels stream;
        stream.sampleRate = served::kStreamRate;
        // The slices follow on from each other: with 800 samples to a slice, cook 2 starts at
        // 1600, and the sample index below uses the same offset.
        stream.startIndex = cook * served::kStreamSlice;
        for (int c = 0; c < served::kStreamChannels; ++c) {
            std::vector<float> samples;
            for (int i = 0; i < served::kStreamSlice; ++i)
                samples.push_back(served::streamSample(cook * served::kStreamSlice + i, c));
            stream.add(served::kStreamNames[c], samples);
        }
        node.setInput(0, stream, "stream");
        node.cook(served::kFps);
        // Only the number of the cook is written, not its output samples. What is compared here is
        // the info and the datagrams, which are collected before the next cook so that they stand
        // under the cook that sent them.
        dump("cook " + std::to_string(cook));
        dumpInfo(node);
        dumpDatagrams(*receiver);
    }
    return 0;
}

// Cooks three times: with no file set, with the file, and once more after a reload pulse. Only the
// state after the last cook is dumped, so the earlier two show just through what they leave
// behind.
int runReader(host::Node& node, const char* file) {
    readBeforeFirstCook(node);
    node.cook(served::kFps);
    node.setPar("File", file);
    node.cook(served::kFps);
    node.pulse("Reload");
    node.cook(served::kFps);
    dumpInfo(node);
    const host::SopGeometry& g = node.sopOutput();
    dump("points " + std::to_string(g.points.size()));
    // Colours can be matched to points by index only when they are stored by point. For any other
    // class, or a list that is too short, a default SopColor is written, so that each point line
    // still has its seven values.
    const bool pointColors = g.colorClass == host::SopColorClass::Point;
    for (size_t i = 0; i < g.points.size(); ++i) {
        const auto& p = g.points[i];
        const host::SopColor c =
            pointColors && i < g.colors.size() ? g.colors[i] : host::SopColor{};
        std::string line = "p";
        for (const float v : {p.x, p.y, p.z, c.r, c.g, c.b, c.a})
            add(line, hex(v));
        dump(line);
    }
    for (const auto& a : g.customAttributes) {
        std::string line = "attribute";
        add(line, a.name);
        add(line, std::to_string(a.numComponents));
        // Integers are written in decimal and floats as bits, so the two kinds of attribute must
        // not be mixed up on either side of the comparison.
        if (a.type == host::SopAttributeType::Int) {
            for (const int32_t v : a.intValues)
                add(line, std::to_string(v));
        } else {
            for (const float v : a.floatValues)
                add(line, hex(v));
        }
        dump(line);
    }
    for (const auto& primitive : g.primitives) {
        std::string line = primitive.closed ? "closed" : "line";
        for (const int32_t index : primitive.pointIndices)
            add(line, std::to_string(index));
        dump(line);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Stays empty with fewer than three arguments, which leads to the usage text. Past that check
    // argv[2] exists, and in reader mode argv[3] does too.
    const std::string mode = argc >= 3 ? argv[1] : "";
    if (!(mode == "rayforge" || mode == "glowscope") && !(mode == "reader" && argc == 4)) {
        std::fprintf(stderr,
                     "usage: msabi_reference rayforge|glowscope DLL\n"
                     "       msabi_reference reader DLL FILE\n");
        return 2;
    }
    try {
        // Declared before the node, so it is destroyed after it: the node is gone before the
        // library it was made from.
        const host::PluginLibrary library = host::PluginLibrary::load(argv[2]);
        host::Node node("n", library);
        const int status = mode == "rayforge"    ? runRayforge(node)
                           : mode == "glowscope" ? runGlowscope(node)
                                                 : runReader(node, argv[3]);
        for (const auto& message : node.hostErrors())
            std::fprintf(stderr, "host error: %s\n", message.c_str());
        // A failure status from the run comes first. Otherwise any error the host noted turns a
        // finished run into 1, even though its dump is complete.
        return status != 0 ? status : node.hostErrors().empty() ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "msabi_reference: %s\n", e.what());
        return 1;
    }
}
