// The library's API object: the state behind every export. Each operation runs on the
// caller's thread and answers true for success; a failure leaves its reason as the last error,
// which GetLastErrorText hands out once. Locks are taken in one order: the RGB upload's storage
// lock, then the object lock, then the client's, then the framework's SystemLock below it.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "controller/client/dsp_color_record.h"
#include "controller/client/dsp_name_list.h"
#include "controller/client/dsp_name_resolver.h"
#include "controller/client/dsp_point.h"
#include "controller/client/dsp_point_rgb.h"
#include "controller/client/dsp_table_entry.h"
#include "controller/client/l_dsp_dll_base.h"
#include "controller/client/l_dsp_dll_client.h"
#include "controller/system/a_string.h"
#include "controller/system/c_error.h"
#include "controller/system/h_array.h"
#include "controller/system/h_array_iter.h"
#include "controller/system/l_mutex.h"

namespace hsdsp {

class LHSDspDll : public LDspDllBase {
  public:
    // Kinds of name lists a controller keeps.
    enum NameKind : std::int32_t { kCatalogs = 0, kPictures = 1, kAnimations = 2 };

    // Any name that contains this fragment is preferred when a connect names no controller;
    // empty prefers none.
    static constexpr const char* kPreferredDspName = "";

    // With shutdownOnDestruction the destructor runs Shutdown.
    explicit LHSDspDll(bool shutdownOnDestruction);
    LHSDspDll(const LHSDspDll&) = delete;
    LHSDspDll& operator=(const LHSDspDll&) = delete;
    virtual ~LHSDspDll();

    // Starts discovery once; false after Shutdown.
    bool Init();
    // Drops every connection and stops discovery, the socket module and the clock, once.
    void Shutdown();
    void DisconnectAll();
    // Init unless done; then the last error is cleared.
    void CheckInit();
    // The text becomes the last error unless one is held; false.
    bool ReportError(const AString& text);
    // Merges a reply's error into the last error; true when the reply holds no error.
    bool TakeError(const CError& reply);

    // The table of controllers copied for GetNextDsp, after the first answers of discovery when
    // wait is set; the number of entries, -1 when the last error holds an error.
    std::int32_t RefreshDspList(bool wait);
    // The next entry of that copy, its name in Windows-1252; address 0 and an empty name and
    // "No more dsps in current list!" at the end.
    bool GetNextDsp(std::uint32_t& address, AString& name);

    // The exported operations; texts are Windows-1252, a null text reads as empty.
    bool ConnectTo(const char* target, std::int32_t timeout);
    bool Connect(std::uint32_t address, std::int32_t timeout);
    bool ExeCmd(const char* commandLine);
    bool RootMode();
    bool Goto(std::int32_t a, std::int32_t b);
    bool GetNames(NameKind kind, const char* catalog, DspNameList& list);
    bool GetHelioscantDSPs(DspNameList& list);
    bool GetEntryName(std::int32_t selector, std::int32_t index, char* out, std::int32_t capacity);
    bool GetEntries(std::int32_t selector, std::uint8_t* flags, std::int32_t length);
    bool SetGlobalText(const char* text1, const char* text2, const char* text3, const char* text4,
                       bool flag);
    bool SetDmxOut(std::int32_t first, std::int32_t count, const std::uint8_t* values);
    bool GetSharedVars(std::int32_t first, std::int32_t count, float* values);
    bool SetSharedVars(std::int32_t first, std::int32_t count, const float* values);
    bool GetFaderButtons(std::int32_t first, std::int32_t count, std::uint8_t* values);
    bool SetFaderButtons(std::int32_t first, std::int32_t count, const std::uint8_t* values);
    bool GetFaderValues(std::int32_t first, std::int32_t count, std::int16_t* values);
    bool SetFaderValues(std::int32_t first, std::int32_t count, const std::int16_t* values);
    bool GetGlobalValues(std::int32_t first, std::int32_t count, double* values);
    bool SetGlobalValues(std::int32_t first, std::int32_t count, const double* values);
    bool GetGlobalValue(std::int32_t index, double* value);
    bool SetGlobalValue(std::int32_t index, double value);
    bool LoadBoot(const char* text, std::int32_t number);
    bool SetPicture(const char* catalog, const char* name, std::int32_t count,
                    const DspPoint* points, const DspColorRecord* colors = nullptr);
    bool SetPictureRGB(const char* catalog, const char* name, std::int32_t count,
                       const DspPointRGB* points);
    // The last error's text, once: reading it clears it.
    AString GetLastError();
    bool GetLastErrorText(char* out, std::int32_t capacity);

    // For failures that escape an operation: the text becomes the last error unless one is
    // held.
    void ReportUnexpected(const AString& text);

  private:
    // The shape of every command: under the lock, init, the shutdown test, the sender, the
    // reply's error merged into the last error.
    template <class Send>
    bool RunCommand(Send send);

    LMutex lock_;
    // Written under the lock; read before it too, so that a started or shut-down object
    // answers at once.
    std::atomic<bool> init_{false};
    std::atomic<bool> shutdown_{false};
    const bool shutdownOnDestruction_;
    CError lastError_;
    HArray<DspTableEntry> dspList_;
    HArrayIter<DspTableEntry> dspCursor_;
    LDspDllClient client_;
    DspNameResolver resolver_;

    // Converted points and colours of the RGB upload: set aside once, for one call at a time.
    // Taken before the object lock, never under it.
    std::mutex rgbLock_;
    std::vector<DspPoint> rgbPoints_;
    std::vector<DspColorRecord> rgbColors_;
};

}  // namespace hsdsp
