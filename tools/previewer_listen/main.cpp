// previewer_listen: counts and decodes the datagrams sent to the previewer port.
#include <algorithm>
#include <chrono>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "platform/udp_receiver.h"
#include "tools/previewer_listen/listen_options.h"
#include "visualiser/decoder/datagram_decoder.h"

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
    auto receiver = qv::platform::UdpReceiver::bindLoopback(options->port);
    if (!receiver) {
        std::cerr << "previewer_listen: cannot listen on 127.0.0.1:" << options->port << ": "
                  << receiver.error().text << '\n';
        return 1;
    }
    std::cout << "listening on 127.0.0.1:" << options->port << std::endl;

    std::uint64_t datagrams = 0;
    std::uint64_t points = 0;
    std::uint64_t undecodable = 0;
    std::set<int> streams;
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                             std::chrono::duration<double>(options->seconds));
    const auto idle = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(options->idle.value_or(0.0)));
    auto lastArrival = Clock::now();
    while (!options->count || datagrams < *options->count) {
        const auto now = Clock::now();
        auto left = deadline - now;
        if (options->idle && datagrams > 0) {
            left = std::min(left, lastArrival + idle - now);
        }
        if (left <= Clock::duration::zero()) {
            break;
        }
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(left);
        const auto bytes = receiver->receive(wait);
        if (!bytes) {
            continue;
        }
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
