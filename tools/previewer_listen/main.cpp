// previewer_listen: counts and decodes the datagrams sent to the previewer port.
#include <algorithm>
#include <chrono>
#include <iostream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/stop_request.h"
#include "platform/udp_receiver.h"
#include "tools/previewer_listen/listen_options.h"
#include "visualiser/decoder/datagram_decoder.h"

// Exits with 2 on a bad command line, 1 when the port cannot be bound and 0 after a run or --help.
int main(int argc, char** argv) {
    using Clock = std::chrono::steady_clock;
    const std::vector<std::string> args(argv + 1, argv + argc);
    const auto options = qv::listen::parseListenOptions(args);
    if (!options) {
        std::cerr << "previewer_listen: " << options.error().text << '\n'
                  << qv::listen::kListenUsage;
        return 2;
    }
    if (options->help) {
        std::cout << qv::listen::kListenUsage;
        return 0;
    }
    // Before the ready line below: a script that waits for it may ask to stop at once.
    qv::platform::catchStopRequests();
    auto receiver = qv::platform::UdpReceiver::bindLoopback(options->port);
    if (!receiver) {
        std::cerr << "previewer_listen: cannot listen on 127.0.0.1:" << options->port << ": "
                  << receiver.error().text << '\n';
        return 1;
    }
    // std::endl flushes, so a script reading through a pipe sees this line before the first
    // datagram arrives.
    std::cout << "listening on 127.0.0.1:" << options->port << std::endl;

    std::uint64_t datagrams = 0;
    std::uint64_t points = 0;
    std::uint64_t undecodable = 0;
    std::set<int> streams;
    // Time points of the clock take whole ticks, so a fractional number of seconds is cut to them
    // here.
    const auto seconds = [](double s) {
        return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s));
    };
    std::optional<Clock::time_point> deadline;
    if (options->seconds) {
        deadline = Clock::now() + seconds(*options->seconds);
    }
    // A request to stop is seen within one slice of waiting.
    constexpr auto kSlice = std::chrono::milliseconds(100);
    bool stopping = false;
    auto lastArrival = Clock::now();
    // With --count 0 the loop is never entered and the totals are printed as zeros.
    while (!options->count || datagrams < *options->count) {
        const auto now = Clock::now();
        std::optional<Clock::time_point> end = deadline;
        // The idle limit starts to count with the first datagram, so a sender that starts late is
        // not cut off by it.
        if (options->idle && datagrams > 0) {
            const auto idleEnd = lastArrival + seconds(*options->idle);
            end = end ? std::min(*end, idleEnd) : idleEnd;
        }
        if (end && *end <= now) {
            break;
        }
        // Once asked to stop, only what has already arrived is taken in.
        stopping = stopping || qv::platform::stopRequested();
        auto wait = stopping ? std::chrono::milliseconds(0) : kSlice;
        if (end) {
            // Rounding up matters near the end: with 0.4 ms left a wait cut to 0 ms would spin the
            // loop, while 1 ms lets the end pass.
            wait = std::min(wait, std::chrono::ceil<std::chrono::milliseconds>(*end - now));
        }
        const auto bytes = receiver->receive(wait);
        if (!bytes) {
            // After a stop request an empty receive means the backlog is drained; before it, only
            // that a slice went by without data.
            if (stopping) {
                break;
            }
            continue;
        }
        // Taken before decoding, so an undecodable datagram also restarts the idle time and counts
        // towards --count.
        lastArrival = Clock::now();
        ++datagrams;
        const auto decoded = datagram_decoder::decode(datagram_decoder::Program::glimpse, *bytes);
        if (!decoded) {
            ++undecodable;
            continue;
        }
        points += decoded->points.size();
        streams.insert(decoded->stream);
    }
    std::cout << "datagrams received: " << datagrams << "\npoints: " << points
              << "\nstreams: " << streams.size() << "\nundecodable: " << undecodable << std::endl;
    return 0;
}
