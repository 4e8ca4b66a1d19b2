#include "tests/integration/msabi/runtime/loopback_receiver.h"

#include "tests/integration/msabi/runtime/call_log.h"
#include "tests/integration/msabi/runtime/win32_api.h"

namespace qv::msabi {

namespace {

constexpr uintptr_t kInvalidSocket = ~uintptr_t{0};
constexpr int kInet = 2;
constexpr int kDatagram = 2;
constexpr int kUdp = 17;
constexpr long kNonBlocking = static_cast<long>(0x8004667E);  // FIONBIO
constexpr uint32_t kLoopback = 0x0100007F;                    // 127.0.0.1, network order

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
    unsigned long on = 1;
    if (socket_ == kInvalidSocket || bind(socket_, &address, sizeof address) != 0 ||
        ioctlsocket(socket_, kNonBlocking, &on) != 0) {
        callLog().failure("cannot listen on 127.0.0.1:%u", port);
        return false;
    }
    return true;
}

void LoopbackReceiver::drain() {
    if (socket_ == kInvalidSocket)
        return;
    static char buffer[65536];
    for (;;) {
        SockAddrIn from{};
        int fromLength = sizeof from;
        const int n = recvfrom(socket_, buffer, sizeof buffer, 0, &from, &fromLength);
        if (n < 0)
            return;
        ++datagrams_;
        empty_ += n == 0;
        bytes_ += n;
    }
}

void LoopbackReceiver::close() {
    if (socket_ != kInvalidSocket)
        closesocket(socket_);
    socket_ = kInvalidSocket;
    WSACleanup();
}

}  // namespace qv::msabi
