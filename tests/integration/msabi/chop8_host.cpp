// An MS-ABI host of CHOP API 8 (2020 generation): loads a CHOP plug-in as the real host does
// and feeds it a laser stream with frame markers (served_inputs.h), as the visualiser operator
// takes it. What it sends to the previewer arrives on 127.0.0.1:8300 and every datagram is
// dumped for the comparison with the stand-in host's run of the same stream; --change serves
// one sample differently, which that comparison must see.
//   chop8_host PLUGIN.dll [--change]
#include "CHOP_CPlusPlusBase.h"
#include "tests/integration/msabi/runtime/call_log.h"
#include "tests/integration/msabi/runtime/console.h"
#include "tests/integration/msabi/runtime/dump_line.h"
#include "tests/integration/msabi/runtime/guarded.h"
#include "tests/integration/msabi/runtime/host_main.h"
#include "tests/integration/msabi/runtime/loopback_receiver.h"
#include "tests/integration/msabi/runtime/parameter_list.h"
#include "tests/integration/msabi/runtime/plugin_module.h"
#include "tests/integration/msabi/runtime/win32_api.h"
#include "tests/integration/msabi/served_inputs.h"
#include "tests/integration/msabi/v2020/host_inputs.h"
#include "tests/integration/msabi/v2020/host_parameter_manager.h"
#include "tests/integration/msabi/v2020/info_calls.h"
#include "tests/integration/msabi/v2020/plugin_texts.h"

namespace qv::msabi {

using namespace v2020;

namespace {

constexpr int kSlice = served::kStreamSlice;
// The sample --change serves differently: in the fourth cook's last whole frame, which that
// cook sends.
constexpr int kChangedSample = 3 * kSlice + 2 * served::kStreamFrame + 7;

// The input CHOP: x, y, r, g, b of one cook's slice, continuing the stream of earlier cooks.
struct StreamInput {
    float* data[served::kStreamChannels];
    OP_CHOPInput chop{};

    StreamInput() {
        for (auto*& d : data)
            d = new float[kSlice];
        chop.opPath = "/msabi/stream";
        chop.opId = 51;
        chop.numChannels = served::kStreamChannels;
        chop.numSamples = kSlice;
        chop.sampleRate = served::kStreamRate;
        chop.channelData = const_cast<const float**>(data);
        chop.nameData = const_cast<const char**>(served::kStreamNames);
    }

    void fill(int cook, bool change) {
        for (int c = 0; c < served::kStreamChannels; ++c) {
            for (int i = 0; i < kSlice; ++i)
                data[c][i] = served::streamSample(cook * kSlice + i, c);
        }
        if (change && kChangedSample / kSlice == cook)
            data[0][kChangedSample % kSlice] += 0.125f;
        chop.startIndex = cook * kSlice;
        chop.totalCooks = cook + 1;
    }
};

void dumpDatagram(const uint8_t* data, int length) {
    DumpLine("datagram %d ", length).bytes(data, length);
}

}  // namespace

int hostMain(int argc, char** argv) {
    const bool change = argc == 3 && sameText(argv[2], "--change");
    if (argc != 2 && !change) {
        say("usage: chop8_host PLUGIN.dll [--change]\n");
        return 2;
    }
    LoopbackReceiver previewer;
    if (!previewer.open(served::kPreviewerPort))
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

    for (const served::Setting& setting : served::kStreamSettings)
        list->setNumber(setting.name, setting.value);

    auto* stream = new StreamInput;
    const OP_CHOPInput* wired[1] = {&stream->chop};
    auto* inputs = new HostInputs(*list, wired, 1);
    auto* output = new float[kSlice];
    auto* channelName = new HostString;

    // Before the first cook the host shows the node; the operator declares no pulse, so a
    // press must change nothing it sends.
    stream->fill(0, change);
    CHOP_GeneralInfo general{};
    guarded("getGeneralInfo", [&] { chop->getGeneralInfo(&general, inputs, nullptr); });
    CHOP_OutputInfo shape{};
    guarded("getOutputInfo", [&] { chop->getOutputInfo(&shape, inputs, nullptr); });
    infoCalls(chop, false, false);
    guarded("pulsePressed", [&] { chop->pulsePressed("Reset", nullptr); });

    InfoResult info;
    for (int cook = 0; cook < served::kStreamCooks; ++cook) {
        stream->fill(cook, change);
        guarded("getGeneralInfo", [&] { chop->getGeneralInfo(&general, inputs, nullptr); });
        shape = CHOP_OutputInfo{};
        bool sized = false;
        guarded("getOutputInfo", [&] { sized = chop->getOutputInfo(&shape, inputs, nullptr); });
        // Unsized, the output takes the matched input's shape and names.
        int channels = stream->chop.numChannels;
        float rate = served::kStreamRate;
        const char* const* names = served::kStreamNames;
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
        const int samples = general.timeslice ? static_cast<int>(rate) / served::kFps : 1;
        float* buffers[5] = {output, output, output, output, output};
        CHOP_Output out(channels, samples < 1 ? 1 : samples, rate, 0, buffers,
                        const_cast<const char**>(names));
        guarded("execute", [&] { chop->execute(&out, inputs, nullptr); });
        DumpLine("cook %d", cook);
        info = infoCalls(chop, cook == served::kStreamCooks - 1, true);
        previewer.drain(dumpDatagram);
    }
    say("previewer datagrams: %d (%lld bytes)\n", previewer.datagrams(), previewer.bytes());
    callLog().expect(info.error[0] == 0, "error \"%s\"", info.error);
    callLog().expect(info.value("stream_count") == 1.0f, "stream_count is not 1");
    callLog().expect(info.value("marker_count") == 1.0f, "marker_count is not 1");
    // Every cook sends the latest whole frame once one has passed.
    callLog().expect(previewer.datagrams() >= served::kStreamCooks - 1 && previewer.empty() == 0,
                     "%d previewer datagrams (%d empty) from %d cooks", previewer.datagrams(),
                     previewer.empty(), served::kStreamCooks);

    guarded("DestroyCHOPInstance", [&] { destroy(chop); });
    module.unload();
    previewer.close();
    return callLog().finish("chop8_host");
}

}  // namespace qv::msabi
