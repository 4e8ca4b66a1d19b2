/*
 * Runs a receiver on a simulated tick count shared with the test thread under one mutex. The test
 * queues datagrams with Deliver and moves the horizon with RunUntil; ReceiveFrom advances the
 * clock to the next arrival, its deadline or the horizon, whichever comes first. At the horizon it
 * parks, which is what RunUntil waits for.
 */
#include "testing/controller/virtual_discovery_link.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <utility>

namespace hsdsp::testing {

namespace {

// Tick a is at or before tick b, across the wrap of the count.
bool NotAfter(std::uint32_t a, std::uint32_t b) {
    // The wrapped difference is read as signed: from 0xFFFFFFF0 to 0x10 it is 0x20, so the first
    // is earlier. This holds while the ticks are less than 2^31 apart.
    return static_cast<std::int32_t>(b - a) >= 0;
}

}  // namespace

std::uint32_t VirtualDiscoveryLink::Now() const {
    std::lock_guard hold(mutex_);
    return now_;
}

void VirtualDiscoveryLink::Deliver(std::vector<std::uint8_t> datagram, std::uint32_t at) {
    std::lock_guard hold(mutex_);
    if (NotAfter(at, now_)) {
        at = now_;
    }
    // Inserted before the first strictly later arrival, so datagrams for the same tick keep the
    // order they were delivered in.
    const auto later = std::find_if(arrivals_.begin(), arrivals_.end(),
                                    [at](const Arrival& a) { return !NotAfter(a.at, at); });
    arrivals_.insert(later, Arrival{at, std::move(datagram)});
    ++generation_;
    changed_.notify_all();
}

bool VirtualDiscoveryLink::RunUntil(std::uint32_t horizon) {
    std::unique_lock hold(mutex_);
    horizon_ = horizon;
    // Cleared so that a park from before this call cannot satisfy the wait below; the receiver
    // must wake, look again and park anew.
    parked_ = false;
    ++generation_;
    changed_.notify_all();
    return changed_.wait_for(hold, std::chrono::seconds(10),
                             [this] { return parked_ && now_ == horizon_; });
}

std::vector<VirtualDiscoveryLink::Sent> VirtualDiscoveryLink::SentDatagrams() const {
    std::lock_guard hold(mutex_);
    return sent_;
}

int VirtualDiscoveryLink::Opens() const {
    std::lock_guard hold(mutex_);
    return opens_;
}

bool VirtualDiscoveryLink::Aborted() const {
    std::lock_guard hold(mutex_);
    return aborted_;
}

void VirtualDiscoveryLink::OpenAndBind() {
    std::lock_guard hold(mutex_);
    ++opens_;
}

std::int32_t VirtualDiscoveryLink::ReceiveFrom(std::uint8_t* buffer, std::int32_t minimum,
                                               std::int32_t maximum, std::int32_t ticks) {
    std::unique_lock hold(mutex_);
    // Fixed once on entry, so neither parking nor a dropped datagram lengthens the wait.
    const std::uint32_t deadline = now_ + static_cast<std::uint32_t>(std::max(ticks, 0));
    for (;;) {
        if (aborted_) {
            return -1;
        }
        // An arrival beyond the horizon stays queued even when it lies within the deadline.
        if (!arrivals_.empty() && NotAfter(arrivals_.front().at, deadline) &&
            NotAfter(arrivals_.front().at, horizon_)) {
            Arrival arrival = std::move(arrivals_.front());
            arrivals_.erase(arrivals_.begin());
            if (!NotAfter(arrival.at, now_)) {
                now_ = arrival.at;
            }
            const auto size = static_cast<std::int32_t>(arrival.bytes.size());
            // Too short a datagram is dropped and the wait goes on, with the clock already moved
            // to its tick.
            if (size < minimum) {
                continue;
            }
            if (size > maximum) {
                return -1;
            }
            std::memcpy(buffer, arrival.bytes.data(), arrival.bytes.size());
            return size;
        }
        // From tick 100 with 50 ticks to wait and the horizon at 120, the receiver parks at 120;
        // once the horizon moves to 200, it times out at 150.
        if (NotAfter(deadline, horizon_)) {
            now_ = deadline;
            return 0;
        }
        now_ = horizon_;
        parked_ = true;
        // Noted under the mutex before waiting, so a change made once the wait releases it is seen
        // and a spurious wake-up is ignored.
        const std::uint64_t seen = generation_;
        changed_.notify_all();
        changed_.wait(hold, [&] { return aborted_ || generation_ != seen; });
    }
}

void VirtualDiscoveryLink::SendTo(std::span<const std::uint8_t> datagram, std::uint32_t address,
                                  std::int32_t port) {
    std::lock_guard hold(mutex_);
    sent_.push_back(Sent{now_, {datagram.begin(), datagram.end()}, address, port});
}

void VirtualDiscoveryLink::Abort() {
    std::lock_guard hold(mutex_);
    // Never cleared, so a parked receiver and later receives all answer -1.
    aborted_ = true;
    changed_.notify_all();
}

}  // namespace hsdsp::testing
