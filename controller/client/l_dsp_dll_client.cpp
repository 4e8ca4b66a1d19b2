/*
 * Runs each controller command on the current connection and repeats it once if that connection
 * broke. The command methods are generated from the command table and all pass through Send, which
 * alternates BeginRequest or RetryRequest with the command and leaves the outcome in error_.
 * Connect chooses the current connection by keeping it, taking a parked one or making a new one.
 * Methods call each other while holding lock_, so the lock must allow the same thread to take it
 * again.
 */
#include "controller/client/l_dsp_dll_client.h"

#include "controller/system/l_mutex_lock.h"

namespace hsdsp {

LDspDllClient::~LDspDllClient() {
    Disconnect();
}

CError LDspDllClient::Connect(std::uint32_t address, std::int32_t commandTimeout) {
    LMutexLock hold(lock_);
    error_.Clear();
    // Stored before the outcome is known, so a failed connect changes the time-out too.
    commandTimeout_ = commandTimeout;
    // Without it each connection makes a block of its own.
    if (!buffer_) {
        buffer_.Alloc(LDspDllConnection::kBufferSize);
    }
    // The same address alone is not enough: after an error, connecting again to that controller
    // replaces the connection.
    const bool keep = current_ && current_->GetPeerAddress() == address && !current_->HasError();
    if (!keep) {
        AMem<LDspDllConnectionToServer> next = TakeCached(address);
        if (!next) {
            next = NewConnection(address);
            if (!next) {
                error_.SetOutOfMemory();
            }
        }
        // Parks the old connection before current_ is overwritten, even if the new handshake
        // failed. One with an error is dropped instead. An eleventh entry pushes out the tail, the
        // one parked longest ago.
        if (current_ && !current_->HasError()) {
            cache_.AddHead(current_);
            while (cache_.GetCount() > kMaxCachedConnections) {
                cache_.RemoveTail();
            }
        }
        current_ = std::move(next);
    }
    if (!current_) {
        error_.Set("SYSTEM: no current connection!", 0);
    } else if (current_->HasError()) {
        error_ = current_->GetError();
    }
    return error_;
}

AMem<LDspDllConnectionToServer> LDspDllClient::NewConnection(std::uint32_t address,
                                                             std::int32_t handshakeTicks) {
    LMutexLock hold(lock_);
    AMem<LDspDllConnectionToServer> node;
    LDspDllConnectionToServer* connection = node.AllocObject();
    if (connection != nullptr) {
        // The result is not used here: a failed handshake leaves its error in the connection,
        // where callers find it through HasError.
        connection->Connect(address, buffer_, handshakeTicks);
    }
    return node;
}

AMem<LDspDllConnectionToServer> LDspDllClient::TakeCached(std::uint32_t address) {
    for (auto position = cache_.Begin(); cache_.IsValid(position); cache_.Next(position)) {
        if (position->GetPeerAddress() == address) {
            cache_.Remove(position);
            // The position still holds the node after it is unlinked, so it can be returned; the
            // walk must not go on from it.
            return position;
        }
    }
    return {};
}

bool LDspDllClient::BeginRequest() {
    LMutexLock hold(lock_);
    error_.Clear();
    retryBudget_ = 1;
    if (!current_) {
        error_.Set("No current connection", 0);
        return false;
    }
    // Clears the old deadlines. A connection made by a repeat still carries the limit of that
    // earlier command, which would cut this one's wait short.
    current_->StartCommand();
    return true;
}

bool LDspDllClient::RetryRequest() {
    LMutexLock hold(lock_);
    // Needs a current connection, so it may only follow a successful BeginRequest. An error
    // reported by the controller over a connection that stayed open is an answer, and is not
    // repeated.
    if (!error_.IsError() || current_->IsOpen()) {
        return false;
    }
    // The repeat must end by the first attempt's deadline: a command, repeat and all, takes at
    // most its own wait however the controller stalls. With nothing of it left, the first
    // attempt's error stands and nothing is sent again.
    const std::optional<TickDeadline> end = current_->ReplyDeadline();
    if (retryBudget_ <= 0 || (end && end->Left() <= 0)) {
        // A connection closed without an error of its own keeps the request's error.
        if (current_->HasError()) {
            error_ = current_->GetError();
        }
        return false;
    }
    // Spent before the handshake, so a failed one uses up the repeat as well.
    --retryBudget_;
    const std::uint32_t address = current_->GetPeerAddress();
    // The address is 0 when a connection failed before storing it, for instance without memory for
    // its own buffer.
    if (address == 0) {
        error_ = CError("SYSTEM: Current DSP address unknown/invalid", 0);
        return false;
    }
    // With a command time-out of 100 the first reply may take 1100 ticks; if the connection breaks
    // after 300, the handshake and the repeated reply share the remaining 800. Without a deadline
    // no reply was ever awaited, and the full handshake time applies.
    AMem<LDspDllConnectionToServer> next =
        NewConnection(address, end ? end->Left() : LDspDllConnection::kIdleTimeout);
    if (!next) {
        error_ = CError();
        error_.SetOutOfMemory();
        return false;
    }
    current_ = std::move(next);
    if (current_->HasError()) {
        error_ = current_->GetError();
        return false;
    }
    if (end) {
        // The new connection knows nothing of the first attempt, so it must be given that
        // deadline.
        current_->LimitRepliesTo(*end);
    }
    return true;
}

// The command time-out survives this. Later commands fail with "No current connection" until
// Connect, which also allocates the buffer anew.
void LDspDllClient::Disconnect() {
    LMutexLock hold(lock_);
    current_.Reset();
    cache_.RemoveAll();
    buffer_.Reset();
    error_.Clear();
}

template <class Command>
CError LDspDllClient::Send(Command command) {
    // Held through the network waits and the repeat, so even GetError waits for a running command.
    LMutexLock hold(lock_);
    bool first = true;
    // A success runs once, since RetryRequest sees no error. A broken connection gives a second
    // run, after which the budget is 0 and the loop ends.
    while (first ? BeginRequest() : RetryRequest()) {
        error_ = command(*current_.GetData(), commandTimeout_);
        first = false;
    }
    return error_;
}

// The arguments are captured by reference, so a repeat sends the same values. The timeout goes
// unused where the table says the request does not carry it.
#define HSDSP_DSP_CLIENT_COMMAND(name, code, carries, results, parameters, arguments)  \
    CError LDspDllClient::name parameters {                                            \
        return Send([&](LDspDllConnection& c, [[maybe_unused]] std::int32_t timeout) { \
            return c.name HSDSP_DSP_CONNECTION_ARGUMENTS(carries, arguments);          \
        });                                                                            \
    }
HSDSP_DSP_COMMANDS(HSDSP_DSP_CLIENT_COMMAND)
#undef HSDSP_DSP_CLIENT_COMMAND

CError LDspDllClient::GetError() {
    LMutexLock hold(lock_);
    return error_;
}

std::int32_t LDspDllClient::GetCommandTimeout() {
    LMutexLock hold(lock_);
    return commandTimeout_;
}

std::uint32_t LDspDllClient::GetCurrentAddress() {
    LMutexLock hold(lock_);
    return current_ ? current_->GetPeerAddress() : 0;
}

bool LDspDllClient::IsCurrentOpen() {
    LMutexLock hold(lock_);
    return current_ && current_->IsOpen();
}

HArray<std::uint32_t> LDspDllClient::GetCachedAddresses() {
    LMutexLock hold(lock_);
    HArray<std::uint32_t> addresses;
    // The current connection is not listed, as TakeCached unlinks a connection before it becomes
    // current.
    for (auto position = cache_.Begin(); cache_.IsValid(position); cache_.Next(position)) {
        addresses.Append(position->GetPeerAddress());
    }
    return addresses;
}

}  // namespace hsdsp
