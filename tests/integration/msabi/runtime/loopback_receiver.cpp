/*
 * Opens a datagram socket on the loopback address, reads it in bursts and adds to running totals
 * across them. open has to succeed before drain is of use, and close comes last. The receive
 * timeout set in open is what ends a drain once the sender is quiet.
 */
#include "tests/integration/msabi/runtime/loopback_receiver.h"

#include "tests/integration/msabi/runtime/call_log.h"
#include "tests/integration/msabi/runtime/win32_api.h"

namespace qv::msabi {

namespace {

constexpr uintptr_t kInvalidSocket = ~uintptr_t{0};
constexpr int kInet = 2;
constexpr int kDatagram = 2;
constexpr int kUdp = 17;
constexpr int kSocketLevel = 0xFFFF;        // SOL_SOCKET
constexpr int kReceiveTimeout = 0x1006;     // SO_RCVTIMEO, in milliseconds
constexpr uint32_t kLoopback = 0x0100007F;  // 127.0.0.1, network order

// Swaps the two bytes: port 7000 is 0x1B58 and becomes 0x581B; the cast drops the bits shifted
// past the sixteenth.
uint16_t networkOrder(uint16_t port) {
    return static_cast<uint16_t>((port >> 8) | (port << 8));
}

}  // namespace

bool LoopbackReceiver::open(uint16_t port) {
    WsaData data{};
    if (WSAStartup(0x0202, &data) != 0) {
        callLog().failure("WSAStartup failed");
        return false;
    }
    socket_ = socket(kInet, kDatagram, kUdp);
    SockAddrIn address{};
    address.family = kInet;
    address.port = networkOrder(port);
    address.address = kLoopback;
    const unsigned long timeout = kQuietMilliseconds;
    if (socket_ == kInvalidSocket || bind(socket_, &address, sizeof address) != 0 ||
        setsockopt(socket_, kSocketLevel, kReceiveTimeout, &timeout, sizeof timeout) != 0) {
        callLog().failure("cannot listen on 127.0.0.1:%u", port);
        return false;
    }
    return true;
}

void LoopbackReceiver::drain(void (*each)(const uint8_t* data, int length)) {
    if (socket_ == kInvalidSocket)
        return;
    // Larger than the largest UDP payload, so a datagram is not cut.
    static char buffer[65536];
    // A few per cook; a sender that never stops is cut off here and fails the comparison.
    for (int i = 0; i < kMaxPerDrain; ++i) {
        SockAddrIn from{};
        int fromLength = sizeof from;
        const int n = recvfrom(socket_, buffer, sizeof buffer, 0, &from, &fromLength);
        // A negative result is the timeout or an error, and either ends the drain. Zero is an
        // empty datagram, which is counted and handed on like the others.
        if (n < 0)
            return;
        ++datagrams_;
        empty_ += n == 0;
        bytes_ += n;
        each(reinterpret_cast<const uint8_t*>(buffer), n);
    }
}

void LoopbackReceiver::close() {
    // The socket is closed before WSACleanup, and the invalid value makes a later drain return at
    // once.
    if (socket_ != kInvalidSocket)
        closesocket(socket_);
    socket_ = kInvalidSocket;
    WSACleanup();
}

}  // namespace qv::msabi
