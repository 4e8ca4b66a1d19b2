#include "visualiser/senders/sender_link.h"

#include <chrono>
#include <mutex>
#include <random>
#include <utility>

#include "visualiser/senders/udp_datagram_sink.h"

namespace qv {

SenderLink::SenderLink(SenderEnvironment environment)
    : sink_(environment.sink ? std::move(environment.sink) : std::make_shared<UdpDatagramSink>()),
      randomSeed_(environment.randomSeed ? std::move(environment.randomSeed) : platformRandomSeed),
      tickCount_(environment.tickCount ? std::move(environment.tickCount) : systemTickCount) {}

std::uint32_t SenderLink::randomSeed() const {
    try {
        return randomSeed_();
    } catch (...) {
        return clockSeed();
    }
}

std::uint32_t platformRandomSeed() {
    // Opening the source costs far more than drawing from it, so it stays open for the process
    // (not per thread: a thread's objects would be destroyed after the host unloads the
    // library). Where there is none, opening throws on every call and the caller falls back to
    // the clock.
    static std::random_device device;
    static std::mutex drawing;
    const std::lock_guard lock(drawing);
    return device();
}

std::uint32_t clockSeed() {
    const auto ticks = static_cast<std::uint64_t>(
        std::chrono::high_resolution_clock::now().time_since_epoch().count());
    return static_cast<std::uint32_t>(ticks ^ (ticks >> 32));
}

std::uint32_t systemTickCount() {
    const auto sinceStart = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    return static_cast<std::uint32_t>(sinceStart.count());
}

}  // namespace qv
