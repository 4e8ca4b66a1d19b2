// Starting the system's sockets: the version granted, or the system's refusal.
#include "platform/socket_startup.h"

#include <gtest/gtest.h>

namespace qv::platform {
namespace {

TEST(SocketStartup, GrantsVersion22AndReportsAVersionThatDoesNotExist) {
    const Result<std::uint16_t> granted = startSockets(0x0202);
    ASSERT_TRUE(granted.ok()) << granted.error().text;
    EXPECT_EQ(*granted, 0x0202);
#ifdef _WIN32
    // Version 0.0 was never made: the system refuses it with WSAVERNOTSUPPORTED.
    const Result<std::uint16_t> refused = startSockets(0x0000);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().code, 10092);
    EXPECT_EQ(refused.error().text.rfind("WSAStartup: ", 0), 0u) << refused.error().text;
    EXPECT_GT(refused.error().text.size(), 12u);
#endif
}

}  // namespace
}  // namespace qv::platform
