/*
 * Keeps the registry of live sockets and drives their timers from two tasks, one per period, that
 * walk it through ForEachSocket. Init starts the tasks and the system's sockets once; Exit stops
 * them for good, as stop is never set back. The shared state sits in one ModuleState and is used
 * under SystemLock, which has to allow nested locking because the timer loop holds it while
 * ForEachSocket takes it again.
 */
#include "controller/modules/lsockwin/l_sock_win.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>

#include "controller/modules/lsockwin/li_socket_vcpp.h"
#include "controller/modules/lsockwin/report_lines.h"
#include "controller/system/failure_reporter.h"
#include "controller/system/l_mutex_lock.h"
#include "controller/system/sleep.h"
#include "controller/system/socket_maker.h"
#include "controller/system/system_lock.h"
#include "controller/system/task_handle.h"
#include "platform/library_threads.h"
#include "platform/socket_startup.h"

namespace hsdsp {

namespace {

// The low byte is the major version and the high byte the minor one: 0x0002 is 2.0.
constexpr std::uint16_t kVersion20 = 0x0002;
constexpr std::uint16_t kVersion11 = 0x0101;
constexpr const char* kUnsupportedVersion = "Unsupported version of winsock.dll!\n";
constexpr std::int32_t kTaskStackSize = 8192;
constexpr std::int32_t kExitJoinTicks = 1000;

// Guarded by SystemLock. The registry adds no count to its entries: an object leaves it
// before its handle is closed, and so before it can be destroyed.
struct ModuleState {
    bool stop = false;
    bool initialised = false;
    TaskHandle task100ms;
    TaskHandle task10ms;
    std::array<LiSocketVCpp*, LSockWin::kRegistrySlots> slots{};
    std::int32_t count = 0;
};

// Built on first use. Init calls this before it registers the exit handler, so at process end the
// handler runs before the state is destroyed.
ModuleState& State() {
    static ModuleState state;
    return state;
}

// The real period is the sleep plus the time the steps take. The second look at stop keeps a round
// from starting when Exit came during the sleep.
void TimerLoop(std::int32_t ticks, void (*step)(LiSocketVCpp&)) {
    LMutexLock hold(SystemLock);
    ModuleState& state = State();
    while (!state.stop) {
        SleepTicks(ticks);
        if (!state.stop)
            LSockWin::ForEachSocket(step);
    }
}

void TimerTask100ms() {
    TimerLoop(10, [](LiSocketVCpp& socket) { socket.OnTimer100ms(); });
}

void TimerTask10ms() {
    TimerLoop(1, [](LiSocketVCpp& socket) { socket.OnTimer10ms(); });
}

// When the other threads are already gone there are no tasks left to join, and a lock one of them
// held would never be released.
void ExitAtProcessEnd() {
    if (qv::platform::exitHasEndedOtherThreads())
        return;
    LSockWin::Exit();
}

// The system's start-up in the shape the module asks of it.
bool StartSystemSockets(std::uint16_t version, std::uint16_t& granted) {
    // On failure granted keeps its old value, so callers look at the result first.
    const qv::Result<std::uint16_t> started = qv::platform::startSockets(version);
    if (started)
        granted = *started;
    return started.ok();
}

}  // namespace

void LSockWin::Offer() {
    SocketMaker::Register(&LiSocketVCpp::Create);
}

void LSockWin::Init() {
    LMutexLock hold(SystemLock);
    ModuleState& state = State();
    if (state.stop || state.initialised)
        return;
    // Lookups end at count, so 0 empties the registry whatever the slots hold.
    state.count = 0;
    state.task100ms =
        TaskHandle::Start("LSockWin: TimerTask_100ms", 0, kTaskStackSize, &TimerTask100ms);
    state.task10ms =
        TaskHandle::Start("LSockWin: TimerTask_10ms", 0, kTaskStackSize, &TimerTask10ms);
    std::atexit(&ExitAtProcessEnd);
    StartSockets(&StartSystemSockets);
    state.initialised = true;
}

// Asks for 2.0, then for 1.1 if that fails or another version is granted. A system that answers
// 2.0 with 1.1 thus passes on the second try; a failure is reported only after that try.
void LSockWin::StartSockets(Startup start) {
    std::uint16_t asked = kVersion20;
    std::uint16_t granted = 0;
    bool started = start(asked, granted);
    if (!started || granted != asked) {
        asked = kVersion11;
        started = start(asked, granted);
        if (!started)
            FailT(kModule, report_lines::kSocketsNotStarted, kUnsupportedVersion);
    }
    if (started && granted != asked)
        FailT(kModule, report_lines::kSocketsOtherVersion, kUnsupportedVersion);
}

void LSockWin::Exit() {
    LMutexLock hold(SystemLock);
    ModuleState& state = State();
    // Set before the joins, since the loops end only when they see it. Each join waits at most
    // kExitJoinTicks, and the reset handles make IsRunning false while IsInitialised stays true.
    state.stop = true;
    for (TaskHandle* task : {&state.task100ms, &state.task10ms}) {
        task->Join(kExitJoinTicks);
        task->Reset();
    }
}

// A socket already present or a full registry leaves everything unchanged, without a report to the
// caller.
void LSockWin::Register(LiSocketVCpp* socket) {
    LMutexLock hold(SystemLock);
    ModuleState& state = State();
    const auto end = state.slots.begin() + state.count;
    if (std::find(state.slots.begin(), end, socket) != end || state.count >= kRegistrySlots)
        return;
    state.slots[static_cast<std::size_t>(state.count++)] = socket;
}

void LSockWin::Unregister(LiSocketVCpp* socket) {
    LMutexLock hold(SystemLock);
    ModuleState& state = State();
    const auto end = state.slots.begin() + state.count;
    const auto found = std::find(state.slots.begin(), end, socket);
    if (found == end)
        return;
    // Closes the gap and keeps the order: A, B, C without A becomes B, C, null.
    std::move(found + 1, end, found);
    state.slots[static_cast<std::size_t>(--state.count)] = nullptr;
}

bool LSockWin::IsInitialised() {
    LMutexLock hold(SystemLock);
    return State().initialised;
}

bool LSockWin::IsRunning() {
    LMutexLock hold(SystemLock);
    return State().task100ms && State().task10ms;
}

std::int32_t LSockWin::RegistryCount() {
    LMutexLock hold(SystemLock);
    return State().count;
}

// The pointer holds no reference, so it is sure to stay valid only while the caller itself holds
// SystemLock.
LiSocketVCpp* LSockWin::RegistryEntry(std::int32_t slot) {
    LMutexLock hold(SystemLock);
    const ModuleState& state = State();
    return slot >= 0 && slot < state.count ? state.slots[static_cast<std::size_t>(slot)] : nullptr;
}

void LSockWin::ForEachSocket(void (*step)(LiSocketVCpp& socket)) {
    LMutexLock hold(SystemLock);
    ModuleState& state = State();
    // count and stop are read anew for each slot, as a step may change the registry or end the
    // round.
    for (std::int32_t slot = 0; slot < state.count && !state.stop; ++slot) {
        // An entry whose last reference is gone waits in its destructor for SystemLock to
        // leave the registry: it is skipped.
        const std::shared_ptr<LiSocketVCpp> held =
            state.slots[static_cast<std::size_t>(slot)]->weak_from_this().lock();
        if (held)
            step(*held);
    }
}

}  // namespace hsdsp
