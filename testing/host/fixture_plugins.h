// The fixture plug-ins, loaded once per test program.
#pragma once

#include "host/plugin_library.h"

namespace qv::host::testing {

inline const PluginLibrary& fixtureChop() {
    static const PluginLibrary library = PluginLibrary::load(QV_FIXTURE_CHOP);
    return library;
}

inline const PluginLibrary& fixtureSop() {
    static const PluginLibrary library = PluginLibrary::load(QV_FIXTURE_SOP);
    return library;
}

}  // namespace qv::host::testing
