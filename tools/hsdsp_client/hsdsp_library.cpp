/*
 * Opens the library and fills one function pointer per export, refusing the load when one is
 * absent, so that whoever gets an HSDspLibrary from load() can call its pointers without testing
 * them for null.
 */
#include "tools/hsdsp_client/hsdsp_library.h"

#include <utility>

namespace qv::hsdsp_client {

Result<HSDspLibrary> HSDspLibrary::load(const std::string& path) {
    HSDspLibrary lib;
    Result<platform::Library> opened = platform::Library::open(path);
    if (!opened)
        return opened.error();
    lib.library_ = std::move(opened).value();
    // Gathers the names of all absent exports, so one error lists them together.
    std::string missing;
#define QV_HSDSP_FIND(name)                                                                  \
    lib.name = reinterpret_cast<decltype(lib.name)>(lib.library_.symbol("HSDspDll_" #name)); \
    if (lib.name == nullptr)                                                                 \
        missing += " HSDspDll_" #name;
    QV_HSDSP_EXPORTS(QV_HSDSP_FIND)
#undef QV_HSDSP_FIND
    if (!missing.empty())
        return Error<>{0, path + " lacks" + missing};
    return lib;
}

std::string HSDspLibrary::lastError() const {
    char text[1024] = {};
    // This is the member pointer filled by load(), not a system function of the same name.
    GetLastError(text, sizeof text);
    return text;
}

}  // namespace qv::hsdsp_client
