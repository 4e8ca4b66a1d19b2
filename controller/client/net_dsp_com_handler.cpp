/*
 * Keeps the table of controllers current by broadcasting queries and listening on one receiver
 * task. Start opens the link and starts the task; ReceiveLoop then sends what the schedule has
 * due, waits for a datagram until the next slot, and passes it to OnAnnouncement, which changes
 * the table or the schedule. Counters, start time and task handle are shared with the callers'
 * threads under SystemLock. Stop is final: a later Start does nothing.
 */
#include "controller/client/net_dsp_com_handler.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "controller/client/l_socket_discovery_link.h"
#include "controller/system/l_mutex_lock.h"
#include "controller/system/never_destroyed.h"
#include "controller/system/random.h"
#include "controller/system/sleep.h"
#include "controller/system/sys_clock.h"
#include "controller/system/system_lock.h"
#include "controller/system/tasks.h"
#include "platform/library_threads.h"

namespace hsdsp {

namespace {

constexpr std::int32_t kSchedulePasses = 5;
constexpr std::int32_t kLaterQueries = 3;
// Periods are the shortest waits before a slot: TicksToNextQuery adds a random draw bounded by
// half the period, so Random(10) on 20 and Random(50) on 100.
constexpr std::int32_t kQuickPeriod = 20;
constexpr std::int32_t kLaterPeriod = 100;
constexpr std::int32_t kIdlePeriod = 2000;
constexpr std::int32_t kReceiverPriority = 1;
constexpr std::int32_t kReceiverStack = 4096;
constexpr std::int32_t kStopJoinTicks = 1000;

}  // namespace

NetDspComHandler::NetDspComHandler(std::shared_ptr<DiscoveryLink> link, DspTable& table,
                                   TickSource ticks)
    : link_(std::move(link)), table_(table), ticks_(std::move(ticks)) {}

NetDspComHandler::~NetDspComHandler() {
    Stop();
}

std::uint32_t NetDspComHandler::Now() const {
    return ticks_ ? ticks_() : GetSysTicks();
}

void NetDspComHandler::Start(bool reset) {
    if (started_.load(std::memory_order_acquire)) {
        return;
    }
    // Both flags are tested under the lock, since two callers can pass the test above together and
    // only one may open the socket.
    LMutexLock hold(SystemLock);
    // A stopped handler stays stopped: its table is closed for good.
    if (started_.load(std::memory_order_relaxed) || stopped_.load(std::memory_order_relaxed)) {
        return;
    }
    // firstQueries_ begins at 5, so without reset the first burst is skipped and the schedule
    // opens with the later queries.
    if (reset && firstQueries_ >= kSchedulePasses) {
        firstQueries_ = 0;
        queryScheduled_ = false;
    }
    link_->OpenAndBind();
    receiver_ = TaskHandle::Start("ZOreVov Receiver", kReceiverPriority, kReceiverStack,
                                  [this] { ReceiveLoop(); });
    started_.store(true, std::memory_order_release);
    const std::uint32_t now = Now();
    startTime_ = now == 0 ? 1 : now;
}

std::int32_t NetDspComHandler::GetWaitTime() {
    if (!started_.load(std::memory_order_acquire)) {
        Start(true);
    }
    LMutexLock hold(SystemLock);
    if (startTime_ == 0) {
        return 0;
    }
    // Unsigned subtraction keeps the elapsed time right across a wrap of the tick count: started
    // at 1000, asked at 1040, 110 are left. The cap below is for a start at tick 0, stored as 1:
    // asked at once, -1 has elapsed, and 151 becomes 150.
    const std::int32_t rest = kFirstAnswersTicks - static_cast<std::int32_t>(Now() - startTime_);
    if (rest <= 0) {
        startTime_ = 0;
        return 0;
    }
    return std::min(rest, kFirstAnswersTicks);
}

void NetDspComHandler::WaitFirstAnswers() {
    const std::int32_t rest = GetWaitTime();
    if (rest > 0) {
        // Slept without SystemLock, which the receiver needs for its schedule meanwhile.
        SleepTicks(rest);
        LMutexLock hold(SystemLock);
        startTime_ = 0;
    }
}

void NetDspComHandler::Stop() {
    LMutexLock hold(SystemLock);
    // Set before Abort, so that a receiver woken from its wait finds the flag and leaves instead
    // of receiving again.
    stopped_.store(true, std::memory_order_release);
    link_->Abort();
    // Gives up SystemLock while it waits, so the receiver can leave its loop.
    receiver_.Join(kStopJoinTicks);
    table_.Clear();
}

void NetDspComHandler::ReceiveLoop() {
    std::array<std::uint8_t, DiscoveryDatagram::kMaxSize> buffer;
    while (!stopped_.load(std::memory_order_acquire)) {
        const std::uint32_t now = Now();
        std::int32_t wait = TicksToNextQuery(now);
        if (wait <= 0) {
            wait = SendQueryAndSchedule(now);
        }
        const std::int32_t n = link_->ReceiveFrom(buffer.data(), DiscoveryDatagram::kHeaderSize,
                                                  DiscoveryDatagram::kMaxSize, wait);
        if (n < DiscoveryDatagram::kHeaderSize) {
            continue;
        }
        const std::span<const std::uint8_t> arrived(buffer.data(), static_cast<std::size_t>(n));
        if (const auto datagram = DiscoveryDatagram::Decode(arrived)) {
            OnAnnouncement(*datagram);
        }
    }
}

std::int32_t NetDspComHandler::TicksToNextQuery(std::uint32_t now) {
    LMutexLock hold(SystemLock);
    // The time is drawn once per slot, so datagrams arriving meanwhile cannot put the query off.
    if (!queryScheduled_) {
        std::int32_t base = kIdlePeriod;
        if (firstQueries_ < kSchedulePasses || quickSlots_ < kSchedulePasses) {
            base = kQuickPeriod;
        } else if (laterQueries_ < kLaterQueries || laterSlots_ < kSchedulePasses) {
            base = kLaterPeriod;
        }
        const std::int32_t half = std::max(base / 2, 1);
        nextQueryTime_ = now + static_cast<std::uint32_t>(base + Random(half));
        queryScheduled_ = true;
    }
    // The signed difference is zero or less once the slot is due, and holds across a wrap: next 5
    // and now 0xFFFFFFF6 give 15.
    return static_cast<std::int32_t>(nextQueryTime_ - now);
}

std::int32_t NetDspComHandler::SendQueryAndSchedule(std::uint32_t now) {
    // TicksToNextQuery takes SystemLock again under this hold, so the lock must admit its own
    // holder.
    LMutexLock hold(SystemLock);
    bool send = false;
    bool first = false;
    // After Start(true), with no queries heard, five slots send first queries, three send later
    // ones, and two more of the later period send nothing, as laterSlots_ runs on to 5; then the
    // idle period begins.
    if (firstQueries_ < kSchedulePasses) {
        send = true;
        first = true;
        ++firstQueries_;
    } else if (laterQueries_ < kLaterQueries) {
        send = true;
        ++laterQueries_;
    }
    if (quickSlots_ < kSchedulePasses) {
        ++quickSlots_;
    } else if (!first && laterSlots_ < kSchedulePasses) {
        ++laterSlots_;
    }
    if (send) {
        SendQuery(first ? DiscoveryDatagram::kFirstQuery : DiscoveryDatagram::kLaterQuery);
    }
    queryScheduled_ = false;
    return TicksToNextQuery(now);
}

void NetDspComHandler::SendQuery(std::uint32_t kind) {
    const auto query = DiscoveryDatagram::EncodeQuery(kind);
    link_->SendTo(query, DiscoveryDatagram::kBroadcast, DiscoveryDatagram::kPort);
}

void NetDspComHandler::OnAnnouncement(const DiscoveryDatagram& datagram) {
    switch (datagram.kind) {
        case DiscoveryDatagram::kAnnouncement:
            break;
        case DiscoveryDatagram::kRemoval:
            if (datagram.address != 0) {
                table_.Remove(datagram.address);
            }
            return;
        case DiscoveryDatagram::kLaterQuery:
        case DiscoveryDatagram::kFirstQuery: {
            // Another participant's queries shorten the next slots, so that its burst and
            // ours are answered soon; a first query also restarts the later slots.
            LMutexLock hold(SystemLock);
            // Only a used-up run of slots starts over. The query counters stay as they are, so the
            // restart shortens the waits but adds no queries of our own.
            if (datagram.kind == DiscoveryDatagram::kFirstQuery && quickSlots_ >= kSchedulePasses) {
                quickSlots_ = 0;
                queryScheduled_ = false;
            }
            if (laterSlots_ >= kSchedulePasses) {
                laterSlots_ = 0;
                queryScheduled_ = false;
            }
            // A query goes on to the table too: a sender that gives its address is entered like an
            // announced one.
            break;
        }
        default:
            return;
    }
    if (datagram.address != 0) {
        table_.AddOrRefresh(datagram.name, datagram.address, datagram.info);
    }
}

NetDspComHandler& ProcessDspComHandler() {
    static NetDspComHandler& handler = []() -> NetDspComHandler& {
        DspTable& table = ProcessDspTable();
        // The task registry's exit handler, which waits for running tasks, is registered
        // first, so the stop registered here runs before it and ends the receiver.
        TaskGetCurrent();
        static NeverDestroyed<NetDspComHandler> made(std::make_shared<LSocketDiscoveryLink>(),
                                                     table);
        // Stop takes SystemLock and waits for the receiver, so it is left out once exit has ended
        // the other threads: a lock one of them held would never be given up.
        std::atexit([] {
            if (!qv::platform::exitHasEndedOtherThreads())
                ProcessDspComHandler().Stop();
        });
        return made.get();
    }();
    return handler;
}

}  // namespace hsdsp
