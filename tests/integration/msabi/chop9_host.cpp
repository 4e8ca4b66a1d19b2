// An MS-ABI host of CHOP API 9 (2023 generation): loads a CHOP plug-in as the real host does
// and drives it through every call the laser output operator answers, with a SOP carrying
// every laser point attribute and colours of each class, lookup and colour-space CHOPs and a
// grid-warp texture (served_inputs.h). It dumps every sample of every cook for the comparison
// with the stand-in host's run of the same inputs; --change serves one vertex colour
// differently, which that comparison must see.
//   chop9_host PLUGIN.dll [--change]
#include "CHOP_CPlusPlusBase.h"
#include "tests/integration/msabi/runtime/call_log.h"
#include "tests/integration/msabi/runtime/console.h"
#include "tests/integration/msabi/runtime/dump_line.h"
#include "tests/integration/msabi/runtime/guarded.h"
#include "tests/integration/msabi/runtime/host_main.h"
#include "tests/integration/msabi/runtime/parameter_list.h"
#include "tests/integration/msabi/runtime/plugin_module.h"
#include "tests/integration/msabi/served_inputs.h"
#include "tests/integration/msabi/v2023/host_context.h"
#include "tests/integration/msabi/v2023/host_dynamic_menu_info.h"
#include "tests/integration/msabi/v2023/host_inputs.h"
#include "tests/integration/msabi/v2023/host_parameter_manager.h"
#include "tests/integration/msabi/v2023/host_sop_input.h"
#include "tests/integration/msabi/v2023/host_string.h"
#include "tests/integration/msabi/v2023/host_top_input.h"

namespace qv::msabi {

using namespace v2023;

namespace {

// Size of the per-channel tables in readInfo and cook. The info loop stops at it, and outputShape
// refuses a wider output, so neither indexes past the end.
constexpr int kMaxChannels = 64;
// Samples in one frame at 192000 samples a second, plus one. If kFps were 60 this would be 3201.
// cook cuts longer frames down to it, because its buffers are allocated once at this length.
constexpr int kMaxSamples = 192000 / served::kFps + 1;

// The plug-in's instance and what it is served. hostMain fills chop first and the other two once
// the inputs are built. readInfo needs only chop, outputShape needs inputs as well, and cook needs
// all three.
struct Instance {
    TD::CHOP_CPlusPlusBase* chop = nullptr;
    HostInputs* inputs = nullptr;
    HostTopInput* top = nullptr;
};

// The calls a host makes to show a node: info channels, info table, warning, error and popup.
// Dumped after a cook; the error text is returned.
const char* readInfo(Instance& node, bool dump) {
    // Starts at 0, so that the loop below asks for no channel when the call leaves the count
    // alone.
    int32_t infoChannels = 0;
    guarded("getNumInfoCHOPChans", [&] { infoChannels = node.chop->getNumInfoCHOPChans(nullptr); });
    // The strings are static and made on first use, so later cooks reuse them. Each is cleared
    // before its call, since the check below expects exactly one set for that call and not a
    // running total.
    static HostString* infoNames[kMaxChannels];
    for (int32_t i = 0; i < infoChannels && i < kMaxChannels; ++i) {
        if (infoNames[i] == nullptr)
            infoNames[i] = new HostString;
        infoNames[i]->clear();
        TD::OP_InfoCHOPChan chan{};
        chan.name = infoNames[i];
        guarded("getInfoCHOPChan", [&] { node.chop->getInfoCHOPChan(i, &chan, nullptr); });
        callLog().expect(infoNames[i]->sets() == 1, "info channel %d has no name", i);
        if (dump)
            DumpLine("info %s", infoNames[i]->text()).bits(chan.value);
    }

    TD::OP_InfoDATSize size{};
    bool table = false;
    guarded("getInfoDATSize", [&] { table = node.chop->getInfoDATSize(&size, nullptr); });
    // A table with 256 or more rows or columns is passed over without asking for its entries,
    // because the cell strings below have 256 slots. An empty table passes the test and simply
    // gives no lines or no entries.
    if (table && size.rows >= 0 && size.cols >= 0 && size.rows < 256 && size.cols < 256) {
        // The plug-in chooses whether it is asked by row or by column. A table of 5 rows and 2
        // columns takes 5 calls of 2 entries by row, but 2 calls of 5 entries when byColumn is
        // set, and the dump lines follow the same direction.
        const int lines = size.byColumn ? size.cols : size.rows;
        const int entries = size.byColumn ? size.rows : size.cols;
        static HostString* cells[256];
        // Only as many strings as this table needs are made. The slots are static, so a longer
        // line in a later cook adds the missing ones.
        for (int e = 0; e < entries; ++e) {
            if (cells[e] == nullptr)
                cells[e] = new HostString;
        }
        for (int l = 0; l < lines; ++l) {
            TD::OP_InfoDATEntries row{};
            // The cast reads an array of HostString pointers as one of OP_String pointers and
            // adjusts no address. It therefore relies on the OP_String part lying at the very
            // start of a HostString.
            row.values = reinterpret_cast<TD::OP_String**>(cells);
            // The same strings serve line after line. Without this, a cell the plug-in leaves
            // unset would be dumped with the text of the line before.
            for (int e = 0; e < entries; ++e)
                cells[e]->clear();
            guarded("getInfoDATEntries",
                    [&] { node.chop->getInfoDATEntries(l, entries, &row, nullptr); });
            if (dump) {
                DumpLine line("table");
                for (int e = 0; e < entries; ++e)
                    line.text("|").text(cells[e]->text());
            }
        }
    }

    // Static because the error text is returned as a pointer into its string. The caller must use
    // that text before the next readInfo, which clears the string again.
    static HostString* warning = new HostString;
    static HostString* error = new HostString;
    static HostString* popup = new HostString;
    warning->clear();
    error->clear();
    popup->clear();
    guarded("getWarningString", [&] { node.chop->getWarningString(warning, nullptr); });
    guarded("getErrorString", [&] { node.chop->getErrorString(error, nullptr); });
    // The popup is requested so that the call is exercised, but its text is left out of the dump.
    guarded("getInfoPopupString", [&] { node.chop->getInfoPopupString(popup, nullptr); });
    if (dump) {
        DumpLine("warning").text(warning->text());
        DumpLine("error").text(error->text());
    }
    return error->text();
}

// The output's shape as the host asks for it before a cook; false when it is unusable.
bool outputShape(Instance& node, TD::CHOP_OutputInfo& info) {
    // A failed expectation is recorded without changing the result here: an output that is not
    // time-sliced is reported, yet may still be cooked. Only the size, the channel count and the
    // rate decide what is returned.
    TD::CHOP_GeneralInfo general{};
    guarded("getGeneralInfo", [&] { node.chop->getGeneralInfo(&general, node.inputs, nullptr); });
    callLog().expect(general.timeslice, "the laser output is not time-sliced");
    bool sized = false;
    guarded("getOutputInfo",
            [&] { sized = node.chop->getOutputInfo(&info, node.inputs, nullptr); });
    callLog().expect(sized, "getOutputInfo gave no size");
    return sized && info.numChannels >= 1 && info.numChannels <= kMaxChannels &&
           info.sampleRate > 0;
}

// One host frame: the downloads asked for in the last one arrive, the node cooks, and every
// sample it wrote and everything it reports is dumped. Returns the error text.
const char* cook(Instance& node, int frame) {
    // Comes before every plug-in call of the frame, so that a download requested during one cook
    // is there from the start of the next.
    node.top->deliverDownloads();
    TD::CHOP_OutputInfo info{};
    // An unusable shape ends the frame before execute. The text returned is neither empty nor the
    // missing-SOP message, so if this is the last frame of a phase, hostMain's check of the error
    // fails whichever kind of phase it is.
    if (!outputShape(node, info))
        return "(no output)";
    // The rate loses its fraction and the integer division drops the remainder. If kFps were 60, a
    // rate of 44100 would give 735 samples a frame.
    int samples = static_cast<int>(info.sampleRate) / served::kFps;
    if (samples > kMaxSamples)
        samples = kMaxSamples;

    static HostString* names[kMaxChannels];
    // Points into the static strings above. The texts are read again in every cook and stay in use
    // for execute and for the header line, so the strings must not be cleared in between.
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

    // Kept from cook to cook and allocated at full length, so a later phase with a higher rate
    // still fits.
    static float* buffers[kMaxChannels];
    for (int i = 0; i < info.numChannels; ++i) {
        if (buffers[i] == nullptr)
            buffers[i] = new float[kMaxSamples];
        // The marker goes over the whole buffer on every frame. Otherwise a sample the plug-in
        // skipped would still hold the previous frame's value and pass as written.
        for (int s = 0; s < kMaxSamples; ++s)
            buffers[i][s] = 12345.0f;  // every sample must be written
    }
    // The start index is the frame number times the frame's length: frame 3 of 800 samples starts
    // at 2400. Frames join up without a gap as long as the sample count stays the same.
    TD::CHOP_Output output(info.numChannels, samples, info.sampleRate,
                           static_cast<uint32_t>(frame * samples), buffers, nameTexts);
    guarded("execute", [&] { node.chop->execute(&output, node.inputs, nullptr); });

    {
        // The block ends this header's DumpLine before the first sample line begins.
        DumpLine line("cook %d %d %d", frame, info.numChannels, samples);
        for (int c = 0; c < info.numChannels; ++c)
            line.text(nameTexts[c]);
    }
    for (int s = 0; s < samples; ++s) {
        DumpLine line("s");
        for (int c = 0; c < info.numChannels; ++c) {
            // Compares with the marker exactly, so a plug-in that really produced 12345 would be
            // reported too. The value is dumped in either case, as its bits, so that even a
            // difference in the last binary digit shows in the comparison.
            callLog().expect(buffers[c][s] != 12345.0f, "frame %d: channel %d sample %d unwritten",
                             frame, c, s);
            line.bits(buffers[c][s]);
        }
    }
    return readInfo(node, true);
}

// A CHOP of the given channels, one array of `samples` values each.
TD::OP_CHOPInput* servedChop(const char* path, int channels, const char* const* names,
                             const float* const* data, int samples) {
    // The structure holds the pointers it is given and copies no samples or names, so path, names
    // and data must stay alive for as long as the CHOP is served.
    auto* chop = new TD::OP_CHOPInput{};
    chop->opPath = path;
    chop->opId = 60;
    chop->numChannels = channels;
    chop->numSamples = samples;
    chop->sampleRate = served::kFps;
    chop->startIndex = 0;
    chop->channelData = const_cast<const float**>(data);
    chop->nameData = const_cast<const char**>(names);
    chop->totalCooks = 1;
    return chop;
}

// Offers a one-channel CHOP under a parameter's name without touching the parameter itself;
// hostMain sets its text later, in the phases that use the lookups. The name table is static and
// the channel table is on the heap because the served CHOP points at both after this function
// returns.
void serveCurve(HostInputs& inputs, const char* parameter, const float* values, int samples) {
    static const char* const kName[1] = {"chan1"};
    const float** data = new const float*[1];
    data[0] = values;
    inputs.serveChop(parameter, servedChop("/msabi/curve", 1, kName, data, samples));
}

// A setting with a text is set as text, otherwise its number is used. Nothing here resets the
// list, so a parameter keeps its value through later phases until one of them sets it again.
void apply(ParameterList& list, const served::Setting* settings, int count) {
    for (int i = 0; i < count; ++i) {
        if (settings[i].text != nullptr)
            list.setText(settings[i].name, settings[i].text);
        else
            list.setNumber(settings[i].name, settings[i].value);
    }
}

}  // namespace

// Runs the plug-in's whole life in the order it depends on: load, plug-in info, create, declare
// parameters, build the inputs, query before cooking, cook the phases, destroy, unload. A wrong
// command line returns 2; after that the result comes from the call log, which collects failed
// expectations while the run goes on.
int hostMain(int argc, char** argv) {
    const bool change = argc == 3 && sameText(argv[2], "--change");
    if (argc != 2 && !change) {
        say("usage: chop9_host PLUGIN.dll [--change]\n");
        return 2;
    }
    // The order matters: entry(0), entry(1) and entry(2) below are cast to function types by their
    // position in this table.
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
    // The info structure holds only pointers to strings, so the host must attach its own before
    // the plug-in fills them in.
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
    // Adds up set calls, not distinct texts: one text set twice counts 2. The counts printed for
    // each string tell the two cases apart.
    int textsSet = 0;
    for (auto* t : texts)
        textsSet += t->sets();
    say("  texts set: %d (type, label, icon, author, e-mail, Python: %d %d %d %d %d %d)\n",
        textsSet, texts[0]->sets(), texts[1]->sets(), texts[2]->sets(), texts[3]->sets(),
        texts[4]->sets(), texts[5]->sets());
    callLog().expect(pluginInfo->apiVersion == TD::CHOPCPlusPlusAPIVersion, "API version %d",
                     pluginInfo->apiVersion);
    // Only the type and the label are required. The other four texts are reported by their counts
    // and not checked.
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
    // The expectation only records the failure, so a missing instance needs its own exit: every
    // step from here on calls through this pointer.
    if (node.chop == nullptr)
        return callLog().finish("chop9_host");

    auto* list = new ParameterList;
    // The manager and the inputs built further down refer to this one list, so what the plug-in
    // declares here and what the phases set later meet in the same place.
    auto* manager = new HostParameterManager(*list);
    guarded("setupParameters", [&] { node.chop->setupParameters(manager, nullptr); });
    say("  parameters:\n");
    list->print();
    callLog().expect(list->count() > 0, "no parameter declared");

    // The SOP: positions, two polygons, the seven attributes and colours of each class.
    auto* attributes = new TD::SOP_CustomAttribData[served::kFloatAttributes + 1];
    for (int a = 0; a < served::kFloatAttributes; ++a) {
        auto* values = new float[served::kPoints];
        for (int p = 0; p < served::kPoints; ++p)
            values[p] = served::floatAttribute(a, p);
        attributes[a] =
            TD::SOP_CustomAttribData(served::kFloatAttributeNames[a], 1, TD::AttribType::Float);
        // Set after the whole entry has been assigned, because that assignment would replace the
        // pointer.
        attributes[a].floatData = values;
    }
    auto* dgc = new int32_t[served::kPoints];
    for (int p = 0; p < served::kPoints; ++p)
        dgc[p] = served::dgc(p);
    // The one integer attribute takes the last slot, after the float ones, which is why the array
    // and the count given to the SOP are kFloatAttributes + 1.
    attributes[served::kFloatAttributes] =
        TD::SOP_CustomAttribData(served::kDgcAttributeName, 1, TD::AttribType::Int);
    attributes[served::kFloatAttributes].intData = dgc;

    // Vertex i uses point i, so no point is shared and the two polygons divide the list between
    // them.
    auto* indices = new int32_t[served::kPoints];
    for (int i = 0; i < served::kPoints; ++i)
        indices[i] = i;
    auto* primitives = new TD::SOP_PrimitiveInfo[served::kPrimitives];
    primitives[0].numVertices = served::kSquareVertices;
    primitives[0].pointIndices = indices;
    primitives[0].type = TD::PrimitiveType::Polygon;
    primitives[0].pointIndicesOffset = 0;
    primitives[0].isClosed = true;
    // Takes all points the square leaves. With 12 points and 5 in the square, it would have 7
    // vertices starting at index 5. The pointer and pointIndicesOffset state the same start and
    // must change together.
    primitives[1].numVertices = served::kPoints - served::kSquareVertices;
    primitives[1].pointIndices = indices + served::kSquareVertices;
    primitives[1].type = TD::PrimitiveType::Polygon;
    primitives[1].pointIndicesOffset = served::kSquareVertices;
    primitives[1].isClosed = false;
    auto* positions = new TD::Position[served::kPoints];
    for (int i = 0; i < served::kPoints; ++i)
        positions[i] = TD::Position(served::kXy[i][0], served::kXy[i][1], 0.0f);
    // One table for each colour class, indexed by the value of ColorClass and as long as
    // colorCount says for that class. All are built up front, and the phases choose among them.
    TD::Color* colors[3];
    for (int k = 0; k < 3; ++k) {
        const auto kind = static_cast<served::ColorClass>(k);
        colors[k] = new TD::Color[served::colorCount(kind)];
        for (int i = 0; i < served::colorCount(kind); ++i) {
            float c[4];
            served::color(kind, i, c);
            colors[k][i] = TD::Color(c[0], c[1], c[2], c[3]);
        }
    }
    // 1/256 is a power of two, a small step that a float holds exactly. It alters one vertex
    // colour only, so it can show only in phases that serve colours by vertex.
    if (change)
        colors[static_cast<int>(served::ColorClass::Vertex)][2].g += 1.0f / 256;
    auto* sop = new HostSopInput(positions, served::kPoints, primitives, indices,
                                 served::kPrimitives, attributes, served::kFloatAttributes + 1);

    // Two floats for each texel, row after row. With a width of 4, the texel at x 1, y 2 fills
    // elements 18 and 19. The reference run pushes its values in this same order.
    auto* texels = new float[served::kWarpSize * served::kWarpSize * 2];
    for (uint32_t y = 0; y < served::kWarpSize; ++y) {
        for (uint32_t x = 0; x < served::kWarpSize; ++x) {
            texels[2 * (y * served::kWarpSize + x)] = served::warpTexel(x, y, 0);
            texels[2 * (y * served::kWarpSize + x) + 1] = served::warpTexel(x, y, 1);
        }
    }
    node.top = new HostTopInput(texels, served::kWarpSize, served::kWarpSize);
    node.inputs = new HostInputs(*list, sop, node.top);
    serveCurve(*node.inputs, served::kCornerHoldChop, served::kCornerHoldCurve,
               served::kCornerHoldSamples);
    serveCurve(*node.inputs, served::kPowerReduceChop, served::kPowerReduceCurve,
               served::kPowerReduceSamples);
    serveCurve(*node.inputs, served::kBrightnessChop, served::kBrightnessCurve,
               served::kBrightnessSamples);
    const float** spaceData = new const float*[served::kColorSpaceChannels];
    // Each channel is a single sample, so its data pointer goes straight to its own element of the
    // table and the CHOP is served with a length of 1.
    for (int c = 0; c < served::kColorSpaceChannels; ++c)
        spaceData[c] = &served::kColorSpace[c];
    node.inputs->serveChop(served::kColorSpaceChop,
                           servedChop("/msabi/colorspace", served::kColorSpaceChannels,
                                      served::kColorSpaceNames, spaceData, 1));

    // Before the first cook the host shows the node and asks for its menus; the operator
    // declares no dynamic menu and no pulse, so neither call may change what it cooks.
    TD::CHOP_OutputInfo shape{};
    // The result is not needed here. The call is made for its place before the first cook and for
    // the expectations inside it.
    outputShape(node, shape);
    // Nothing is dumped, because the reference run discards what it reads at this point and an
    // extra line would upset the comparison.
    readInfo(node, false);
    auto* menu = new HostDynamicMenuInfo(node.chop, "Outputformat");
    guarded("buildDynamicMenu", [&] { node.chop->buildDynamicMenu(node.inputs, menu, nullptr); });
    callLog().expect(menu->entries() == 0, "%d entries added to a menu that is not dynamic",
                     menu->entries());
    guarded("pulsePressed", [&] { node.chop->pulsePressed("Reset", nullptr); });

    // Counts on through all phases, since cook derives the start index of the samples from it.
    int frame = 0;
    // Phases build on one another: a served SOP, a lookup or a setting stays in place afterwards.
    // A phase that expects the missing-SOP error must therefore come before the first one with a
    // SOP, unless its own settings clear the parameter.
    for (const served::Phase& phase : served::kPhases) {
        apply(*list, phase.settings, phase.numSettings);
        if (phase.sop) {
            list->setText("Sop", "/msabi/geometry");
            // The number of the colour class picks both the table and the attribute set, so kSets
            // must list its sets in the order of ColorClass.
            const int k = static_cast<int>(phase.colors);
            static const TD::AttribSet kSets[3] = {TD::AttribSet::Point, TD::AttribSet::Vertex,
                                                   TD::AttribSet::Primitive};
            sop->serveColors(kSets[k], colors[k], served::colorCount(phase.colors));
        }
        if (phase.lookupChops) {
            list->setText(served::kCornerHoldChop, "/msabi/cornerhold");
            list->setText(served::kPowerReduceChop, "/msabi/reduce");
            list->setText(served::kBrightnessChop, "/msabi/brightness");
        }
        if (phase.colorSpaceAndWarp) {
            list->setText(served::kColorSpaceChop, "/msabi/colorspace");
            list->setText("Gridwarp", "/msabi/warp");
        }
        const char* error = "";
        // Each frame's error is in the dump, but only the last one is kept for the check below, so
        // a plug-in has the phase's earlier frames to settle.
        for (int i = 0; i < served::kPhaseFrames; ++i, ++frame)
            error = cook(node, frame);
        // The loop has already moved past the last frame, hence the minus one.
        say("frames to %d, %s: error \"%s\"\n", frame - 1, phase.what, error);
        if (phase.sop)
            callLog().expect(error[0] == 0, "%s: error \"%s\"", phase.what, error);
        else
            callLog().expect(sameText(error, "Requires a SOP source."),
                             "without a SOP the error is \"%s\"", error);
    }
    // Asked by name; a by-index call here would be the by-name call in the other overload's slot.
    callLog().expect(sop->byName() >= served::kFloatAttributes + 1 && sop->byIndex() == 0,
                     "the custom attributes were asked for %d times by name, %d by index",
                     sop->byName(), sop->byIndex());
    callLog().expect(node.top->downloads() >= 1, "the grid warp texture was never downloaded");
    // Has to be asked while the instance is alive, because after Destroy the same count is
    // expected to be 0.
    callLog().expect(node.top->references() >= 1, "the plug-in holds no reference on its download");

    guarded("DestroyCHOPInstance", [&] { destroy(node.chop); });
    say("downloads: %d, references held after Destroy: %d\n", node.top->downloads(),
        node.top->references());
    callLog().expect(node.top->references() == 0, "%d download references left after Destroy",
                     node.top->references());
    // The instance's code lives in the module, so unloading comes after Destroy.
    module.unload();
    return callLog().finish("chop9_host");
}

}  // namespace qv::msabi
