#include "platform/udp_socket.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/udp_receiver.h"

TEST(UdpSocket, SocketsAreOwnedOnceAndClosed) {
    static_assert(!std::is_copy_constructible_v<qv::platform::UdpSocket>);
    static_assert(!std::is_copy_assignable_v<qv::platform::UdpSocket>);
    static_assert(std::is_nothrow_move_constructible_v<qv::platform::UdpSocket>);
    // More sockets than a process may hold open at once: each must be closed on destruction.
    for (int i = 0; i < 5000; ++i)
        ASSERT_TRUE(qv::platform::UdpSocket::open().isOpen()) << i;

    // A moved-from socket must not close the handle its new owner uses.
    qv::platform::UdpSocket kept;
    {
        qv::platform::UdpSocket first = qv::platform::UdpSocket::open();
        kept = std::move(first);
        EXPECT_FALSE(first.isOpen());
    }
    const std::vector<std::uint8_t> bytes(4, 0);
    EXPECT_TRUE(kept.sendTo(bytes, "127.0.0.1", 9).ok());
    qv::platform::UdpSocket moved(std::move(kept));
    kept = qv::platform::UdpSocket::open();
    EXPECT_TRUE(moved.sendTo(bytes, "127.0.0.1", 9).ok());
}

namespace {

using qv::platform::UdpBatchFailure;
using qv::platform::UdpDatagram;
using qv::platform::UdpReceiver;
using qv::platform::UdpSendFailure;
using Bytes = std::vector<std::uint8_t>;

// Everything that arrives until the receiver stays quiet for a while.
std::vector<Bytes> drain(UdpReceiver& receiver) {
    std::vector<Bytes> got;
    while (auto d = receiver.receive(std::chrono::milliseconds(300)))
        got.push_back(std::move(*d));
    return got;
}

Bytes slice(const Bytes& all, std::size_t at, std::size_t n) {
    return Bytes(all.begin() + static_cast<std::ptrdiff_t>(at),
                 all.begin() + static_cast<std::ptrdiff_t>(at + n));
}

}  // namespace

// A batch arrives as the same datagrams sent one by one would: runs of one size to one place
// that lie one after another in memory (which Linux, and Windows where it offers it, send
// segmented; Wine takes the request and sends the run as one datagram), runs cut by another
// size, another destination or a gap, and a bad address in the middle that fails alone.
TEST(UdpSocket, ABatchArrivesDatagramByDatagramInOrder) {
    ASSERT_EQ(qv::platform::interfacesUp(), std::vector<std::string>{"lo"})
        << "multicast tests must run in a private network namespace with only lo up";
    auto unicast = UdpReceiver::bindLoopback(8397);
    auto group = UdpReceiver::joinGroups(8398, {"239.255.9.1"});
    ASSERT_TRUE(unicast && group);

    Bytes all(200 * 70);
    for (std::size_t i = 0; i < all.size(); ++i)
        all[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
    const auto at = [&](std::size_t offset, std::size_t n) {
        return std::span<const std::uint8_t>(all).subspan(offset, n);
    };
    // 50 contiguous datagrams of 200 bytes to the group: more than one segmented send holds.
    std::vector<UdpDatagram> batch;
    for (std::size_t i = 0; i < 50; ++i)
        batch.push_back({at(i * 200, 200), "239.255.9.1", 8398});
    const std::size_t bad = batch.size();
    batch.push_back({at(0, 10), "239.255.9", 8398});
    batch.push_back({at(10000, 100), "127.0.0.1", 8397});
    batch.push_back({at(10100, 100), "127.0.0.1", 8397});
    batch.push_back({at(10300, 100), "127.0.0.1", 8397});    // a gap before it
    batch.push_back({at(10400, 50), "127.0.0.1", 8397});     // another size
    batch.push_back({at(10450, 100), "239.255.9.1", 8398});  // another destination
    batch.push_back({at(10550, 100), "127.0.0.1", 8397});

    qv::platform::UdpSocket socket = qv::platform::UdpSocket::open();
    const std::vector<UdpBatchFailure> failures = socket.sendBatch(batch);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].index, bad);
    EXPECT_EQ(failures[0].failure.step, UdpSendFailure::Step::badAddress);

    std::vector<Bytes> toGroup, toUnicast;
    for (const UdpDatagram& d : batch) {
        const Bytes bytes(d.bytes.begin(), d.bytes.end());
        if (std::string(d.address) == "239.255.9.1")
            toGroup.push_back(bytes);
        else if (std::string(d.address) == "127.0.0.1")
            toUnicast.push_back(bytes);
    }
    EXPECT_EQ(drain(*group), toGroup);
    EXPECT_EQ(drain(*unicast), toUnicast);
    EXPECT_EQ(toGroup.front(), slice(all, 0, 200));
}

// Without a socket every datagram fails for itself, also those a segmented send would take.
TEST(UdpSocket, ABatchWithoutASocketFailsEveryDatagram) {
    const Bytes all(300, 1);
    std::vector<UdpDatagram> batch;
    for (std::size_t i = 0; i < 3; ++i)
        batch.push_back({std::span<const std::uint8_t>(all).subspan(i * 100, 100), "127.0.0.1", 9});
    qv::platform::UdpSocket none;
    const auto failures = none.sendBatch(batch);
    ASSERT_EQ(failures.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(failures[i].index, i);
        EXPECT_EQ(failures[i].failure.step, UdpSendFailure::Step::sendFailed);
        EXPECT_NE(failures[i].failure.system, 0);
    }
}
