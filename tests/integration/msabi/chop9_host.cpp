// An MS-ABI host of CHOP API 9 (2023 generation): loads a CHOP plug-in as the real host does
// and drives it through every call the laser output operator answers, with a SOP carrying
// every laser point attribute and a grid-warp texture.
//   chop9_host PLUGIN.dll
#include "CHOP_CPlusPlusBase.h"
#include "tests/integration/msabi/runtime/call_log.h"
#include "tests/integration/msabi/runtime/console.h"
#include "tests/integration/msabi/runtime/guarded.h"
#include "tests/integration/msabi/runtime/host_main.h"
#include "tests/integration/msabi/runtime/parameter_list.h"
#include "tests/integration/msabi/runtime/plugin_module.h"
#include "tests/integration/msabi/v2023/host_context.h"
#include "tests/integration/msabi/v2023/host_inputs.h"
#include "tests/integration/msabi/v2023/host_parameter_manager.h"
#include "tests/integration/msabi/v2023/host_sop_input.h"
#include "tests/integration/msabi/v2023/host_string.h"
#include "tests/integration/msabi/v2023/host_top_input.h"

namespace qv::msabi {

using namespace v2023;

namespace {

constexpr int kMaxChannels = 64;
constexpr int kMaxSamples = 192000 / 60 + 1;
constexpr int kFps = 60;

// A closed square (red) and an open stroke (green) with every point attribute the laser
// output reads, one integer among them.
constexpr int kPoints = 7;
// Plain numbers: there is no C runtime to run the constructors of global SDK objects.
const float kXy[kPoints][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f},
                               {-0.25f, 0},    {0, 0.25f},    {0.25f, 0}};
const bool kRed[kPoints] = {true, true, true, true, false, false, false};
const int32_t kIndices[] = {0, 1, 2, 3, 4, 5, 6};

struct Attribute {
    const char* name;
    float value;
};
const Attribute kFloatAttributes[] = {
    {"QvtStepSizeFactor", 1.0f},    {"QvtCorner", 1.0f},
    {"QvtCornerHoldAdd", 0.1f},     {"QvtCornerHoldLookupFactor", 1.0f},
    {"QvtCornerPowerReduce", 0.0f}, {"QvtBrush", 0.0f}};
constexpr int kAttributes = 7;

// A uniform warp of (0.25, -0.125): exact in binary, so the shift reads back exactly.
constexpr uint32_t kWarpSize = 4;
constexpr float kWarpX = 0.25f;
constexpr float kWarpY = -0.125f;

struct Instance {
    TD::CHOP_CPlusPlusBase* chop = nullptr;
    HostInputs* inputs = nullptr;
};

// What one cook produced, for the checks.
struct CookResult {
    int channels = 0;
    int samples = 0;
    int markers = 0;
    int lit = 0;
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    const char* error = "";
};

const char* textOf(HostString* s) {
    return s->text()[0] ? s->text() : "(none)";
}

CookResult cook(Instance& node, int frame, bool print) {
    CookResult result;
    TD::CHOP_GeneralInfo general{};
    guarded("getGeneralInfo", [&] { node.chop->getGeneralInfo(&general, node.inputs, nullptr); });
    callLog().expect(general.timeslice, "frame %d: the laser output is not time-sliced", frame);

    TD::CHOP_OutputInfo info{};
    bool sized = false;
    guarded("getOutputInfo",
            [&] { sized = node.chop->getOutputInfo(&info, node.inputs, nullptr); });
    callLog().expect(sized, "frame %d: getOutputInfo gave no size", frame);
    if (!sized || info.numChannels < 1 || info.numChannels > kMaxChannels || info.sampleRate <= 0)
        return result;
    result.channels = info.numChannels;
    result.samples = static_cast<int>(info.sampleRate) / kFps;
    if (result.samples > kMaxSamples)
        result.samples = kMaxSamples;

    static HostString* names[kMaxChannels];
    const char* nameTexts[kMaxChannels] = {};
    for (int i = 0; i < info.numChannels; ++i) {
        if (names[i] == nullptr)
            names[i] = new HostString;
        names[i]->clear();
        guarded("getChannelName",
                [&] { node.chop->getChannelName(i, names[i], node.inputs, nullptr); });
        callLog().expect(names[i]->sets() == 1, "channel %d: its name was set %d times", i,
                         names[i]->sets());
        nameTexts[i] = names[i]->text();
    }
    if (print) {
        say("  channels:");
        for (int i = 0; i < info.numChannels; ++i)
            say(" %s", nameTexts[i]);
        say("\n");
    }
    static const char* const kStream[] = {"x", "y", "r", "g", "b"};
    for (int i = 0; i < 5 && i < info.numChannels; ++i)
        callLog().expect(sameText(nameTexts[i], kStream[i]), "channel %d is \"%s\", not %s", i,
                         nameTexts[i], kStream[i]);

    static float* buffers[kMaxChannels];
    for (int i = 0; i < info.numChannels; ++i) {
        if (buffers[i] == nullptr)
            buffers[i] = new float[kMaxSamples];
        for (int s = 0; s < kMaxSamples; ++s)
            buffers[i][s] = 12345.0f;  // every sample must be written
    }
    TD::CHOP_Output output(info.numChannels, result.samples, info.sampleRate,
                           static_cast<uint32_t>(frame * result.samples), buffers, nameTexts);
    guarded("execute", [&] { node.chop->execute(&output, node.inputs, nullptr); });

    for (int s = 0; s < result.samples && info.numChannels >= 5; ++s) {
        const float x = buffers[0][s], y = buffers[1][s];
        const float r = buffers[2][s], g = buffers[3][s], b = buffers[4][s];
        for (int c = 0; c < info.numChannels; ++c)
            callLog().expect(buffers[c][s] != 12345.0f, "frame %d: channel %d sample %d unwritten",
                             frame, c, s);
        if (r == -1.0f && g == -1.0f && b == -1.0f) {
            ++result.markers;
        } else if (r > 0.0f || g > 0.0f || b > 0.0f) {
            ++result.lit;
            result.minX = x < result.minX ? x : result.minX;
            result.maxX = x > result.maxX ? x : result.maxX;
            result.minY = y < result.minY ? y : result.minY;
            result.maxY = y > result.maxY ? y : result.maxY;
        }
    }

    int32_t infoChannels = 0;
    guarded("getNumInfoCHOPChans", [&] { infoChannels = node.chop->getNumInfoCHOPChans(nullptr); });
    static HostString* infoNames[kMaxChannels];
    if (print)
        say("  info channels:\n");
    for (int32_t i = 0; i < infoChannels && i < kMaxChannels; ++i) {
        if (infoNames[i] == nullptr)
            infoNames[i] = new HostString;
        infoNames[i]->clear();
        TD::OP_InfoCHOPChan chan{};
        chan.name = infoNames[i];
        guarded("getInfoCHOPChan", [&] { node.chop->getInfoCHOPChan(i, &chan, nullptr); });
        callLog().expect(infoNames[i]->sets() == 1, "info channel %d has no name", i);
        if (print)
            say("    %s = %g\n", infoNames[i]->text(), static_cast<double>(chan.value));
    }

    TD::OP_InfoDATSize size{};
    bool table = false;
    guarded("getInfoDATSize", [&] { table = node.chop->getInfoDATSize(&size, nullptr); });
    if (table && size.rows >= 0 && size.cols >= 0 && size.rows < 256 && size.cols < 256) {
        const int lines = size.byColumn ? size.cols : size.rows;
        const int entries = size.byColumn ? size.rows : size.cols;
        if (print)
            say("  info table (%d x %d):\n", size.rows, size.cols);
        HostString* cells[256];
        for (int e = 0; e < entries; ++e)
            cells[e] = new HostString;
        for (int l = 0; l < lines; ++l) {
            TD::OP_InfoDATEntries row{};
            row.values = reinterpret_cast<TD::OP_String**>(cells);
            for (int e = 0; e < entries; ++e)
                cells[e]->clear();
            guarded("getInfoDATEntries",
                    [&] { node.chop->getInfoDATEntries(l, entries, &row, nullptr); });
            if (print) {
                say("   ");
                for (int e = 0; e < entries; ++e)
                    say("%s%s", e ? " | " : " ", cells[e]->text());
                say("\n");
            }
        }
    }

    static HostString* warning = new HostString;
    static HostString* error = new HostString;
    static HostString* popup = new HostString;
    warning->clear();
    error->clear();
    popup->clear();
    guarded("getWarningString", [&] { node.chop->getWarningString(warning, nullptr); });
    guarded("getErrorString", [&] { node.chop->getErrorString(error, nullptr); });
    guarded("getInfoPopupString", [&] { node.chop->getInfoPopupString(popup, nullptr); });
    result.error = error->text();
    if (print)
        say("  warning: %s\n  error: %s\n  popup: %s\n", textOf(warning), textOf(error),
            textOf(popup));
    return result;
}

}  // namespace

int hostMain(int argc, char** argv) {
    if (argc != 2) {
        say("usage: chop9_host PLUGIN.dll\n");
        return 2;
    }
    static const char* const kExports[3] = {"FillCHOPPluginInfo", "CreateCHOPInstance",
                                            "DestroyCHOPInstance"};
    PluginModule module;
    if (!module.load(argv[1], kExports))
        return callLog().finish("chop9_host");
    const auto fill = reinterpret_cast<FILLCHOPPLUGININFO>(module.entry(0));
    const auto create = reinterpret_cast<CREATECHOPINSTANCE>(module.entry(1));
    const auto destroy = reinterpret_cast<DESTROYCHOPINSTANCE>(module.entry(2));

    // Every text of the plug-in info, through the host's strings.
    auto* pluginInfo = new TD::CHOP_PluginInfo;
    HostString* texts[6];
    for (auto*& t : texts)
        t = new HostString;
    TD::OP_CustomOPInfo& op = pluginInfo->customOPInfo;
    op.opType = texts[0];
    op.opLabel = texts[1];
    op.opIcon = texts[2];
    op.authorName = texts[3];
    op.authorEmail = texts[4];
    op.pythonVersion = texts[5];
    guarded("FillCHOPPluginInfo", [&] { fill(pluginInfo); });
    say("node n: CHOP \"%s\" (%s), API %d, version %d.%d\n", texts[0]->text(), texts[1]->text(),
        pluginInfo->apiVersion, op.majorVersion, op.minorVersion);
    int textsSet = 0;
    for (auto* t : texts)
        textsSet += t->sets();
    say("  texts set: %d (type, label, icon, author, e-mail, Python: %d %d %d %d %d %d)\n",
        textsSet, texts[0]->sets(), texts[1]->sets(), texts[2]->sets(), texts[3]->sets(),
        texts[4]->sets(), texts[5]->sets());
    callLog().expect(pluginInfo->apiVersion == TD::CHOPCPlusPlusAPIVersion, "API version %d",
                     pluginInfo->apiVersion);
    callLog().expect(texts[0]->sets() == 1 && texts[1]->sets() == 1,
                     "the operator type and label were not set once each");

    // The node: its path, the plug-in's folder and a context that traps every call.
    auto* nodeInfo = new TD::OP_NodeInfo{};
    nodeInfo->opPath = "/msabi/n";
    nodeInfo->opId = 7;
    nodeInfo->pluginPath = "Z:\\";
    nodeInfo->context = new HostContext;
    nodeInfo->cookCount = 0;

    Instance node;
    guarded("CreateCHOPInstance", [&] { node.chop = create(nodeInfo); });
    callLog().expect(node.chop != nullptr, "CreateCHOPInstance gave no instance");
    if (node.chop == nullptr)
        return callLog().finish("chop9_host");

    auto* list = new ParameterList;
    auto* manager = new HostParameterManager(*list);
    guarded("setupParameters", [&] { node.chop->setupParameters(manager, nullptr); });
    say("  parameters:\n");
    list->print();
    callLog().expect(list->count() > 0, "no parameter declared");

    auto* attributes = new TD::SOP_CustomAttribData[kAttributes];
    static float floatValues[kAttributes][kPoints];
    static int32_t dgc[kPoints];
    for (int a = 0; a < kAttributes - 1; ++a) {
        for (float& v : floatValues[a])
            v = kFloatAttributes[a].value;
        attributes[a] =
            TD::SOP_CustomAttribData(kFloatAttributes[a].name, 1, TD::AttribType::Float);
        attributes[a].floatData = floatValues[a];
    }
    for (int32_t& v : dgc)
        v = 1;
    attributes[kAttributes - 1] = TD::SOP_CustomAttribData("QvtDGC", 1, TD::AttribType::Int);
    attributes[kAttributes - 1].intData = dgc;
    auto* primitives = new TD::SOP_PrimitiveInfo[2];
    primitives[0].numVertices = 4;
    primitives[0].pointIndices = kIndices;
    primitives[0].type = TD::PrimitiveType::Polygon;
    primitives[0].pointIndicesOffset = 0;
    primitives[0].isClosed = true;
    primitives[1].numVertices = 3;
    primitives[1].pointIndices = kIndices + 4;
    primitives[1].type = TD::PrimitiveType::Polygon;
    primitives[1].pointIndicesOffset = 4;
    primitives[1].isClosed = false;
    auto* positions = new TD::Position[kPoints];
    auto* colors = new TD::Color[kPoints];
    for (int i = 0; i < kPoints; ++i) {
        positions[i] = TD::Position(kXy[i][0], kXy[i][1], 0.0f);
        colors[i] = kRed[i] ? TD::Color(1, 0, 0, 1) : TD::Color(0, 1, 0, 1);
    }
    auto* sop = new HostSopInput(positions, colors, kPoints, primitives, kIndices, 2, attributes,
                                 kAttributes);

    auto* texels = new float[kWarpSize * kWarpSize * 2];
    for (uint32_t i = 0; i < kWarpSize * kWarpSize; ++i) {
        texels[2 * i] = kWarpX;
        texels[2 * i + 1] = kWarpY;
    }
    auto* top = new HostTopInput(texels, kWarpSize, kWarpSize);
    node.inputs = new HostInputs(*list, sop, top);

    // First without geometry: the node shows its error.
    const CookResult empty = cook(node, 0, false);
    say("frame 0 without a SOP: error \"%s\"\n", empty.error);
    callLog().expect(sameText(empty.error, "Requires a SOP source."),
                     "without a SOP the error is \"%s\"", empty.error);

    list->setText("Sop", "/msabi/geometry");
    const CookResult plain = cook(node, 1, false);
    say("frame 1: %d channels, %d samples, %d markers, %d lit, x %g..%g, y %g..%g\n",
        plain.channels, plain.samples, plain.markers, plain.lit, plain.minX, plain.maxX, plain.minY,
        plain.maxY);
    callLog().expect(plain.error[0] == 0, "frame 1: error \"%s\"", plain.error);
    callLog().expect(plain.samples == 800, "frame 1: %d samples, not 800 (48 kHz at 60 fps)",
                     plain.samples);
    callLog().expect(plain.markers >= 1, "frame 1: no frame marker");
    // The square's corners are drawn exactly.
    const auto near = [](float a, float b) { return a - b < 1e-4f && b - a < 1e-4f; };
    callLog().expect(plain.lit > 0 && near(plain.minX, -0.5f) && near(plain.maxX, 0.5f) &&
                         near(plain.minY, -0.5f) && near(plain.maxY, 0.5f),
                     "frame 1: the lit samples do not span the square");
    // Asked by name; a by-index call here would be the by-name call in the other overload's slot.
    callLog().expect(sop->byName() >= kAttributes && sop->byIndex() == 0,
                     "the custom attributes were asked for %d times by name, %d by index",
                     sop->byName(), sop->byIndex());

    list->setNumber("Enablegridwarp", 1);
    list->setText("Gridwarp", "/msabi/warp");
    CookResult warped;
    int frames = 2;
    for (; frames < 12; ++frames)
        warped = cook(node, frames, frames == 11);
    say("frame 11 warped: %d samples, %d markers, %d lit, x %g..%g, y %g..%g\n", warped.samples,
        warped.markers, warped.lit, warped.minX, warped.maxX, warped.minY, warped.maxY);
    callLog().expect(warped.error[0] == 0, "frame 11: error \"%s\"", warped.error);
    callLog().expect(top->downloads() >= 1, "the grid warp texture was never downloaded");
    // The warp shows as an exact shift of the corners.
    callLog().expect(warped.lit > 0 && near(warped.minX, plain.minX + kWarpX) &&
                         near(warped.maxX, plain.maxX + kWarpX) &&
                         near(warped.minY, plain.minY + kWarpY) &&
                         near(warped.maxY, plain.maxY + kWarpY),
                     "frame 11: the lit samples are not moved by (%g, %g)", kWarpX, kWarpY);
    callLog().expect(top->references() >= 1, "the plug-in holds no reference on its download");

    guarded("DestroyCHOPInstance", [&] { destroy(node.chop); });
    say("downloads: %d, references held after Destroy: %d\n", top->downloads(), top->references());
    callLog().expect(top->references() == 0, "%d download references left after Destroy",
                     top->references());
    module.unload();
    return callLog().finish("chop9_host");
}

}  // namespace qv::msabi
