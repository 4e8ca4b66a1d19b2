/*
 * Serves the handshake port and the command port from one accepting thread each, and discovery
 * from a third when it is on; every accepted connection gets a session thread. A command session
 * decodes a request, lets reply() decide under mutex_ what goes out, records the request and only
 * then sends. Tests steer it through script_ and watch it through records_; record() wakes those
 * who wait. The threads look at stopping_ between short waits, so stop() can join them, the loops
 * before the sessions they spawn.
 */
#include "tools/fake_controller/fake_controller.h"

#include <algorithm>

#include "platform/udp_receiver.h"
#include "tools/fake_controller/command_answer.h"
#include "tools/fake_controller/request_decoder.h"
#include "tools/fake_controller/wire_writer.h"

namespace qv::fake_controller {

namespace {

// How often the threads look at the stop flag while they wait on a socket.
constexpr std::chrono::milliseconds kPollSlice{50};

std::string joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : ", ") + name;
    return text;
}

}  // namespace

// handshake_ is copied from config_, not from the moved-from parameter, which works because
// config_ is declared, and so initialised, first.
FakeController::FakeController(Config config)
    : config_(std::move(config)), handshake_(config_.handshake) {}

FakeController::~FakeController() {
    stop();
}

Result<void> FakeController::start() {
    // The exchange lets one caller through, once. A start that fails counts too, so another try
    // needs a new object.
    if (started_.exchange(true)) {
        return Error<>{0, "the fake controller was started before"};
    }
    if (config_.discovery) {
        const std::vector<std::string> up = platform::interfacesUp();
        // The list must be exactly one entry, lo; an empty list is refused as well.
        if (up != std::vector<std::string>{"lo"}) {
            return Error<>{0,
                           "the fake controller broadcasts, so it runs only in a private network "
                           "namespace with nothing but lo up (scripts/isolated); interfaces up: " +
                               joined(up)};
        }
    }
    auto handshake = platform::TcpListener::listen(config_.address, config_.handshakePort);
    // If the first listen failed, commands takes over that failed result, so the one test below
    // covers both. Port 0 lets the system choose; clients learn the number in the handshake.
    auto commands = handshake ? platform::TcpListener::listen(config_.address, 0) : handshake;
    if (!commands)
        return Error<>{0, commands.error().text};
    handshakeListener_ = std::move(handshake).value();
    commandListener_ = std::move(commands).value();
    if (config_.discovery) {
        auto bound = platform::BroadcastPort::bind(kDiscoveryPort);
        if (!bound)
            return Error<>{0, bound.error().text};
        discoveryPort_ = std::move(bound).value();
    }
    // The threads start only after every port is bound: a failed start leaves none behind, and the
    // loops can use the listeners and discoveryPort_ without a lock, as these are not set again.
    loops_.emplace_back([this] { acceptLoop(*handshakeListener_, true); });
    loops_.emplace_back([this] { acceptLoop(*commandListener_, false); });
    if (discoveryPort_)
        loops_.emplace_back([this] { discoveryLoop(); });
    return {};
}

void FakeController::stop() {
    // Only the first call does the joining; a later one, such as the destructor's after an
    // explicit stop(), returns at once.
    if (stopping_.exchange(true))
        return;
    // This also waits for the discovery loop to broadcast the removal, which it does on its way
    // out.
    for (std::thread& loop : loops_)
        loop.join();
    loops_.clear();
    // The accept loops have ended, so no session starts any more.
    std::lock_guard lock(sessionsMutex_);
    // Joining with sessionsMutex_ held cannot deadlock, since the sessions themselves lock only
    // mutex_.
    for (Session& session : sessions_)
        session.thread.join();
    sessions_.clear();
}

std::uint16_t FakeController::handshakePort() const {
    return handshakeListener_ ? handshakeListener_->port() : 0;
}

std::uint16_t FakeController::commandPort() const {
    return commandListener_ ? commandListener_->port() : 0;
}

// Takes effect for handshakes that begin later; one under way keeps the copy it made at its start.
void FakeController::setHandshake(HandshakeSettings settings) {
    std::lock_guard lock(mutex_);
    handshake_ = settings;
}

void FakeController::failNext(ControllerError error, std::size_t times) {
    std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i < times; ++i)
        script_.push_back({Scripted::Kind::fail, error, {}, {}});
}

void FakeController::dropAfter(std::size_t answered) {
    std::lock_guard lock(mutex_);
    // A default Scripted is a plain answer and stands for one request answered from the state.
    // dropAfter(2) queues answer, answer, drop, so the third request from then on closes its
    // connection, after any entries queued earlier.
    script_.insert(script_.end(), answered, Scripted{});
    script_.push_back({Scripted::Kind::drop, {}, {}, {}});
}

void FakeController::replyNextWith(std::vector<std::uint8_t> reply, std::size_t held,
                                   std::chrono::milliseconds gap) {
    std::lock_guard lock(mutex_);
    // serveCommands subtracts held from the reply's size, which would wrap if held were larger.
    // The size must also be read before the reply is moved away on the next line.
    held = std::min(held, reply.size());
    script_.push_back({Scripted::Kind::raw, {}, std::move(reply), gap, held});
}

void FakeController::answerNextTwice(std::chrono::milliseconds gap) {
    std::lock_guard lock(mutex_);
    script_.push_back({Scripted::Kind::twice, {}, {}, gap});
}

void FakeController::trailNextReply(std::vector<std::uint8_t> bytes) {
    std::lock_guard lock(mutex_);
    script_.push_back({Scripted::Kind::trailed, {}, std::move(bytes), {}});
}

void FakeController::streamNextReply(std::vector<std::uint8_t> head, std::size_t times) {
    Scripted endless;
    endless.kind = Scripted::Kind::endless;
    endless.bytes = std::move(head);
    std::lock_guard lock(mutex_);
    script_.insert(script_.end(), times, endless);
}

void FakeController::setReplyDelay(std::chrono::milliseconds delay) {
    std::lock_guard lock(mutex_);
    replyDelay_ = delay;
}

FakeController::Records FakeController::records() const {
    std::lock_guard lock(mutex_);
    return records_;
}

FakeController::Records FakeController::takeRecords() {
    std::lock_guard lock(mutex_);
    Records taken = std::move(records_);
    // Handshakes are numbered from the start, so the offset grows by what is handed out: after
    // three are taken, handshake number 3 is at index 0 of the new list.
    handshakesTaken_ += taken.handshakes.size();
    records_ = Records{};
    // Sessions still running will each count openConnections down when they end; starting from 0,
    // the unsigned count would wrap.
    records_.openConnections = taken.openConnections;
    records_.connectionsAccepted = taken.connectionsAccepted;
    return taken;
}

// The condition runs with mutex_ held, so it must not call members that lock it, such as
// records(). It is tested once before any waiting and once more at the timeout, and that last
// result is returned.
bool FakeController::waitFor(const std::function<bool(const Records&)>& condition,
                             std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return condition(records_); });
}

void FakeController::record(const std::function<void(Records&)>& change) {
    {
        std::lock_guard lock(mutex_);
        change(records_);
    }
    // Notified after the lock is released, so a woken waiter need not block on it again.
    changed_.notify_all();
}

void FakeController::recordHandshake(std::size_t number,
                                     const std::function<void(Handshake&)>& change) {
    record([&](Records& r) {
        // The first test keeps the subtraction from wrapping. With three handshakes taken, number
        // 2 is ignored and number 4 changes index 1.
        if (number >= handshakesTaken_ && number - handshakesTaken_ < r.handshakes.size())
            change(r.handshakes[number - handshakesTaken_]);
    });
}

bool FakeController::announce(DiscoveryMessage::Kind kind) {
    DiscoveryMessage message;
    message.kind = kind;
    message.info = config_.info;
    message.address = config_.address;
    message.name = config_.name;
    return sendDiscoveryDatagram(message.encode());
}

bool FakeController::sendDiscoveryDatagram(std::span<const std::uint8_t> datagram) {
    return discoveryPort_ &&
           discoveryPort_->sendTo(datagram, kBroadcastAddress, kDiscoveryPort).ok();
}

// Finished sessions are joined and erased whenever a new one comes, so the list does not grow with
// every past connection; stop() joins the rest. The done flag is shared by the thread and its list
// entry and is set as the thread's last step, so joining here does not hold up the accept loop.
template <class Work>
void FakeController::spawn(Work work) {
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::lock_guard lock(sessionsMutex_);
    for (auto s = sessions_.begin(); s != sessions_.end();) {
        if (*s->done) {
            s->thread.join();
            s = sessions_.erase(s);
        } else {
            ++s;
        }
    }
    // The lambda is mutable because the work moves its stream out when it runs.
    sessions_.push_back({std::thread([work = std::move(work), done]() mutable {
                             work();
                             *done = true;
                         }),
                         done});
}

void FakeController::acceptLoop(platform::TcpListener& listener, bool handshake) {
    while (!stopping_) {
        std::optional<platform::TcpStream> stream = listener.accept(kPollSlice);
        if (!stream)
            continue;
        if (handshake) {
            spawn([this, s = std::move(*stream)]() mutable { serveHandshake(std::move(s)); });
        } else {
            // Counted before the session starts, so its count down at the end cannot come first.
            // Connection numbers begin at 1.
            std::uint64_t connection = 0;
            record([&](Records& r) {
                connection = ++r.connectionsAccepted;
                ++r.openConnections;
            });
            spawn([this, s = std::move(*stream), connection]() mutable {
                serveCommands(std::move(s), connection);
            });
        }
    }
}

// The returned function refers to the stream, which must outlive the reader that uses it. A
// timeout only leads to another look at stopping_; 0 tells the reader that no more bytes will
// come, whether the connection ended or the controller is stopping.
WireReader::Pull FakeController::pullFrom(platform::TcpStream& stream) {
    return [this, &stream](std::span<std::uint8_t> into) -> std::size_t {
        while (!stopping_) {
            const platform::TcpStream::Received got = stream.receive(into, kPollSlice);
            if (got.status == platform::TcpStream::Received::Status::data)
                return got.count;
            if (got.status != platform::TcpStream::Received::Status::timeout)
                return 0;
        }
        return 0;
    };
}

// The controller speaks first: its format versions; then it reads the client's versions and
// names the port of the command connection. The client closes this connection when its command
// connection stands.
void FakeController::serveHandshake(platform::TcpStream stream) {
    HandshakeSettings settings;
    std::size_t number = 0;
    {
        std::lock_guard lock(mutex_);
        // The number and the new record are made under one lock, so two handshakes at once cannot
        // get the same number. The copied settings hold for this whole connection.
        settings = handshake_;
        number = handshakesTaken_ + records_.handshakes.size();
        records_.handshakes.push_back({stream.peerAddress(), {}, std::nullopt, false});
    }
    changed_.notify_all();
    const auto number32 = [&](WireWriter& out, std::int32_t value) -> WireWriter& {
        // The wide form is the byte 255 and then the value as a 32-bit word, so 1 goes out as 255,
        // 0, 0, 0, 1.
        return settings.wideCompacts ? out.u8(255).i32(value) : out.compact(value);
    };
    WireWriter hello;
    // The inner call runs first and returns the writer, so the newest version precedes the oldest.
    number32(number32(hello, settings.newestVersion), settings.oldestVersion);
    if (!sendHandshake(stream, hello.bytes(), settings.trickle))
        return;
    WireReader in(pullFrom(stream));
    const std::int32_t newest = in.compact();
    const std::int32_t oldest = in.compact();
    const bool versionsRead = !in.failed();
    // The bytes are recorded even when the versions did not arrive whole, so a test can see how
    // far a client got; clientVersions then stays empty.
    recordHandshake(number, [&](Handshake& h) {
        const std::vector<std::uint8_t> bytes = in.takeConsumed();
        h.received.insert(h.received.end(), bytes.begin(), bytes.end());
        if (versionsRead)
            h.clientVersions = std::pair(newest, oldest);
    });
    if (versionsRead) {
        WireWriter port;
        number32(port, settings.commandPort.value_or(commandPort()));
        (void)sendHandshake(stream, port.bytes(), settings.trickle);
        // Reading on keeps the connection open until the client closes it and puts any further
        // bytes on record.
        while (in.more())
            in.u8();
    }
    recordHandshake(number, [&](Handshake& h) {
        const std::vector<std::uint8_t> bytes = in.takeConsumed();
        h.received.insert(h.received.end(), bytes.begin(), bytes.end());
        // Reading ends with the connection or with the stop, and stopping_ tells which.
        h.closedByClient = !stopping_;
    });
}

bool FakeController::reply(RecordedRequest& request, Sending& sending) {
    std::lock_guard lock(mutex_);
    sending.delay = replyDelay_;
    // Tested before the script is touched, so a malformed request uses up no entry.
    if (request.outcome == RecordedRequest::Outcome::malformed)
        return false;
    // With an empty script this stays a plain answer, the same as the entries dropAfter() queues.
    Scripted next;
    if (!script_.empty()) {
        next = std::move(script_.front());
        script_.pop_front();
    }
    switch (next.kind) {
        case Scripted::Kind::drop:
            request.outcome = RecordedRequest::Outcome::dropped;
            return false;
        // A raw or endless reply, like a drop, returns before answerRequest, so the request does
        // not reach state_.
        case Scripted::Kind::raw:
        case Scripted::Kind::endless:
            request.outcome = RecordedRequest::Outcome::rawReply;
            sending.reply = std::move(next.bytes);
            sending.held = next.held;
            sending.heldFor = next.gap;
            sending.endless = next.kind == Scripted::Kind::endless;
            return true;
        // The twice and trailed kinds are still answered from the state; they only add to what is
        // sent afterwards.
        case Scripted::Kind::twice:
            sending.repeatAfter = next.gap;
            break;
        case Scripted::Kind::trailed:
            sending.trailing = std::move(next.bytes);
            break;
        case Scripted::Kind::answer:
        case Scripted::Kind::fail:
            break;
    }
    const bool injected = next.kind == Scripted::Kind::fail;
    CommandAnswer answer =
        answerRequest(request, state_, injected ? std::optional(next.error) : std::nullopt);
    request.reply = answer.error;
    // failed() begins at severity 2, so an injected warning leaves the outcome as it was.
    if (injected && next.error.failed())
        request.outcome = RecordedRequest::Outcome::failed;
    sending.reply = std::move(answer.reply);
    return true;
}

// Handles one request at a time: the next is not read until everything for the last one has been
// sent.
void FakeController::serveCommands(platform::TcpStream stream, std::uint64_t connection) {
    WireReader in(pullFrom(stream));
    while (in.more()) {
        RecordedRequest request = decodeRequest(in);
        request.connection = connection;
        Sending sending;
        const bool keep = reply(request, sending);
        // Recorded before the reply leaves, so a client that has its reply finds the record.
        record([&](Records& r) { r.requests.push_back(std::move(request)); });
        if (!keep)
            break;
        const std::span<const std::uint8_t> all(sending.reply);
        // A reply of 10 bytes with 4 held goes out as 6 bytes, the wait, then 4. With nothing
        // held, the first part is the whole reply.
        const std::size_t first = all.size() - sending.held;
        if (!sleepUntil(std::chrono::steady_clock::now() + sending.delay) ||
            !stream.sendAll(all.first(first)).ok())
            break;
        if (sending.held > 0 && (!sleepUntil(std::chrono::steady_clock::now() + sending.heldFor) ||
                                 !stream.sendAll(all.subspan(first)).ok()))
            break;
        // No further request is read after an endless reply, because streamZeros returns only when
        // the connection or the controller has ended.
        if (sending.endless) {
            streamZeros(stream);
            break;
        }
        // An optional rather than a zero test, so that a gap of 0 still sends the second copy.
        if (sending.repeatAfter) {
            if (!sleepUntil(std::chrono::steady_clock::now() + *sending.repeatAfter) ||
                !stream.sendAll(sending.reply).ok())
                break;
            record([](Records& r) { ++r.repeatedReplies; });
        }
        if (!sending.trailing.empty()) {
            if (!stream.sendAll(sending.trailing).ok())
                break;
            record([&](Records& r) { r.trailingBytesSent += sending.trailing.size(); });
        }
    }
    // The loop is left only by its condition or a break, so each connection counted in acceptLoop
    // is counted down exactly once.
    record([](Records& r) { --r.openConnections; });
}

bool FakeController::sendHandshake(platform::TcpStream& stream,
                                   const std::vector<std::uint8_t>& bytes,
                                   std::chrono::milliseconds trickle) {
    if (trickle <= std::chrono::milliseconds(0))
        return stream.sendAll(bytes).ok();
    // The wait comes before every byte, the first included. Two wide numbers are 10 bytes, so a
    // trickle of 100 ms spreads them over at least a second.
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (!sleepUntil(std::chrono::steady_clock::now() + trickle) ||
            !stream.sendAll(std::span(bytes).subspan(i, 1)).ok())
            return false;
    }
    return true;
}

void FakeController::streamZeros(platform::TcpStream& stream) {
    // Counted per piece, so that a waiting test sees the stream move.
    const std::vector<std::uint8_t> zeros(64 * 1024, 0);
    while (!stopping_ && stream.sendAll(zeros).ok())
        record([&](Records& r) { r.streamedBytes += zeros.size(); });
}

// Sleeps in slices so that a stop is noticed early: 120 ms become 50, 50 and about 20. If the time
// passes between the test and the subtraction, the negative duration makes sleep_for return at
// once.
bool FakeController::sleepUntil(std::chrono::steady_clock::time_point until) const {
    while (!stopping_ && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
            kPollSlice, until - std::chrono::steady_clock::now()));
    return !stopping_;
}

void FakeController::discoveryLoop() {
    announce(DiscoveryMessage::announcement);
    while (!stopping_) {
        const std::optional<platform::BroadcastPort::Datagram> datagram =
            discoveryPort_->receive(kPollSlice);
        if (!datagram)
            continue;
        const std::optional<DiscoveryMessage> message = DiscoveryMessage::decode(datagram->bytes);
        if (!message)
            continue;
        record([&](Records& r) { r.heard.push_back({*message, datagram->from}); });
        // The controller also hears its own broadcasts. Only queries are answered, so its
        // announcements do not set off further ones.
        if (message->kind == DiscoveryMessage::laterQuery ||
            message->kind == DiscoveryMessage::firstQuery)
            announce(DiscoveryMessage::announcement);
    }
    // Sent after the loop, so no answer to a query can follow the removal from this thread.
    announce(DiscoveryMessage::removal);
}

}  // namespace qv::fake_controller
