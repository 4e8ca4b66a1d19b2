#include "platform/udp_socket.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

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
