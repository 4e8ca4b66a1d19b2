// The socket module: starts the system's sockets once per process, keeps a registry of the TCP
// implementations and runs the two timer tasks that finish what callers left for later
// (buffered bytes to push or flush, incoming bytes to drain, a sending side to shut once its
// buffer is empty). Everything here runs under SystemLock.
#pragma once

#include <cstdint>

namespace hsdsp {

class LiSocketVCpp;

class LSockWin {
  public:
    // The source module named in failure reports of the socket layer.
    static constexpr const char* kModule = "modules/lsockwin";
    static constexpr std::int32_t kRegistrySlots = 256;

    // Makes the module the one the socket facade opens its sockets with. Programs and libraries
    // call it as they start: until then LSocket::Open answers "not supported".
    static void Offer();
    // Starts the module once: the registry, the tasks "LSockWin: TimerTask_100ms" and
    // "LSockWin: TimerTask_10ms", the exit handler and the system's sockets. Does nothing once
    // started or after Exit.
    static void Init();
    // Stops the timer tasks for good; sockets still open stay open.
    static void Exit();
    // Appends a TCP implementation unless it is entered already or the registry is full.
    static void Register(LiSocketVCpp* socket);
    // Removes it, the later entries moving down one slot.
    static void Unregister(LiSocketVCpp* socket);

    static bool IsInitialised();
    static bool IsRunning();
    static std::int32_t RegistryCount();
    static LiSocketVCpp* RegistryEntry(std::int32_t slot);

    // The timer tasks' walk: step on each registered socket that is still alive, holding a
    // reference to it for the call. The count is read again after every call, since a step
    // may give SystemLock up and sockets may close meanwhile.
    static void ForEachSocket(void (*step)(LiSocketVCpp& socket));

    // Asks the system's sockets for version 2.0, else 1.1, and reports a version that cannot
    // be had. start is the system's start-up call (replaceable for tests).
    using Startup = bool (*)(std::uint16_t version, std::uint16_t& granted);
    static void StartSockets(Startup start);
};

}  // namespace hsdsp
