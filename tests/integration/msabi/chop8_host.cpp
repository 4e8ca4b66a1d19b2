// An MS-ABI host of CHOP API 8 (2020 generation): loads a CHOP plug-in as the real host does
// and feeds it a laser stream with frame markers, as the visualiser operator takes it; what
// it sends to the previewer arrives on 127.0.0.1:8300.
//   chop8_host PLUGIN.dll
#include "CHOP_CPlusPlusBase.h"
#include "tests/integration/msabi/runtime/call_log.h"
#include "tests/integration/msabi/runtime/console.h"
#include "tests/integration/msabi/runtime/guarded.h"
#include "tests/integration/msabi/runtime/host_main.h"
#include "tests/integration/msabi/runtime/loopback_receiver.h"
#include "tests/integration/msabi/runtime/parameter_list.h"
#include "tests/integration/msabi/runtime/plugin_module.h"
#include "tests/integration/msabi/runtime/win32_api.h"
#include "tests/integration/msabi/v2020/host_inputs.h"
#include "tests/integration/msabi/v2020/host_parameter_manager.h"
#include "tests/integration/msabi/v2020/info_calls.h"
#include "tests/integration/msabi/v2020/plugin_texts.h"

namespace qv::msabi {

using namespace v2020;

namespace {

constexpr int kRate = 48000;
constexpr int kSlice = kRate / 60;
// A frame is a square of this many samples, its first one the frame marker.
constexpr int kFrame = 200;
constexpr int kCooks = 10;
constexpr uint16_t kPreviewerPort = 8300;

// The input CHOP: x, y, r, g, b of one cook's slice, continuing the stream of earlier cooks.
struct StreamInput {
    float* data[5];
    const char* names[5] = {"x", "y", "r", "g", "b"};
    OP_CHOPInput chop{};

    StreamInput() {
        for (auto*& d : data)
            d = new float[kSlice];
        chop.opPath = "/msabi/stream";
        chop.opId = 51;
        chop.numChannels = 5;
        chop.numSamples = kSlice;
        chop.sampleRate = kRate;
        chop.channelData = const_cast<const float**>(data);
        chop.nameData = names;
    }

    void fill(int cook) {
        for (int i = 0; i < kSlice; ++i) {
            const int at = (cook * kSlice + i) % kFrame;
            const float t = static_cast<float>(at) / kFrame;
            // Round the square's four sides, a quarter of the frame each.
            const int side = at * 4 / kFrame;
            const float u = t * 4 - static_cast<float>(side);
            const float xs[4] = {-0.5f + u, 0.5f, 0.5f - u, -0.5f};
            const float ys[4] = {-0.5f, -0.5f + u, 0.5f, 0.5f - u};
            data[0][i] = xs[side];
            data[1][i] = ys[side];
            const float colour = at == 0 ? -1.0f : 1.0f;
            data[2][i] = colour;
            data[3][i] = at == 0 ? -1.0f : 0.5f;
            data[4][i] = at == 0 ? -1.0f : 0.0f;
        }
        chop.startIndex = cook * kSlice;
        chop.totalCooks = cook + 1;
    }
};

}  // namespace

int hostMain(int argc, char** argv) {
    if (argc != 2) {
        say("usage: chop8_host PLUGIN.dll\n");
        return 2;
    }
    LoopbackReceiver previewer;
    if (!previewer.open(kPreviewerPort))
        return callLog().finish("chop8_host");

    static const char* const kExports[3] = {"FillCHOPPluginInfo", "CreateCHOPInstance",
                                            "DestroyCHOPInstance"};
    PluginModule module;
    if (!module.load(argv[1], kExports))
        return callLog().finish("chop8_host");
    fillPluginInfo(reinterpret_cast<FILLCHOPPLUGININFO>(module.entry(0)), "CHOP",
                   CHOPCPlusPlusAPIVersion);
    const auto create = reinterpret_cast<CREATECHOPINSTANCE>(module.entry(1));
    const auto destroy = reinterpret_cast<DESTROYCHOPINSTANCE>(module.entry(2));

    auto* nodeInfo = new OP_NodeInfo{};
    nodeInfo->opPath = "/msabi/n";
    nodeInfo->opId = 8;
    nodeInfo->pluginPath = "Z:\\";
    CHOP_CPlusPlusBase* chop = nullptr;
    guarded("CreateCHOPInstance", [&] { chop = create(nodeInfo); });
    callLog().expect(chop != nullptr, "CreateCHOPInstance gave no instance");
    if (chop == nullptr)
        return callLog().finish("chop8_host");

    auto* list = new ParameterList;
    auto* manager = new HostParameterManager(*list);
    guarded("setupParameters", [&] { chop->setupParameters(manager, nullptr); });
    say("  parameters:\n");
    list->print();
    callLog().expect(list->count() > 0, "no parameter declared");

    // Only the previewer on loopback: the other visualisers are multicast targets.
    const char* const multicast[] = {"Sendcapture", "Senddepence", "Sendlightconverse",
                                     "Sendwysiwyg"};
    for (const char* toggle : multicast)
        list->setNumber(toggle, 0.0);
    list->setNumber("Sendqvglimpse", 1.0);

    auto* stream = new StreamInput;
    const OP_CHOPInput* wired[1] = {&stream->chop};
    auto* inputs = new HostInputs(*list, wired, 1);
    auto* output = new float[kSlice];
    auto* channelName = new HostString;
    InfoResult info;
    for (int cook = 0; cook < kCooks; ++cook) {
        stream->fill(cook);
        CHOP_GeneralInfo general{};
        guarded("getGeneralInfo", [&] { chop->getGeneralInfo(&general, inputs, nullptr); });
        CHOP_OutputInfo shape{};
        bool sized = false;
        guarded("getOutputInfo", [&] { sized = chop->getOutputInfo(&shape, inputs, nullptr); });
        // Unsized, the output takes the matched input's shape and names.
        int channels = stream->chop.numChannels;
        float rate = kRate;
        const char* const* names = stream->names;
        const char* own[1] = {};
        if (sized) {
            callLog().expect(shape.numChannels == 1, "%d output channels", shape.numChannels);
            channels = 1;
            rate = shape.sampleRate;
            channelName->clear();
            guarded("getChannelName",
                    [&] { chop->getChannelName(0, channelName, inputs, nullptr); });
            own[0] = channelName->text();
            names = own;
        }
        const int samples = general.timeslice ? static_cast<int>(rate) / 60 : 1;
        float* buffers[5] = {output, output, output, output, output};
        CHOP_Output out(channels, samples < 1 ? 1 : samples, rate, 0, buffers,
                        const_cast<const char**>(names));
        guarded("execute", [&] { chop->execute(&out, inputs, nullptr); });
        info = infoCalls(chop, cook == kCooks - 1);
        Sleep(5);
        previewer.drain();
    }
    previewer.drain();
    say("previewer datagrams: %d (%lld bytes)\n", previewer.datagrams(), previewer.bytes());
    callLog().expect(info.error[0] == 0, "error \"%s\"", info.error);
    callLog().expect(info.value("stream_count") == 1.0f, "stream_count is not 1");
    callLog().expect(info.value("marker_count") == 1.0f, "marker_count is not 1");
    // Every cook sends the latest whole frame once one has passed.
    callLog().expect(previewer.datagrams() >= kCooks - 1 && previewer.empty() == 0,
                     "%d previewer datagrams (%d empty) from %d cooks", previewer.datagrams(),
                     previewer.empty(), kCooks);

    guarded("DestroyCHOPInstance", [&] { destroy(chop); });
    module.unload();
    previewer.close();
    return callLog().finish("chop8_host");
}

}  // namespace qv::msabi
