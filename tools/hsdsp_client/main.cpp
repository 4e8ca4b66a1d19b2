// hsdsp_client: drives networked laser show controllers through HSDsp's exports, one step per
// argument group, in order, in one process (so a connect holds for the steps after it).
// Every step prints one line; a failed step prints the library's own error text.
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "tools/hsdsp_client/hsdsp_library.h"

namespace {

constexpr const char* kUsage =
    "usage: hsdsp_client [--library PATH] [--timeout TICKS] STEP...\n"
    "steps:\n"
    "  list                      controllers seen on the network\n"
    "  connect TARGET            an address, \"name (a.b.c.d)\" or a name ('' picks one)\n"
    "  exec LINE                 runs a command line on the controller\n"
    "  get-global INDEX          reads a global value\n"
    "  set-global INDEX VALUE    writes a global value\n"
    "  catalogs | animations     the controller's names\n"
    "  pictures CATALOG          the pictures of a catalog\n"
    "  upload CATALOG NAME       uploads a small square picture\n"
    "Run it inside a private network namespace: the library broadcasts to find controllers.\n";

using qv::hsdsp_client::HSDspLibrary;
using NextName = bool (*)(char*, std::int32_t);

// One line per step: "step: result" or "step: failed: reason".
int Report(const HSDspLibrary& hsdsp, const std::string& step, bool ok,
           const std::string& result = "ok") {
    if (ok) {
        std::cout << step << ": " << result << '\n';
        return 0;
    }
    const std::string reason = hsdsp.lastError();
    std::cout << step << ": failed: " << (reason.empty() ? "(no error text)" : reason) << '\n';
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

std::vector<hsdsp::DspPoint> Square() {
    const std::int16_t s = 16000;
    // Pen 0, palette colour 16 (red), corners of a closed square.
    return {{16, -s, -s, 0}, {16, s, -s, 0}, {16, s, s, 0}, {16, -s, s, 0}, {16, -s, -s, 0}};
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string path = QV_HSDSP_LIBRARY;
    std::int32_t timeout = 100;
    std::size_t i = 0;
    auto take = [&](std::string& into) {
        if (i >= args.size())
            return false;
        into = args[i++];
        return true;
    };
    for (std::string value; i < args.size() && args[i].rfind("--", 0) == 0;) {
        const std::string option = args[i++];
        if (option == "--library" && take(value)) {
            path = value;
        } else if (option == "--timeout" && take(value)) {
            timeout = static_cast<std::int32_t>(std::strtol(value.c_str(), nullptr, 10));
        } else {
            std::cerr << "hsdsp_client: bad option " << option << '\n' << kUsage;
            return 2;
        }
    }
    if (i == args.size()) {
        std::cerr << kUsage;
        return 2;
    }

    const auto loaded = HSDspLibrary::load(path);
    if (!loaded) {
        std::cerr << "hsdsp_client: " << loaded.error().text << '\n';
        return 1;
    }
    const HSDspLibrary& hsdsp = *loaded;

    int failures = 0;
    while (i < args.size()) {
        const std::string step = args[i++];
        std::string a, b;
        if (step == "list") {
            // No controller seen is no failure: the library then leaves no error text.
            if (hsdsp.GetHelioscantDSPs()) {
                failures += Report(hsdsp, step, true, Names(hsdsp.GetNextHelioscantDSP));
            } else {
                failures += Report(hsdsp, step, hsdsp.lastError().empty(), "(none)");
            }
        } else if (step == "connect" && take(a)) {
            failures += Report(hsdsp, step + " " + a, hsdsp.Connect(a.c_str(), timeout));
        } else if (step == "exec" && take(a)) {
            failures += Report(hsdsp, step + " " + a, hsdsp.ExeCmd(a.c_str()));
        } else if (step == "get-global" && take(a)) {
            double value = 0;
            const auto index = static_cast<std::int32_t>(std::strtol(a.c_str(), nullptr, 10));
            const bool ok = hsdsp.GetGlobalValue(index, &value);
            failures += Report(hsdsp, step + " " + a, ok, std::to_string(value));
        } else if (step == "set-global" && take(a) && take(b)) {
            const auto index = static_cast<std::int32_t>(std::strtol(a.c_str(), nullptr, 10));
            const bool ok = hsdsp.SetGlobalValue(index, std::strtod(b.c_str(), nullptr));
            failures += Report(hsdsp, step + " " + a + " " + b, ok);
        } else if (step == "catalogs") {
            const bool ok = hsdsp.GetCatalogNames();
            failures += Report(hsdsp, step, ok, ok ? Names(hsdsp.GetNextCatalogName) : "");
        } else if (step == "animations") {
            const bool ok = hsdsp.GetAnimationNames();
            failures += Report(hsdsp, step, ok, ok ? Names(hsdsp.GetNextAnimationName) : "");
        } else if (step == "pictures" && take(a)) {
            const bool ok = hsdsp.GetPictureNames(a.c_str());
            failures +=
                Report(hsdsp, step + " " + a, ok, ok ? Names(hsdsp.GetNextPictureName) : "");
        } else if (step == "upload" && take(a) && take(b)) {
            const auto points = Square();
            const bool ok = hsdsp.SetPicture(
                a.c_str(), b.c_str(), static_cast<std::int32_t>(points.size()), points.data());
            failures += Report(hsdsp, step + " " + a + " " + b, ok,
                               "ok, " + std::to_string(points.size()) + " points");
        } else {
            std::cerr << "hsdsp_client: bad step " << step << '\n' << kUsage;
            return 2;
        }
    }
    std::cout.flush();
    return failures == 0 ? 0 : 1;
}
