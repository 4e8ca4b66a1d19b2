// The exported functions of HSDsp and the library's global objects. Every export goes through
// one boundary, so nothing is thrown across the interface and the library is started by the
// first call rather than under the loader's lock.
#include "controller/client/c_hsdsp_app.h"
#include "controller/client/c_select_dsp_dialog.h"
#include "controller/client/dsp_name_list.h"
#include "controller/client/dsp_table.h"
#include "controller/client/hsdsp_dll.h"
#include "controller/client/l_hsdsp_dll.h"
#include "controller/client/net_dsp_com_handler.h"
#include "controller/system/never_destroyed.h"
#include "controller/system/plain_text.h"
#include "platform/entry_guard.h"

namespace hsdsp {
namespace {

// The API object and the name lists are never destroyed: a program that calls in from its own
// exit code, after the application object has shut the library down, is told so instead of
// reaching destroyed objects.
NeverDestroyed<LHSDspDll> theDllObject(true);
// Bound to the object defined just above it, and before theApp, whose two callbacks use it. Both
// stand in this one source file, so they are initialised in this order; moving the reference below
// theApp would let a callback meet it unbound.
LHSDspDll& theDll = theDllObject.get();
// One list for each kind of name, shared by all callers in the process. A program can fetch the
// catalogs, then fetch and walk the pictures of one of them, without losing its place among the
// catalogs.
NeverDestroyed<DspNameList> controllerNames;
NeverDestroyed<DspNameList> animationNames;
NeverDestroyed<DspNameList> catalogNames;
NeverDestroyed<DspNameList> pictureNames;
// Unlike the objects above, this one is destroyed at exit. Its callbacks capture nothing and reach
// theDll by name.
CHSDspApp theApp([] { theDll.Init(); }, [] { theDll.Shutdown(); });

// Starts the library on the first call; an exception becomes the last error text.
template <class Body>
bool Export(Body&& body) noexcept {
    // Export is noexcept, so an exception that got past this guard, or was thrown by the failure
    // handler itself, would end the whole program. The handler must therefore stay as simple as it
    // is.
    return qv::guardEntry(
        [&] {
            // Called before every body and inside the guard, so a failure while starting becomes
            // an error text just like a failure of the call itself.
            theApp.InitInstance();
            return body();
        },
        [](const qv::EntryFailure& failure) {
            // Both texts are literals, so nothing has to be composed when memory has run out.
            theDll.ReportUnexpected(failure.outOfMemory ? "Client: Out of memory!"
                                                        : "Client: Internal error!");
        });
}

// Yields true only when the dialog was confirmed and its text copied out. It works on the
// discovery table and the communication handler and needs no connection.
bool SelectDialog(char* out, std::int32_t capacity) {
    // Tested before the dialog appears, so nobody is asked for a choice that could not be handed
    // back. It also keeps capacity - 1 below from going negative.
    if (out == nullptr || capacity <= 0) {
        return false;
    }
    AString text;
    // The dialog gets two functions instead of a finished list: one copies the table at the moment
    // it is called, so controllers that answer later can still be shown, the other starts the
    // communication handler.
    CSelectDspDialog dialog([] { return ProcessDspTable().CopyOut(); },
                            [] { ProcessDspComHandler().Start(true); });
    if (!dialog.RunModal(text)) {
        return false;
    }
    // One byte of the caller's buffer is held back for the terminator: a capacity of 16 admits 15
    // characters, a capacity of 1 none.
    StrCopyMax(text.GetText(), capacity - 1, out);
    return true;
}

}  // namespace
}  // namespace hsdsp

using hsdsp::Export;
using hsdsp::LHSDspDll;
using hsdsp::theDll;

extern "C" {

// Like the exports below, this only forwards. The body captures the arguments by reference, which
// holds because Export runs it before returning.
bool HSDspDll_Connect(const char* target, std::int32_t timeout) {
    return Export([&] { return theDll.ConnectTo(target, timeout); });
}

bool HSDspDll_ExeCmd(const char* commandLine) {
    return Export([&] { return theDll.ExeCmd(commandLine); });
}

bool HSDspDll_RootMode() {
    return Export([&] { return theDll.RootMode(); });
}

bool HSDspDll_Goto(std::int32_t a, std::int32_t b) {
    return Export([&] { return theDll.Goto(a, b); });
}

// Replaces nothing in the caller's memory: the names go into pictureNames, and
// HSDspDll_GetNextPictureName then hands them out one at a time.
bool HSDspDll_GetPictureNames(const char* catalog) {
    return Export(
        [&] { return theDll.GetNames(LHSDspDll::kPictures, catalog, hsdsp::pictureNames.get()); });
}

// Catalogs, like animations, are not listed within a catalog, hence the null in its place.
bool HSDspDll_GetCatalogNames() {
    return Export(
        [&] { return theDll.GetNames(LHSDspDll::kCatalogs, nullptr, hsdsp::catalogNames.get()); });
}

bool HSDspDll_GetAnimationNames() {
    return Export([&] {
        return theDll.GetNames(LHSDspDll::kAnimations, nullptr, hsdsp::animationNames.get());
    });
}

// Reads only the list already fetched and sends nothing to the controller. False ends the caller's
// loop.
bool HSDspDll_GetNextPictureName(char* out, std::int32_t capacity) {
    return Export([&] { return hsdsp::pictureNames->GetNext(out, capacity); });
}

bool HSDspDll_GetNextCatalogName(char* out, std::int32_t capacity) {
    return Export([&] { return hsdsp::catalogNames->GetNext(out, capacity); });
}

bool HSDspDll_GetNextAnimationName(char* out, std::int32_t capacity) {
    return Export([&] { return hsdsp::animationNames->GetNext(out, capacity); });
}

// The names come from discovery, not from a connected controller, so a program can call this first
// and pass one of them to HSDspDll_Connect.
bool HSDspDll_GetHelioscantDSPs() {
    return Export([&] { return theDll.GetHelioscantDSPs(hsdsp::controllerNames.get()); });
}

bool HSDspDll_GetNextHelioscantDSP(char* out, std::int32_t capacity) {
    return Export([&] { return hsdsp::controllerNames->GetNext(out, capacity); });
}

bool HSDspDll_GetEntryName(std::int32_t selector, std::int32_t index, char* out,
                           std::int32_t capacity) {
    return Export([&] { return theDll.GetEntryName(selector, index, out, capacity); });
}

bool HSDspDll_GetEntries(std::int32_t selector, std::uint8_t* flags, std::int32_t length) {
    return Export([&] { return theDll.GetEntries(selector, flags, length); });
}

bool HSDspDll_SetGlobalText(const char* text1, const char* text2, const char* text3,
                            const char* text4, bool flag) {
    return Export([&] { return theDll.SetGlobalText(text1, text2, text3, text4, flag); });
}

// Here and in the range exports below, first, count and the pointer pass through untested. The
// range tests belong to the commands further down, so a new export needs no test of its own here
// but must not rely on one either.
bool HSDspDll_SetDmxOut(std::int32_t first, std::int32_t count, const std::uint8_t* values) {
    return Export([&] { return theDll.SetDmxOut(first, count, values); });
}

bool HSDspDll_GetSharedVars(std::int32_t first, std::int32_t count, float* values) {
    return Export([&] { return theDll.GetSharedVars(first, count, values); });
}

bool HSDspDll_SetSharedVars(std::int32_t first, std::int32_t count, const float* values) {
    return Export([&] { return theDll.SetSharedVars(first, count, values); });
}

bool HSDspDll_GetFaderButtons(std::int32_t first, std::int32_t count, std::uint8_t* values) {
    return Export([&] { return theDll.GetFaderButtons(first, count, values); });
}

bool HSDspDll_SetFaderButtons(std::int32_t first, std::int32_t count, const std::uint8_t* values) {
    return Export([&] { return theDll.SetFaderButtons(first, count, values); });
}

bool HSDspDll_GetFaderValues(std::int32_t first, std::int32_t count, std::int16_t* values) {
    return Export([&] { return theDll.GetFaderValues(first, count, values); });
}

bool HSDspDll_SetFaderValues(std::int32_t first, std::int32_t count, const std::int16_t* values) {
    return Export([&] { return theDll.SetFaderValues(first, count, values); });
}

bool HSDspDll_GetGlobalValues(std::int32_t first, std::int32_t count, double* values) {
    return Export([&] { return theDll.GetGlobalValues(first, count, values); });
}

bool HSDspDll_SetGlobalValues(std::int32_t first, std::int32_t count, const double* values) {
    return Export([&] { return theDll.SetGlobalValues(first, count, values); });
}

// A refused index comes back as false with its reason in the error text, as the example program
// shows with index 2000000.
bool HSDspDll_GetGlobalValue(std::int32_t index, double* value) {
    return Export([&] { return theDll.GetGlobalValue(index, value); });
}

bool HSDspDll_SetGlobalValue(std::int32_t index, double value) {
    return Export([&] { return theDll.SetGlobalValue(index, value); });
}

bool HSDspDll_LoadBoot(const char* text, std::int32_t number) {
    return Export([&] { return theDll.LoadBoot(text, number); });
}

// The count is in points, not bytes: a closed triangle has 4, its first corner being repeated at
// the end.
bool HSDspDll_SetPicture(const char* catalog, const char* name, std::int32_t count,
                         const HSDspPoint* points) {
    return Export([&] {
        // The cast copies nothing, so the client reads the caller's own array. It depends on the
        // size and offset assertions in hsdsp_dll.h; a field added to one point record must be
        // added to the other at the same place.
        return theDll.SetPicture(catalog, name, count,
                                 reinterpret_cast<const hsdsp::DspPoint*>(points));
    });
}

bool HSDspDll_SetPictureRGB(const char* catalog, const char* name, std::int32_t count,
                            const HSDspPointRGB* points) {
    return Export([&] {
        // The same holds for the coloured record, whose nested point is covered by the assertions
        // on both point types.
        return theDll.SetPictureRGB(catalog, name, count,
                                    reinterpret_cast<const hsdsp::DspPointRGB*>(points));
    });
}

// Blocks the calling thread until the modal dialog closes.
bool HSDspDll_SelectDialog(char* out, std::int32_t capacity) {
    return Export([&] { return hsdsp::SelectDialog(out, capacity); });
}

// Goes through Export as well, so it may be the very first call, and an exception inside it would
// itself be recorded as the last error.
bool HSDspDll_GetLastError(char* out, std::int32_t capacity) {
    return Export([&] { return theDll.GetLastErrorText(out, capacity); });
}

}  // extern "C"
