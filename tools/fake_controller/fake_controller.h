// A stand-in for a networked laser show controller, for tests and for trying the client library
// by hand: it announces itself on the discovery port, takes the two-step handshake, answers every
// command from its own state, and records what it received. It runs until stop() or destruction;
// all members may be called from any thread.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "platform/broadcast_port.h"
#include "platform/result.h"
#include "platform/tcp_listener.h"
#include "tools/fake_controller/controller_error.h"
#include "tools/fake_controller/controller_state.h"
#include "tools/fake_controller/discovery_message.h"
#include "tools/fake_controller/recorded_request.h"
#include "tools/fake_controller/wire_reader.h"

namespace qv::fake_controller {

class FakeController {
  public:
    // What the controller says in the handshake.
    struct HandshakeSettings {
        std::int32_t newestVersion = 1;
        std::int32_t oldestVersion = 0;
        // Sent instead of the real command port (to try ports a client must refuse).
        std::optional<std::int32_t> commandPort;
        // Above zero: every byte of the controller's side goes out alone, this long after the
        // one before (the first this long after the connection is accepted).
        std::chrono::milliseconds trickle{0};
        // Its numbers in the compact's five-byte form, which a client reads as the short one:
        // a longer handshake to trickle.
        bool wideCompacts = false;
    };
    struct Config {
        std::string name = "Fake controller";
        std::uint32_t address = 0x7F000001;  // announced and listened on; 127.0.0.1
        std::uint16_t handshakePort = 8204;  // 0 lets the system pick a free one
        // Answers queries on the discovery port with broadcasts: only in a private network
        // namespace with nothing but lo up; start() refuses otherwise.
        bool discovery = true;
        std::uint32_t info = 0;  // the info word of the announcements
        HandshakeSettings handshake;
    };
    // One handshake connection as the controller saw it.
    struct Handshake {
        std::uint32_t peer = 0;
        std::vector<std::uint8_t> received;  // every byte the client sent on it
        std::optional<std::pair<std::int32_t, std::int32_t>> clientVersions;  // newest, oldest
        bool closedByClient = false;
    };
    struct HeardDatagram {
        DiscoveryMessage message;
        std::uint32_t from = 0;
    };
    struct Records {
        std::vector<RecordedRequest> requests;  // in arrival order, over all connections
        std::vector<Handshake> handshakes;
        std::vector<HeardDatagram> heard;  // discovery datagrams of type 2, its own included
        std::size_t openConnections = 0;   // command connections open now
        std::uint64_t connectionsAccepted = 0;
        std::size_t repeatedReplies = 0;      // unasked second copies sent (answerNextTwice)
        std::uint64_t trailingBytesSent = 0;  // unasked bytes after a reply (trailNextReply)
        std::uint64_t streamedBytes = 0;      // filler of endless replies (streamNextReply)
    };

    explicit FakeController(Config config);
    FakeController(const FakeController&) = delete;
    FakeController& operator=(const FakeController&) = delete;
    ~FakeController();

    // Binds its ports and starts serving, or says why it cannot.
    Result<void> start();
    // Announces its removal, closes every connection and joins every thread.
    void stop();

    const Config& config() const { return config_; }
    std::uint16_t handshakePort() const;
    std::uint16_t commandPort() const;

    // Runs use(state) under the controller's lock and answers what it answers.
    template <class Use>
    decltype(auto) withState(Use&& use) {
        std::lock_guard lock(mutex_);
        return use(state_);
    }
    void setHandshake(HandshakeSettings settings);

    // The replies of the next requests, in call order; requests beyond the script are answered
    // from the state. failNext: answer with this error instead; dropAfter: answer that many,
    // then close the connection at the next request without a reply; replyNextWith: send these
    // bytes as the whole reply, its last `held` bytes only after `gap` (a controller whose reply
    // trails); answerNextTwice: answer, then send the same reply once more after gap, unasked
    // (counted in Records::repeatedReplies once it has left); trailNextReply: answer, then send
    // these bytes unasked (counted in Records::trailingBytesSent once they have left);
    // streamNextReply: send head, then zero bytes without end as fast as the client takes them,
    // until it closes the connection or the controller stops (counted in
    // Records::streamedBytes).
    void failNext(ControllerError error, std::size_t times = 1);
    void dropAfter(std::size_t answered = 0);
    void replyNextWith(std::vector<std::uint8_t> reply, std::size_t held = 0,
                       std::chrono::milliseconds gap = {});
    void answerNextTwice(std::chrono::milliseconds gap);
    void trailNextReply(std::vector<std::uint8_t> bytes);
    void streamNextReply(std::vector<std::uint8_t> head, std::size_t times = 1);
    // Waits this long before every reply.
    void setReplyDelay(std::chrono::milliseconds delay);

    Records records() const;
    // Hands over what was recorded and starts afresh (the connection counts stay).
    Records takeRecords();
    // Waits until condition(records) holds, evaluated under the lock at every change.
    bool waitFor(const std::function<bool(const Records&)>& condition,
                 std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;

    // Broadcasts a datagram of this kind for itself now; false without discovery.
    bool announce(DiscoveryMessage::Kind kind);
    // Broadcasts any bytes to the discovery port, for tests of malformed datagrams.
    bool sendDiscoveryDatagram(std::span<const std::uint8_t> datagram);

  private:
    struct Scripted {
        enum class Kind { answer, fail, drop, raw, twice, trailed, endless };
        Kind kind = Kind::answer;
        ControllerError error;
        std::vector<std::uint8_t> bytes;   // raw: the reply; trailed: after it; endless: head
        std::chrono::milliseconds gap{0};  // twice: before the second copy; raw: before the held
        std::size_t held = 0;              // raw: bytes at the end sent only after gap
    };
    // What goes out for one request.
    struct Sending {
        std::vector<std::uint8_t> reply;
        std::chrono::milliseconds delay{0};
        std::size_t held = 0;  // the reply's last bytes, sent only after heldFor
        std::chrono::milliseconds heldFor{0};
        std::optional<std::chrono::milliseconds> repeatAfter;
        std::vector<std::uint8_t> trailing;
        bool endless = false;
    };
    struct Session {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };

    template <class Work>
    void spawn(Work work);
    void acceptLoop(platform::TcpListener& listener, bool handshake);
    void serveHandshake(platform::TcpStream stream);
    void serveCommands(platform::TcpStream stream, std::uint64_t connection);
    void discoveryLoop();
    // Reads the stream until bytes come, it closes or the controller stops.
    WireReader::Pull pullFrom(platform::TcpStream& stream);
    // What one decoded request gets, after the script; false: close the connection.
    bool reply(RecordedRequest& request, Sending& sending);
    // Sends the bytes as the handshake settings say: at once, or trickled; false when the
    // connection or the controller ended first.
    bool sendHandshake(platform::TcpStream& stream, const std::vector<std::uint8_t>& bytes,
                       std::chrono::milliseconds trickle);
    // Zero bytes until the connection or the controller ends.
    void streamZeros(platform::TcpStream& stream);
    // Waits until the time or the controller stops; false when it stops.
    bool sleepUntil(std::chrono::steady_clock::time_point until) const;
    void record(const std::function<void(Records&)>& change);
    // Changes handshake `number` (counted from the start) unless takeRecords() took it.
    void recordHandshake(std::size_t number, const std::function<void(Handshake&)>& change);

    const Config config_;
    std::optional<platform::TcpListener> handshakeListener_;
    std::optional<platform::TcpListener> commandListener_;
    std::optional<platform::BroadcastPort> discoveryPort_;

    mutable std::mutex mutex_;  // guards everything below up to the threads
    mutable std::condition_variable changed_;
    ControllerState state_;
    HandshakeSettings handshake_;
    std::deque<Scripted> script_;
    std::chrono::milliseconds replyDelay_{0};
    Records records_;
    // Handshakes handed out by takeRecords(): a handshake still being served finds its record
    // at (its number - this) or, below it, no longer records anything.
    std::size_t handshakesTaken_ = 0;

    std::atomic<bool> started_{false};
    std::atomic<bool> stopping_{false};
    std::vector<std::thread> loops_;
    std::mutex sessionsMutex_;
    std::list<Session> sessions_;
};

}  // namespace qv::fake_controller
