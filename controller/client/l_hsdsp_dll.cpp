/*
 * Carries out the library's calls on one object: it starts discovery on first use, passes each
 * command to the client and keeps the outcome as the last error. Most commands run through
 * RunCommand, which holds the object lock for the whole exchange, so they follow one another even
 * when several threads call. The same lock guards the last error and the copied dsp list with its
 * cursor; RefreshDspList takes that copy and GetNextDsp walks it. Methods call each other while
 * holding the lock, so it has to be re-entrant. Shutdown is final: Init refuses to start anything
 * afterwards.
 */
#include "controller/client/l_hsdsp_dll.h"

#include <new>
#include <utility>

#include "controller/client/dsp_float.h"
#include "controller/client/dsp_table.h"
#include "controller/client/net_dsp_com_handler.h"
#include "controller/client/pic.h"
#include "controller/client/set_buffer.h"
#include "controller/client/sort_names_natural.h"
#include "controller/modules/lsockwin/l_sock_win.h"
#include "controller/system/dotted_quad.h"
#include "controller/system/dsp_charset.h"
#include "controller/system/format.h"
#include "controller/system/l_mutex_lock.h"
#include "controller/system/plain_text.h"
#include "controller/system/sleep.h"
#include "controller/system/sys_clock.h"

namespace hsdsp {

namespace {

constexpr const char* kShutdownText = "Dll already shutdown!";
constexpr const char* kOutOfMemoryText = "Client: Out of memory!";
constexpr const char* kInvalidParameterText = "Invalid parameter!";

// Texts given by callers are converted here before they are sent. A picture's name is converted
// within the picture instead, and the text of LoadBoot goes out unconverted.
AString ToDsp(const char* text) {
    return AnsiTextToDsp(AString(text));
}

}  // namespace

// The resolver's callbacks capture this object, so it must stay where it is for as long as they
// can be called. The list is returned as a copy made under the lock, which lets the resolver
// search it and sleep between attempts without holding up other threads.
LHSDspDll::LHSDspDll(bool shutdownOnDestruction)
    : shutdownOnDestruction_(shutdownOnDestruction),
      // Each step of a name lookup takes the object lock on its own.
      resolver_({.waitTime = [] { return ProcessDspComHandler().GetWaitTime(); },
                 .entries =
                     [this] {
                         LMutexLock lock(lock_);
                         RefreshDspList(false);
                         return dspList_;
                     },
                 .sleepTick = [] { SleepTicks(1); }},
                kPreferredDspName) {}

// Without the flag nothing is shut down here, and that step is left to an explicit Shutdown.
LHSDspDll::~LHSDspDll() {
    if (shutdownOnDestruction_) {
        Shutdown();
    }
}

bool LHSDspDll::Init() {
    if (shutdown_.load(std::memory_order_acquire)) {
        return false;
    }
    // Acquire: discovery's start is seen by whoever sees the flag.
    if (init_.load(std::memory_order_acquire)) {
        return true;
    }
    LMutexLock lock(lock_);
    // Tested again because another thread may have finished the start while this one waited for
    // the lock. Relaxed order is enough here, since the lock already orders the two.
    if (!init_.load(std::memory_order_relaxed)) {
        // Named here, so a build without the socket module does not link.
        LSockWin::Offer();
        ProcessDspComHandler().Start(true);
        // Set last, so that a thread which sees the flag without taking the lock finds discovery
        // started.
        init_.store(true, std::memory_order_release);
    }
    return true;
}

void LHSDspDll::Shutdown() {
    if (shutdown_.load(std::memory_order_acquire)) {
        return;
    }
    LMutexLock lock(lock_);
    // Of two threads shutting down at once, the second waits for the lock and leaves here, so the
    // steps below run a single time.
    if (shutdown_.load(std::memory_order_relaxed)) {
        return;
    }
    // Has to come before DisconnectAll, which calls CheckInit: with the flag set, Init refuses,
    // and a library that was never used is not started just to be shut down.
    shutdown_.store(true, std::memory_order_release);
    DisconnectAll();
    // A library that never started has no discovery to stop. Building it here would start the
    // clock's thread, which the unload of a library that was never called could not join.
    if (init_) {
        ProcessDspComHandler().Stop();
    }
    LSockWin::Exit();
    GetSysTimeUsStop();
}

// Connections, list and last error are dropped together. The cursor is reset with the list because
// it walks that list. Unless the library is shut down, a first call here starts it like any other
// call.
void LHSDspDll::DisconnectAll() {
    LMutexLock lock(lock_);
    CheckInit();
    lastError_.Clear();
    dspList_.RemoveAll();
    dspCursor_.Reset();
    client_.Disconnect();
}

// Called with the lock held at the start of an operation. It wipes the last error, so an error has
// to be reported after this call and not before. The result of Init is not passed on, which is why
// RunCommand looks at shutdown_ itself.
void LHSDspDll::CheckInit() {
    if (!init_) {
        Init();
    }
    lastError_.Clear();
}

void LHSDspDll::ReportUnexpected(const AString& text) {
    LMutexLock lock(lock_);
    ReportError(text);
}

// Expects the lock to be held. The constant false lets callers report and return in one statement.
bool LHSDspDll::ReportError(const AString& text) {
    lastError_.Set(text, 0);
    return false;
}

// The result depends on this reply alone, not on what the last error held before.
bool LHSDspDll::TakeError(const CError& reply) {
    lastError_.Add(reply);
    lastError_.GetAnsiText();
    return !reply.IsError();
}

// The frame of a plain command. The lock is kept from CheckInit until the reply's error is stored,
// so no other thread's command can get between an exchange and its outcome. The price is that a
// slow reply delays every other caller of the lock.
template <class Send>
bool LHSDspDll::RunCommand(Send send) {
    LMutexLock lock(lock_);
    CheckInit();
    if (shutdown_) {
        return ReportError(kShutdownText);
    }
    return TakeError(send());
}

std::int32_t LHSDspDll::RefreshDspList(bool wait) {
    // Waited for before the lock is taken, so other threads can go on meanwhile.
    if (wait) {
        ProcessDspComHandler().WaitFirstAnswers();
    }
    LMutexLock lock(lock_);
    CheckInit();
    dspList_ = ProcessDspTable().CopyOut();
    // The old cursor belonged to the list just replaced, so a walk starts over with every refresh.
    dspCursor_ = dspList_.Begin();
    return lastError_.IsError() ? -1 : dspList_.GetCount();
}

// Hands out one entry per call from the copy made by the last RefreshDspList. At the end it
// returns false with address 0, an empty name and an error text; the cursor stays there until the
// next refresh.
bool LHSDspDll::GetNextDsp(std::uint32_t& address, AString& name) {
    LMutexLock lock(lock_);
    CheckInit();
    if (const DspTableEntry* entry = dspCursor_.Get()) {
        address = entry->address;
        name = DspTextToAnsi(entry->name);
        dspCursor_.Next();
        return !lastError_.IsError();
    }
    address = 0;
    name = AString();
    return ReportError("No more dsps in current list!");
}

bool LHSDspDll::GetHelioscantDSPs(DspNameList& list) {
    list.Clear();
    // Filled apart and handed over whole, so another thread walking the list meanwhile finds
    // it empty or complete.
    HArray<AString> lines(0, 16);
    // The wait is done here, ahead of the lock, and the refresh below is told not to wait, since
    // it runs with the lock held.
    ProcessDspComHandler().WaitFirstAnswers();
    // The copy and its cursor are the object's: refreshed and walked in one hold of its lock,
    // so that another thread's refresh (a name lookup's) cannot restart the walk halfway, and
    // the walk never runs past the end into "No more dsps" in another thread's last error.
    LMutexLock lock(lock_);
    const std::int32_t n = RefreshDspList(false);
    // Bounded by the count, so the walk stops before GetNextDsp would report the end. A result of
    // -1 skips the loop.
    for (std::int32_t i = 0; i < n; ++i) {
        std::uint32_t address = 0;
        AString name;
        if (GetNextDsp(address, name) && name.GetLength() > 0) {
            const AString line = AString::Concat(
                name, FormatAString(" (%d.%d.%d.%d)", static_cast<std::int32_t>(address >> 24),
                                    static_cast<std::int32_t>((address >> 16) & 0xFF),
                                    static_cast<std::int32_t>((address >> 8) & 0xFF),
                                    static_cast<std::int32_t>(address & 0xFF)));
            if (!lines.Append(line)) {
                break;
            }
        }
    }
    // Finding nothing returns false without an error text.
    if (lines.GetCount() == 0) {
        return false;
    }
    list.Fill(std::move(lines));
    return true;
}

// Zero from the parser means that the target is no dotted quad, and it is then looked up as a
// name. The lookup runs outside the object lock, because it may sleep between attempts.
bool LHSDspDll::ConnectTo(const char* target, std::int32_t timeout) {
    std::uint32_t address = ParseDottedQuad(target);
    if (address == 0) {
        address = resolver_.ResolveName(target);
    }
    return Connect(address, timeout);
}

// The senders of the client, one per command.

bool LHSDspDll::Connect(std::uint32_t address, std::int32_t timeout) {
    return RunCommand([&] { return client_.Connect(address, timeout); });
}

bool LHSDspDll::ExeCmd(const char* commandLine) {
    return RunCommand([&] { return client_.ExeCmd(ToDsp(commandLine)); });
}

bool LHSDspDll::RootMode() {
    return ExeCmd("ROOT");
}

bool LHSDspDll::Goto(std::int32_t a, std::int32_t b) {
    return RunCommand([&] { return client_.Goto(a, b); });
}

// The caller's list is emptied first and filled only at the very end, so every failure leaves it
// empty. Conversion and sorting work on a local array.
bool LHSDspDll::GetNames(NameKind kind, const char* catalog, DspNameList& list) {
    list.Clear();
    LMutexLock lock(lock_);
    CheckInit();
    const AString catalogText = kind == kPictures ? ToDsp(catalog) : AString();
    HArray<AString> names(0, 16);
    if (!TakeError(client_.GetNames(kind, catalogText, names))) {
        return false;
    }
    for (AString& name : names.Elements()) {
        if (name.GetLength() == 0) {
            continue;
        }
        name = DspTextToAnsi(name);
        // The name had characters before the conversion, so an empty result can only mean that the
        // conversion failed.
        if (name.GetLength() == 0) {
            return ReportError(kOutOfMemoryText);
        }
    }
    // Sorted after the conversion, so the order follows the texts the caller sees.
    SortNamesNatural(names);
    list.Fill(std::move(names));
    return true;
}

// With a usable buffer, out always ends up as a terminated text, empty on failure. A capacity of 8
// takes at most 7 characters. Without a buffer the command is still sent and its success returned.
bool LHSDspDll::GetEntryName(std::int32_t selector, std::int32_t index, char* out,
                             std::int32_t capacity) {
    AString name;
    const bool ok = RunCommand([&] { return client_.GetEntryName(selector, index, name); });
    if (out != nullptr && capacity > 0) {
        out[0] = '\0';
        if (ok) {
            StrCopyMax(name.GetText(), capacity - 1, out);
        }
    }
    return ok;
}

bool LHSDspDll::GetEntries(std::int32_t selector, std::uint8_t* flags, std::int32_t length) {
    return RunCommand([&] { return client_.GetEntries(selector, flags, length); });
}

bool LHSDspDll::SetGlobalText(const char* text1, const char* text2, const char* text3,
                              const char* text4, bool flag) {
    return RunCommand([&] {
        const AString texts[4] = {ToDsp(text1), ToDsp(text2), ToDsp(text3), ToDsp(text4)};
        return client_.SetGlobalText(texts, flag);
    });
}

bool LHSDspDll::SetDmxOut(std::int32_t first, std::int32_t count, const std::uint8_t* values) {
    return RunCommand([&] { return client_.SetDmxOut(first, count, values); });
}

bool LHSDspDll::GetSharedVars(std::int32_t first, std::int32_t count, float* values) {
    return RunCommand([&] { return client_.GetSharedVars(first, count, values); });
}

bool LHSDspDll::SetSharedVars(std::int32_t first, std::int32_t count, const float* values) {
    return RunCommand([&] { return client_.SetSharedVars(first, count, values); });
}

bool LHSDspDll::GetFaderButtons(std::int32_t first, std::int32_t count, std::uint8_t* values) {
    return RunCommand([&] { return client_.GetFaderButtons(first, count, values); });
}

bool LHSDspDll::SetFaderButtons(std::int32_t first, std::int32_t count,
                                const std::uint8_t* values) {
    return RunCommand([&] { return client_.SetFaderButtons(first, count, values); });
}

bool LHSDspDll::GetFaderValues(std::int32_t first, std::int32_t count, std::int16_t* values) {
    return RunCommand([&] { return client_.GetFaderValues(first, count, values); });
}

bool LHSDspDll::SetFaderValues(std::int32_t first, std::int32_t count, const std::int16_t* values) {
    return RunCommand([&] { return client_.SetFaderValues(first, count, values); });
}

bool LHSDspDll::GetGlobalValues(std::int32_t first, std::int32_t count, double* values) {
    return RunCommand([&] { return client_.GetGlobalValues(first, count, values); });
}

// Converts the doubles before taking the lock, so a long array does not hold up other threads.
// With null values or a count below 1 the converted array stays empty.
bool LHSDspDll::SetGlobalValues(std::int32_t first, std::int32_t count, const double* values) {
    HArray<DspFloat> converted;
    bool outOfMemory = false;
    if (count > 0 && values != nullptr) {
        outOfMemory = !converted.SetSize(count);
        for (std::int32_t i = 0; !outOfMemory && i < count; ++i) {
            *converted.GetAt(i) = DspFloat::FromDouble(values[i]);
        }
    }
    LMutexLock lock(lock_);
    CheckInit();
    // Reported only now, because CheckInit would have wiped an error stored earlier.
    if (outOfMemory) {
        return ReportError(kOutOfMemoryText);
    }
    if (shutdown_) {
        return ReportError(kShutdownText);
    }
    return TakeError(client_.SetGlobalValues(first, count, converted.GetAt(0)));
}

bool LHSDspDll::GetGlobalValue(std::int32_t index, double* value) {
    if (value == nullptr) {
        // Nowhere to put the answer: refused before anything is sent.
        LMutexLock lock(lock_);
        CheckInit();
        return ReportError(kInvalidParameterText);
    }
    *value = 0;
    return RunCommand([&] { return client_.GetGlobalValue(index, *value); });
}

bool LHSDspDll::SetGlobalValue(std::int32_t index, double value) {
    return SetGlobalValues(index, 1, &value);
}

bool LHSDspDll::LoadBoot(const char* text, std::int32_t number) {
    return RunCommand([&] { return client_.LoadBoot(AString(text), number); });
}

// The arguments are checked and the picture is built without the lock. The first failed check
// decides the error text, and a refused picture returns before CheckInit, so it neither starts the
// library nor sends anything.
bool LHSDspDll::SetPicture(const char* catalog, const char* name, std::int32_t count,
                           const DspPoint* points, const DspColorRecord* colors) {
    {
        LMutexLock lock(lock_);
        lastError_.Clear();
    }
    const char* refusal = nullptr;
    if (StrLen(catalog) == 0) {
        refusal = "Catalog name must not be empty!";
    } else if (StrLen(name) == 0) {
        refusal = "Picture name must not be empty!";
    } else if (count < 1 || count > Pic::kMaxPoints) {
        refusal = "Invalid number of points!";
    } else if (points == nullptr) {
        refusal = "Point array not specified!";
    }
    AMem<Pic> pic;
    if (refusal == nullptr) {
        // Reads count points, so it relies on the checks above having accepted both the count and
        // the pointer.
        const auto penMask = Pic::PenMaskOf({points, static_cast<std::size_t>(count)});
        pic = Pic::Create(name, count, colors != nullptr, penMask, points, colors);
        if (!pic) {
            refusal = "Cannot create picture!";
        }
    }
    LMutexLock lock(lock_);
    if (refusal != nullptr) {
        return ReportError(refusal);
    }
    CheckInit();
    // The picture exists here, since a failed creation has set refusal and returned.
    pic->NameToDsp();
    return TakeError(client_.SetPicture(ToDsp(catalog), *pic.GetData()));
}

// Splits the combined records into a point array and a colour array that are reused from call to
// call. The storage lock is held until SetPicture has returned, because the picture is built from
// these arrays. It is taken before the object lock; code taking both the other way round could
// deadlock.
bool LHSDspDll::SetPictureRGB(const char* catalog, const char* name, std::int32_t count,
                              const DspPointRGB* points) {
    std::lock_guard storage(rgbLock_);
    if (count < 1 || count > Pic::kMaxPoints || points == nullptr) {
        // SetPicture is certain to refuse this call, as either the count is out of range or the
        // points are null. Passing it on keeps the error texts and their precedence in one place.
        return SetPicture(catalog, name, count, nullptr, nullptr);
    }
    // Allocated at full size on first need. If either array fails, both are emptied, so this test
    // sends the next call through the allocation again.
    if (rgbPoints_.empty()) {
        try {
            rgbPoints_.resize(Pic::kMaxPoints);
            rgbColors_.resize(Pic::kMaxPoints);
        } catch (const std::bad_alloc&) {
            rgbPoints_.clear();
            rgbColors_.clear();
            LMutexLock lock(lock_);
            CheckInit();
            return ReportError(kOutOfMemoryText);
        }
    }
    for (std::int32_t i = 0; i < count; ++i) {
        points[i].Convert(rgbPoints_[i], rgbColors_[i]);
    }
    return SetPicture(catalog, name, count, rgbPoints_.data(), rgbColors_.data());
}

// Reading the last error also clears it: the copy is taken first, then CheckInit wipes the
// original. A second call in a row returns an empty text.
AString LHSDspDll::GetLastError() {
    LMutexLock lock(lock_);
    CError copy = lastError_;
    copy.JoinLines();
    CheckInit();
    return copy.GetErrorText();
}

bool LHSDspDll::GetLastErrorText(char* out, std::int32_t capacity) {
    // The error is cleared by this fetch, whether or not the text then fits the caller's buffer.
    const AString text = GetLastError();
    return SetBuffer(text.GetText(), out, capacity);
}

}  // namespace hsdsp
