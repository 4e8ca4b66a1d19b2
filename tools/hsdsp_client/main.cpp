// hsdsp_client: drives networked laser show controllers through HSDsp's exports, one step per
// argument group, in order, in one process (so a connect holds for the steps after it).
// Every step prints one line; a failed step prints the library's own error text. The whole
// command line is read before the library is loaded, so a typing error reaches no controller.
#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

#include "tools/hsdsp_client/client_command_line.h"
#include "tools/hsdsp_client/hsdsp_library.h"
#include "tools/hsdsp_client/terminal_text.h"

namespace {

using qv::hsdsp_client::ClientStep;
using qv::hsdsp_client::HSDspLibrary;
using qv::hsdsp_client::StepKind;
using qv::hsdsp_client::terminalText;
using NextName = bool (*)(char*, std::int32_t);

// One line per step: "step: result" or "step: failed: reason". Names and texts come from the
// controller, so their control bytes are escaped before they reach the terminal.
int Report(const HSDspLibrary& hsdsp, const std::string& step, bool ok,
           const std::string& result = "ok") {
    if (ok) {
        std::cout << terminalText(step) << ": " << terminalText(result) << '\n';
        return 0;
    }
    const std::string reason = hsdsp.lastError();
    std::cout << terminalText(step)
              << ": failed: " << (reason.empty() ? "(no error text)" : terminalText(reason))
              << '\n';
    return 1;
}

std::string Names(NextName next) {
    std::string all;
    char name[1024];
    while (next(name, sizeof name)) {
        all += all.empty() ? "" : ", ";
        all += name;
    }
    return all.empty() ? "(none)" : all;
}

// A name list step: the names when the list could be filled.
int ReportNames(const HSDspLibrary& hsdsp, const std::string& step, bool ok, NextName next) {
    return Report(hsdsp, step, ok, ok ? Names(next) : "");
}

std::vector<HSDspPoint> Square() {
    const std::int16_t s = 16000;
    // Pen 0, palette colour 16 (red), corners of a closed square.
    return {{16, -s, -s, 0}, {16, s, -s, 0}, {16, s, s, 0}, {16, -s, s, 0}, {16, -s, -s, 0}};
}

int Run(const HSDspLibrary& hsdsp, const ClientStep& step, std::int32_t timeout) {
    const char* text = step.text.c_str();
    switch (step.kind) {
        case StepKind::List:
            // No controller seen is no failure: the library then leaves no error text.
            if (hsdsp.GetHelioscantDSPs())
                return Report(hsdsp, step.label, true, Names(hsdsp.GetNextHelioscantDSP));
            return Report(hsdsp, step.label, hsdsp.lastError().empty(), "(none)");
        case StepKind::Connect:
            return Report(hsdsp, step.label, hsdsp.Connect(text, timeout));
        case StepKind::Exec:
            return Report(hsdsp, step.label, hsdsp.ExeCmd(text));
        case StepKind::GetGlobal: {
            double value = 0;
            const bool ok = hsdsp.GetGlobalValue(step.index, &value);
            return Report(hsdsp, step.label, ok, std::to_string(value));
        }
        case StepKind::SetGlobal:
            return Report(hsdsp, step.label, hsdsp.SetGlobalValue(step.index, step.value));
        case StepKind::Catalogs:
            return ReportNames(hsdsp, step.label, hsdsp.GetCatalogNames(),
                               hsdsp.GetNextCatalogName);
        case StepKind::Animations:
            return ReportNames(hsdsp, step.label, hsdsp.GetAnimationNames(),
                               hsdsp.GetNextAnimationName);
        case StepKind::Pictures:
            return ReportNames(hsdsp, step.label, hsdsp.GetPictureNames(text),
                               hsdsp.GetNextPictureName);
        case StepKind::Upload: {
            const auto points = Square();
            const bool ok = hsdsp.SetPicture(
                text, step.name.c_str(), static_cast<std::int32_t>(points.size()), points.data());
            return Report(hsdsp, step.label, ok,
                          "ok, " + std::to_string(points.size()) + " points");
        }
    }
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const auto line = qv::hsdsp_client::parseClientCommandLine(args, QV_HSDSP_LIBRARY);
    if (!line) {
        std::cerr << "hsdsp_client: " << terminalText(line.error().text) << '\n'
                  << qv::hsdsp_client::kClientUsage;
        return 2;
    }
    if (line->help) {
        std::cout << qv::hsdsp_client::kClientUsage;
        return 0;
    }

    const auto loaded = HSDspLibrary::load(line->library);
    if (!loaded) {
        std::cerr << "hsdsp_client: " << terminalText(loaded.error().text) << '\n';
        return 1;
    }
    int failures = 0;
    for (const ClientStep& step : line->steps)
        failures += Run(*loaded, step, line->timeout);
    std::cout.flush();
    return failures == 0 ? 0 : 1;
}
