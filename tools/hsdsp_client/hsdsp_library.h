// HSDsp loaded at run time and its 31 exports found by name, as any program that uses the
// library loads it.
#pragma once

#include <string>

#include "controller/client/HSDsp.h"
#include "platform/library.h"
#include "platform/result.h"

namespace qv::hsdsp_client {

// Every export, as X(name).
#define QV_HSDSP_EXPORTS(X) \
    X(Connect)              \
    X(ExeCmd)               \
    X(RootMode)             \
    X(Goto)                 \
    X(GetPictureNames)      \
    X(GetCatalogNames)      \
    X(GetAnimationNames)    \
    X(GetNextPictureName)   \
    X(GetNextCatalogName)   \
    X(GetNextAnimationName) \
    X(GetHelioscantDSPs)    \
    X(GetNextHelioscantDSP) \
    X(GetEntryName)         \
    X(GetEntries)           \
    X(SetGlobalText)        \
    X(SetDmxOut)            \
    X(GetSharedVars)        \
    X(SetSharedVars)        \
    X(GetFaderButtons)      \
    X(SetFaderButtons)      \
    X(GetFaderValues)       \
    X(SetFaderValues)       \
    X(GetGlobalValues)      \
    X(SetGlobalValues)      \
    X(GetGlobalValue)       \
    X(SetGlobalValue)       \
    X(LoadBoot)             \
    X(SetPicture)           \
    X(SetPictureRGB)        \
    X(SelectDialog)         \
    X(GetLastError)

class HSDspLibrary {
  public:
    // The library at path with every export found, or why it cannot be had.
    static Result<HSDspLibrary> load(const std::string& path);

    // The library's last error text, consumed; empty when there is none.
    std::string lastError() const;

#define QV_HSDSP_MEMBER(name) decltype(&::HSDspDll_##name) name = nullptr;
    QV_HSDSP_EXPORTS(QV_HSDSP_MEMBER)
#undef QV_HSDSP_MEMBER

  private:
    platform::Library library_;
};

}  // namespace qv::hsdsp_client
