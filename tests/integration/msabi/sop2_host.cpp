// An MS-ABI host of SOP API 2 (2020 generation): loads a picture file reader as the real
// host does, reads FILE through it and dumps every point, colour, attribute value and line
// strip for the comparison with the stand-in host's run of the same file; --set NAME=VALUE
// serves one parameter differently, which that comparison must see.
//   sop2_host PLUGIN.dll FILE [--set NAME=VALUE]
#include "SOP_CPlusPlusBase.h"
#include "tests/integration/msabi/runtime/call_log.h"
#include "tests/integration/msabi/runtime/console.h"
#include "tests/integration/msabi/runtime/dump_line.h"
#include "tests/integration/msabi/runtime/guarded.h"
#include "tests/integration/msabi/runtime/host_main.h"
#include "tests/integration/msabi/runtime/parameter_list.h"
#include "tests/integration/msabi/runtime/plugin_module.h"
#include "tests/integration/msabi/v2020/host_inputs.h"
#include "tests/integration/msabi/v2020/host_parameter_manager.h"
#include "tests/integration/msabi/v2020/host_sop_output.h"
#include "tests/integration/msabi/v2020/host_vbo_output.h"
#include "tests/integration/msabi/v2020/info_calls.h"
#include "tests/integration/msabi/v2020/plugin_texts.h"

namespace qv::msabi {

using namespace v2020;

namespace {

// Drives one reader plug-in through its whole life: exports, instance, parameters, the calls
// before a first cook, a cook without a file, two cooks with it, then destruction and unloading.
// The parameter list is the shared state: setupParameters fills it, hostMain changes it between
// cooks, and the plug-in reads it back through HostInputs. Each cook empties the output and lets
// execute fill it again, so the dump shows the last cook alone. Failed expectations go to the call
// log, whose finish gives the exit code.
void generalInfo(SOP_CPlusPlusBase* sop, HostInputs* inputs) {
    SOP_GeneralInfo general{};
    guarded("getGeneralInfo", [&] { sop->getGeneralInfo(&general, inputs, nullptr); });
    // HostSopOutput records what execute writes on the CPU, so a reader that chose the GPU path
    // would leave nothing to compare.
    callLog().expect(!general.directToGPU, "the reader asks to cook on the GPU");
}

// Runs one frame in a fixed order: general info, an emptied output, execute, then the info calls,
// which therefore report the state after this execute. Without the clear, a second cook would
// append its points to those of the first.
InfoResult cook(SOP_CPlusPlusBase* sop, HostInputs* inputs, HostSopOutput* output, bool last) {
    generalInfo(sop, inputs);
    output->clear();
    guarded("execute", [&] { sop->execute(output, inputs, nullptr); });
    return infoCalls(sop, last, last);
}

// Writes floats by their bits instead of as rounded decimals, so that two runs agree only when the
// values are identical. The order is points, attributes, strips, each in the order the plug-in
// added them; a reader that adds the same geometry in another order gives a different dump.
void dumpGeometry(const HostSopOutput& out) {
    DumpLine("points %d", out.points());
    for (int i = 0; i < out.points(); ++i) {
        const Position& p = out.position(i);
        const Color& c = out.color(i);
        DumpLine("p").bits(p.x).bits(p.y).bits(p.z).bits(c.r).bits(c.g).bits(c.b).bits(c.a);
    }
    for (int a = 0; a < out.attributes(); ++a) {
        const HostSopOutput::Attribute& attribute = out.attribute(a);
        DumpLine line("attribute %s %d", attribute.name, attribute.components);
        // Values lie point after point: with 3 components, point 2 owns values 6, 7 and 8.
        for (int v = 0; v < out.points() * attribute.components; ++v) {
            if (attribute.isInt) {
                line.number(static_cast<int32_t>(attribute.values[v]));
            } else {
                // The array holds raw 32-bit words; copying the bytes gives the float back
                // unchanged, where a cast would convert the integer's value.
                float value;
                memcpy(&value, &attribute.values[v], sizeof value);
                line.bits(value);
            }
        }
    }
    // One cursor runs through all strips and is not reset between them: with strips of 5 and 3
    // indices, the second line starts at index 5 of the array.
    const int32_t* index = out.indices();
    for (int s = 0; s < out.strips(); ++s) {
        DumpLine line("line");
        for (int i = 0; i < out.stripSize(s); ++i)
            line.number(*index++);
    }
}

// "NAME=VALUE", VALUE a whole number, as the host's own setting of a numeric parameter.
void setParameter(ParameterList& list, char* setting) {
    // Stops at the first '=' or at the terminator, so value always points into the setting, even
    // when there is no '='.
    char* value = setting;
    while (*value && *value != '=')
        ++value;
    char* digit = *value ? value + 1 : value;
    // Builds the number digit by digit: "12" gives 1, then 1 * 10 + 2 = 12.
    double number = 0;
    for (; *digit >= '0' && *digit <= '9'; ++digit)
        number = number * 10 + (*digit - '0');
    // Refuses three forms: no '=' at all, nothing numeric after it, and anything left behind the
    // digits. "Size=", "Size=-1" and "Size=0.5" all fail here, and the list stays as it was.
    if (*value == 0 || digit == value + 1 || *digit != 0) {
        callLog().failure("--set expects NAME=NUMBER, got %s", setting);
        return;
    }
    *value = 0;
    // The '=' has just been overwritten with a terminator, so setting now reads as the bare name.
    // This changes the argument string itself, which can't be parsed a second time.
    list.setNumber(setting, number);
}

}  // namespace

int hostMain(int argc, char** argv) {
    // The count is tested first, so argv[3] is read only when it is there. The program name counts
    // too: 3 arguments are the plain run, 5 the one with --set.
    const bool change = argc == 5 && sameText(argv[3], "--set");
    if (argc != 3 && !change) {
        say("usage: sop2_host PLUGIN.dll FILE [--set NAME=VALUE]\n");
        return 2;
    }
    // The order here fixes the numbers passed to module.entry below: 0 fills the plug-in info, 1
    // creates, 2 destroys.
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
    // Everything below calls through sop, so a missing instance ends the run with the failure just
    // logged.
    if (sop == nullptr)
        return callLog().finish("sop2_host");

    auto* list = new ParameterList;
    auto* manager = new HostParameterManager(*list);
    // Must come before any cook: it declares the parameters that the plug-in later looks up by
    // name in the same list.
    guarded("setupParameters", [&] { sop->setupParameters(manager, nullptr); });
    say("  parameters:\n");
    list->print();
    callLog().expect(list->count() > 0, "no parameter declared");

    auto* inputs = new HostInputs(*list, nullptr, 0);
    auto* output = new HostSopOutput;

    // Before the first cook the host shows the node; a reader that cooks on the CPU must
    // write nothing through the GPU output.
    generalInfo(sop, inputs);
    infoCalls(sop, false, false);
    auto* vbo = new HostVboOutput;
    guarded("executeVBO", [&] { sop->executeVBO(vbo, inputs, nullptr); });

    // Without a file nothing is loaded.
    const InfoResult none = cook(sop, inputs, output, false);
    // File has not been set yet, so this cook shows the reader's empty state; setting the file
    // earlier would defeat the check.
    say("frame 0 without a file: file_loaded %g, %d points\n", none.value("file_loaded"),
        output->points());
    callLog().expect(none.value("file_loaded") == 0.0f && output->points() == 0,
                     "without a file something is loaded");

    list->setText("File", argv[2]);
    if (change)
        setParameter(*list, argv[4]);
    // The result is dropped because this cook only gets the file read once, so that the Reload
    // below acts on a reader that already has it.
    cook(sop, inputs, output, false);
    // The host presses Reload; the next cook reads the file again.
    guarded("pulsePressed", [&] { sop->pulsePressed("Reload", nullptr); });
    // Only this cook passes last as true, which infoCalls receives for both of its flags.
    const InfoResult read = cook(sop, inputs, output, true);
    dumpGeometry(*output);
    say("read %d points, %d line strips, %d attributes\n", output->points(), output->strips(),
        output->attributes());

    callLog().expect(read.error[0] == 0, "reading %s: error \"%s\"", argv[2], read.error);
    callLog().expect(read.value("file_loaded") == 1.0f, "file_loaded is not 1");
    callLog().expect(read.value("file_error") == 0.0f, "file_error is not 0");
    callLog().expect(output->points() > 0 && output->strips() > 0, "no geometry");
    // colorsSet counts accepted setColor calls, so a reader that colours each point once gives
    // equal numbers.
    callLog().expect(output->colorsSet() == output->points(), "%d colours for %d points",
                     output->colorsSet(), output->points());
    callLog().expect(output->boundingBoxes() == 1, "%d bounding boxes", output->boundingBoxes());

    // The destroy function and the instance's code live in the DLL, so this has to happen before
    // the module is unloaded.
    guarded("DestroySOPInstance", [&] { destroy(sop); });
    module.unload();
    return callLog().finish("sop2_host");
}

}  // namespace qv::msabi
