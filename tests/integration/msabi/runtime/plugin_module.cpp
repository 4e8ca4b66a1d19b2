/*
 * Loads the library, looks up its exports and frees it again; loading and freeing run the
 * library's own code, so both go through guarded().
 */
#include "tests/integration/msabi/runtime/plugin_module.h"

#include "tests/integration/msabi/runtime/call_log.h"
#include "tests/integration/msabi/runtime/guarded.h"
#include "tests/integration/msabi/runtime/win32_api.h"

namespace qv::msabi {

bool PluginModule::load(const char* path, const char* const (&exports)[3]) {
    // The library's initialisation runs here: guarded like every other call into it.
    guarded("LoadLibrary", [&] { module_ = LoadLibraryA(path); });
    // When the first load faults, the assignment never happens and module_ is still null, so the
    // run counts both a fault and a failure.
    if (module_ == nullptr) {
        callLog().failure("cannot load %s (error %lu)", path, GetLastError());
        return false;
    }
    bool all = true;
    // Goes on past a missing export, so that each missing one is reported.
    for (int i = 0; i < 3; ++i) {
        entries_[i] = GetProcAddress(module_, exports[i]);
        callLog().expect(entries_[i] != nullptr, "%s does not export %s", path, exports[i]);
        all = all && entries_[i] != nullptr;
    }
    return all;
}

void PluginModule::unload() {
    if (module_ != nullptr)
        guarded("FreeLibrary", [&] { FreeLibrary(module_); });
    module_ = nullptr;
}

}  // namespace qv::msabi
