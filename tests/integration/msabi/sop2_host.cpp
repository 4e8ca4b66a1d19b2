// An MS-ABI host of SOP API 2 (2020 generation): loads a picture file reader as the real
// host does, reads FILE through it and prints the geometry's shape as qvhost --geometry
// writes it (lines starting "geometry> ").
//   sop2_host PLUGIN.dll FILE
#include "SOP_CPlusPlusBase.h"
#include "tests/integration/msabi/runtime/call_log.h"
#include "tests/integration/msabi/runtime/console.h"
#include "tests/integration/msabi/runtime/guarded.h"
#include "tests/integration/msabi/runtime/host_main.h"
#include "tests/integration/msabi/runtime/parameter_list.h"
#include "tests/integration/msabi/runtime/plugin_module.h"
#include "tests/integration/msabi/v2020/host_inputs.h"
#include "tests/integration/msabi/v2020/host_parameter_manager.h"
#include "tests/integration/msabi/v2020/host_sop_output.h"
#include "tests/integration/msabi/v2020/info_calls.h"
#include "tests/integration/msabi/v2020/plugin_texts.h"

namespace qv::msabi {

using namespace v2020;

namespace {

InfoResult cook(SOP_CPlusPlusBase* sop, HostInputs* inputs, HostSopOutput* output, int frame,
                bool print) {
    SOP_GeneralInfo general{};
    guarded("getGeneralInfo", [&] { sop->getGeneralInfo(&general, inputs, nullptr); });
    callLog().expect(!general.directToGPU, "frame %d: the reader asks to cook on the GPU", frame);
    output->clear();
    guarded("execute", [&] { sop->execute(output, inputs, nullptr); });
    return infoCalls(sop, print);
}

bool finite(float v) {
    return v == v && v < 1e30f && v > -1e30f;
}

void printGeometry(const HostSopOutput& out) {
    say("geometry> points %d\n", out.points());
    say("geometry> # index x y z | r g b a (point colours)");
    for (int a = 0; a < out.attributes(); ++a)
        say(" | %s", out.attributeName(a));
    say("\n");
    say("geometry> primitives %d\n", out.strips());
    const int32_t* index = out.indices();
    for (int s = 0; s < out.strips(); ++s) {
        say("geometry> open");
        for (int i = 0; i < out.stripSize(s); ++i)
            say(" %d", *index++);
        say("\n");
    }
}

}  // namespace

int hostMain(int argc, char** argv) {
    if (argc != 3) {
        say("usage: sop2_host PLUGIN.dll FILE\n");
        return 2;
    }
    static const char* const kExports[3] = {"FillSOPPluginInfo", "CreateSOPInstance",
                                            "DestroySOPInstance"};
    PluginModule module;
    if (!module.load(argv[1], kExports))
        return callLog().finish("sop2_host");
    fillPluginInfo(reinterpret_cast<FILLSOPPLUGININFO>(module.entry(0)), "SOP",
                   SOPCPlusPlusAPIVersion);
    const auto create = reinterpret_cast<CREATESOPINSTANCE>(module.entry(1));
    const auto destroy = reinterpret_cast<DESTROYSOPINSTANCE>(module.entry(2));

    auto* nodeInfo = new OP_NodeInfo{};
    nodeInfo->opPath = "/msabi/n";
    nodeInfo->opId = 9;
    nodeInfo->pluginPath = "Z:\\";
    SOP_CPlusPlusBase* sop = nullptr;
    guarded("CreateSOPInstance", [&] { sop = create(nodeInfo); });
    callLog().expect(sop != nullptr, "CreateSOPInstance gave no instance");
    if (sop == nullptr)
        return callLog().finish("sop2_host");

    auto* list = new ParameterList;
    auto* manager = new HostParameterManager(*list);
    guarded("setupParameters", [&] { sop->setupParameters(manager, nullptr); });
    say("  parameters:\n");
    list->print();
    callLog().expect(list->count() > 0, "no parameter declared");

    auto* inputs = new HostInputs(*list, nullptr, 0);
    auto* output = new HostSopOutput;

    // Without a file nothing is loaded.
    const InfoResult none = cook(sop, inputs, output, 0, false);
    say("frame 0 without a file: file_loaded %g, %d points\n", none.value("file_loaded"),
        output->points());
    callLog().expect(none.value("file_loaded") == 0.0f && output->points() == 0,
                     "without a file something is loaded");

    list->setText("File", argv[2]);
    InfoResult read = cook(sop, inputs, output, 1, false);
    // The host presses Reload; the next cook reads the file again.
    guarded("pulsePressed", [&] { sop->pulsePressed("Reload", nullptr); });
    read = cook(sop, inputs, output, 2, true);
    printGeometry(*output);

    callLog().expect(read.error[0] == 0, "reading %s: error \"%s\"", argv[2], read.error);
    callLog().expect(read.value("file_loaded") == 1.0f, "file_loaded is not 1");
    callLog().expect(read.value("file_error") == 0.0f, "file_error is not 0");
    callLog().expect(output->points() > 0 && output->strips() > 0, "no geometry");
    callLog().expect(output->colorsSet() == output->points(), "%d colours for %d points",
                     output->colorsSet(), output->points());
    callLog().expect(output->boundingBoxes() == 1, "%d bounding boxes", output->boundingBoxes());
    for (int i = 0; i < output->points(); ++i) {
        const Position& p = output->position(i);
        const Color& c = output->color(i);
        callLog().expect(finite(p.x) && finite(p.y) && finite(p.z) && p.x >= -1.0f && p.x <= 1.0f &&
                             p.y >= -1.0f && p.y <= 1.0f,
                         "point %d at (%g, %g, %g)", i, p.x, p.y, p.z);
        callLog().expect(c.r >= 0 && c.r <= 1 && c.g >= 0 && c.g <= 1 && c.b >= 0 && c.b <= 1,
                         "point %d has the colour (%g, %g, %g)", i, c.r, c.g, c.b);
    }

    guarded("DestroySOPInstance", [&] { destroy(sop); });
    module.unload();
    return callLog().finish("sop2_host");
}

}  // namespace qv::msabi
