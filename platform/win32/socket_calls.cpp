/*
 * Implements the socket_calls functions on Winsock, taking plain Handle values that the caller
 * opens and closes. The transfer functions return a byte count or -1, the setters and shutdown
 * return a bool, and the cause of a failure is then read with lastError() or lastFailure(). No
 * socket state is kept here; the one thing remembered between calls is the looked-up WSARecvMsg
 * function.
 */
#include "platform/shared/socket_calls.h"

#include <mswsock.h>
#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstring>
#include <string>

#include "platform/shared/berkeley_sockets.h"
#include "platform/win32/win32_text.h"
#include "platform/win32/winsock_startup.h"

namespace qv::platform::socket_calls {

// open() returns the result of socket() unchecked apart from a cast, so a failed open must compare
// equal to kNoSocket.
static_assert(static_cast<Handle>(INVALID_SOCKET) == kNoSocket);

namespace {

bool setBool(Handle handle, int level, int option, bool on) {
    const BOOL value = on ? TRUE : FALSE;
    return setOption(handle, level, option, value);
}

// WSARecvMsg is an extension that has to be asked for at run time through an existing socket. Null
// means it is not available.
LPFN_WSARECVMSG findRecvMsg(SOCKET s) {
    GUID id = WSAID_WSARECVMSG;
    LPFN_WSARECVMSG function = nullptr;
    DWORD bytes = 0;
    if (WSAIoctl(s, SIO_GET_EXTENSION_FUNCTION_POINTER, &id, sizeof(id), &function,
                 sizeof(function), &bytes, nullptr, nullptr) != 0)
        return nullptr;
    return function;
}

}  // namespace

// The code is read before any text is built, because other system calls on the way could replace
// it. what names the failed operation and becomes the start of the text, before the system's
// message.
Error<IpSocket::Failure> lastFailure(const char* what) {
    const int code = WSAGetLastError();
    IpSocket::Failure failure = IpSocket::Failure::other;
    switch (code) {
        case WSAEWOULDBLOCK:
        case WSAEINPROGRESS:
            // Polled for all the time: no text to make.
            return {IpSocket::Failure::wouldBlock, {}};
        case WSAEISCONN:
            failure = IpSocket::Failure::isConnected;
            break;
        case WSAEAFNOSUPPORT:
            failure = IpSocket::Failure::noAddressFamily;
            break;
        case WSAEMSGSIZE:
            failure = IpSocket::Failure::messageTooLong;
            break;
        default:
            break;
    }
    return {failure,
            std::string(what) + ": " + win32::systemMessage(static_cast<unsigned long>(code))};
}

// Lets shared code compare lastError() with the platform's code without including Winsock headers.
const int kMessageTooLong = WSAEMSGSIZE;

int lastError() {
    return WSAGetLastError();
}

// Starts Winsock before the first socket() call, which would fail otherwise. The caller owns the
// returned handle.
Handle open(IpSocket::Kind kind) {
    win32::startWinsockOnce();
    const SOCKET handle = kind == IpSocket::Kind::tcp ? ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP)
                                                      : ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    return static_cast<Handle>(handle);
}

void close(Handle handle) {
    ::closesocket(native(handle));
}

bool setNonBlocking(Handle handle) {
    u_long on = 1;
    return ::ioctlsocket(native(handle), FIONBIO, &on) == 0;
}

bool setFlag(Handle handle, Flag flag, bool on) {
    if (!setBool(handle, levelOf(flag), optionOf(flag), on))
        return false;
    // A successful set is followed by a query, and the result is true only if that works too. The
    // value read back is not compared with on.
    BOOL readBack = FALSE;
    int size = sizeof(readBack);
    return ::getsockopt(native(handle), levelOf(flag), optionOf(flag),
                        reinterpret_cast<char*>(&readBack), &size) == 0;
}

// A failed query reads as false, the same as an option that is off.
bool flag(Handle handle, Flag which) {
    BOOL value = FALSE;
    int size = sizeof(value);
    return ::getsockopt(native(handle), levelOf(which), optionOf(which),
                        reinterpret_cast<char*>(&value), &size) == 0 &&
           value != FALSE;
}

// Windows binds past TIME_WAIT by default; its SO_REUSEADDR would let another program take the
// port over, so the listener claims it exclusively instead.
void keepListeningPort(Handle handle) {
    setBool(handle, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, true);
}

// Call this before bind: the option decides whether other sockets may bind the same port, and it
// is fixed once the socket is bound.
void claimPortExclusively(Handle handle) {
    setBool(handle, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, true);
}

// Winsock has no IP_MULTICAST_ALL; the receiver filters by the destination instead. Without
// IP_PKTINFO it cannot, and lets every datagram through.
bool keepToJoinedGroups(Handle handle) {
    // IP_PKTINFO makes the system attach the destination address to each datagram, which
    // receiveWithDestination() picks out.
    const DWORD on = 1;
    setOption(handle, IPPROTO_IP, IP_PKTINFO, on);
    return true;
}

long long send(Handle handle, const void* data, std::int32_t length) {
    return ::send(native(handle), static_cast<const char*>(data), length, 0);
}

long long sendTo(Handle handle, const void* data, std::int32_t length, IpSocket::Address to) {
    const sockaddr_in at = toSockaddr(to);
    return ::sendto(native(handle), static_cast<const char*>(data), length, 0,
                    reinterpret_cast<const sockaddr*>(&at), sizeof(at));
}

// On a TCP socket 0 means the peer has finished sending, and -1 a failure. Peeked bytes stay
// queued for the next call.
long long receive(Handle handle, void* buffer, std::int32_t length, bool peek) {
    return ::recv(native(handle), static_cast<char*>(buffer), length, peek ? MSG_PEEK : 0);
}

long long receiveFrom(Handle handle, void* buffer, std::int32_t length, IpSocket::Address& from) {
    sockaddr_in at{};
    int size = sizeof(at);
    const int got = ::recvfrom(native(handle), static_cast<char*>(buffer), length, 0,
                               reinterpret_cast<sockaddr*>(&at), &size);
    // from keeps its old value when nothing was received.
    if (got != SOCKET_ERROR)
        from = fromSockaddr(at);
    return got;
}

// Receives one datagram and tells which address it was sent to, in host byte order. A destination
// of 0 means the system did not tell, so the caller cannot filter by it.
long long receiveWithDestination(Handle handle, void* buffer, std::int32_t length,
                                 std::uint32_t& destination) {
    destination = 0;
    // Looked up on the first call, with that call's socket, and reused for all later ones; a
    // failed lookup is remembered too, and then plain recv is used.
    static const LPFN_WSARECVMSG recvMsg = findRecvMsg(native(handle));
    if (recvMsg == nullptr)
        return ::recv(native(handle), static_cast<char*>(buffer), length, 0);
    WSABUF data{static_cast<ULONG>(length), static_cast<char*>(buffer)};
    // Room for exactly one IN_PKTINFO record with its header and padding, aligned as the header
    // requires.
    alignas(WSACMSGHDR) char control[WSA_CMSG_SPACE(sizeof(IN_PKTINFO))] = {};
    sockaddr_in from{};
    WSAMSG message{};
    message.name = reinterpret_cast<sockaddr*>(&from);
    message.namelen = sizeof(from);
    message.lpBuffers = &data;
    message.dwBufferCount = 1;
    message.Control = WSABUF{sizeof(control), control};
    DWORD received = 0;
    // A datagram larger than the buffer also fails here, with the code in kMessageTooLong.
    if (recvMsg(native(handle), &message, &received, nullptr, nullptr) != 0)
        return -1;
    for (WSACMSGHDR* c = WSA_CMSG_FIRSTHDR(&message); c != nullptr;
         c = WSA_CMSG_NXTHDR(&message, c)) {
        if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_PKTINFO) {
            IN_PKTINFO info;
            // Copied out because the record's data is only raw bytes in the control buffer.
            std::memcpy(&info, WSA_CMSG_DATA(c), sizeof(info));
            destination = ntohl(info.ipi_addr.s_addr);
        }
    }
    return static_cast<long long>(received);
}

bool shutdown(Handle handle, IpSocket::Direction direction) {
    return ::shutdown(native(handle),
                      direction == IpSocket::Direction::receive ? SD_RECEIVE : SD_SEND) == 0;
}

void shutdownBoth(Handle handle) {
    ::shutdown(native(handle), SD_BOTH);
}

IpSocket::Ready waitOnce(Handle handle, IpSocket::WaitFor what, int ms) {
    using Ready = IpSocket::Ready;
    // select overwrites the sets it is given, so they are built anew for each wait.
    fd_set wanted;
    fd_set failed;
    FD_ZERO(&wanted);
    FD_ZERO(&failed);
    FD_SET(native(handle), &wanted);
    // A refused non-blocking connect shows up only in this set on Windows; it ends the wait early
    // and is answered as exception.
    FD_SET(native(handle), &failed);
    // tv_usec takes just the part below a second: 2250 ms gives 2 s and 250000 us, and 0 ms polls
    // without waiting.
    timeval limit{ms / 1000, (ms % 1000) * 1000};
    const int result =
        ::select(0, what == IpSocket::WaitFor::read ? &wanted : nullptr,
                 what == IpSocket::WaitFor::write ? &wanted : nullptr, &failed, &limit);
    if (result == SOCKET_ERROR)
        return Ready::failed;
    if (result == 0)
        return Ready::timedOut;
    return FD_ISSET(native(handle), &wanted) ? Ready::ready : Ready::exception;
}

}  // namespace qv::platform::socket_calls
