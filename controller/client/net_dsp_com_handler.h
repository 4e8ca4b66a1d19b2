// The client side of ZOreVov discovery: opens the UDP socket, runs the task "ZOreVov Receiver",
// sends a short burst of queries after start and feeds every announcement into the table of
// controllers seen. Started once, stopped for good.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "controller/client/discovery_datagram.h"
#include "controller/client/discovery_link.h"
#include "controller/client/dsp_table.h"
#include "controller/system/task_handle.h"

namespace hsdsp {

class NetDspComHandler {
  public:
    using TickSource = std::function<std::uint32_t()>;

    // Ticks after start given to discovery to collect the first answers.
    static constexpr std::int32_t kFirstAnswersTicks = 150;

    // The ticks come from the framework's clock unless a test gives its own.
    NetDspComHandler(std::shared_ptr<DiscoveryLink> link, DspTable& table, TickSource ticks = {});
    NetDspComHandler(const NetDspComHandler&) = delete;
    NetDspComHandler& operator=(const NetDspComHandler&) = delete;
    ~NetDspComHandler();

    // Opens the socket and starts the receiver; with reset, the five first queries are sent
    // again. Nothing once started, also after Stop.
    void Start(bool reset);
    // Ticks left of the wait for the first answers, 0 once it is over; starts discovery when it
    // was never started.
    std::int32_t GetWaitTime();
    // Sleeps out what is left of the wait for the first answers, once.
    void WaitFirstAnswers();
    // Closes the socket, ends the receiver and clears the table for good.
    void Stop();

  private:
    void ReceiveLoop();
    // The schedule runs under SystemLock, which the random draw needs.
    std::int32_t TicksToNextQuery(std::uint32_t now);
    std::int32_t SendQueryAndSchedule(std::uint32_t now);
    void SendQuery(std::uint32_t kind);
    void OnAnnouncement(const DiscoveryDatagram& datagram);
    std::uint32_t Now() const;

    const std::shared_ptr<DiscoveryLink> link_;
    DspTable& table_;
    const TickSource ticks_;

    // Written under SystemLock; read before it to skip taking it.
    std::atomic<bool> started_{false};
    std::atomic<bool> stopped_{false};
    // Under SystemLock: the tick count at start (1 for 0), 0 once the wait after start is over.
    std::uint32_t startTime_ = 0;
    // Under SystemLock; empty until the receiver starts.
    TaskHandle receiver_;

    // The query schedule, under SystemLock.
    std::int32_t firstQueries_ = 5;
    // Never reset: the later queries are sent once in the handler's life.
    std::int32_t laterQueries_ = 0;
    std::int32_t laterSlots_ = 0;
    std::int32_t quickSlots_ = 5;
    // A flag of its own, since every tick count, 0 included, can be the time of a slot.
    bool queryScheduled_ = false;
    std::uint32_t nextQueryTime_ = 0;
};

// The one handler of the process, on the UDP socket and the process's table of controllers.
// Never destroyed; it is stopped when the process exits.
NetDspComHandler& ProcessDspComHandler();

}  // namespace hsdsp
