// Every command reply of a controller connection, and the handshake's, over streams in memory
// standing in for the controller's sockets: no network. A sequence of requests runs on one
// connection; the controller's replies arrive one per request, each once the request has been
// pushed, delivered in pieces of a chosen size. Layout: a mode byte (top bit: the rest is the
// handshake's; low two bits: one to four commands), the piece size (0: whole), the commands
// of three bytes (code, two parameters), then the replies, each a 16-bit length and its bytes
// (for the handshake: what the controller sends first, then its answer to the client's
// versions).
// Oracle: a model of the connection written from the wire rules (its own reader, not the
// archive) gives every reply's error object and results; the client must yield the same. A
// reply cut short or invalid fails the request and every later one; bytes a reply leaves over
// are not the next reply's (nothing that waits before a request is written belongs to it);
// outputs are cleared as the commands promise; a cut reply costs at most a couple of
// time-outs, not one per missing value.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "controller/client/l_dsp_dll_connection.h"
#include "controller/system/dsp_charset.h"
#include "controller/system/l_socket.h"
#include "fuzz/fuzz_bytes.h"
#include "fuzz/wire_reply_reader.h"
#include "testing/controller/memory_socket.h"

using namespace hsdsp;
using hsdsp::testing::MemorySocket;
using qv::fuzz::check;
using qv::fuzz::WireReplyReader;

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kController = 0x7F000001;
// Format versions 1 and 0; once the client's versions are pushed, the command port 5000.
const std::vector<Bytes> kHandshake = {{1, 0}, {254, 0x13, 0x88}};
// Waits that a cut reply may cost: the read that finds the stream dry, and one more at most.
constexpr int kMostDryReads = 2;
constexpr std::int32_t kOutputs = 70;

class ConnectionInMemory final : public LDspDllConnection {
  public:
    ConnectionInMemory(std::vector<Bytes> handshake, std::vector<Bytes> replies,
                       std::int32_t pieceSize)
        : handshake_(std::move(handshake)), replies_(std::move(replies)), pieceSize_(pieceSize) {}

    int DryReads() const {
        int n = 0;
        for (const AMem<LiSocketBase>& s : sockets_) {
            n += static_cast<const MemorySocket*>(s.GetData())->DryReads();
        }
        return n;
    }
    void ForgetDryReads() { dryBefore_ = DryReads(); }
    int NewDryReads() const { return DryReads() - dryBefore_; }
    // Bytes sent on the command connection so far.
    std::size_t SentCommands() const { return commands_ != nullptr ? commands_->Sent().size() : 0; }

  protected:
    bool OpenTcp(LSocket& socket, std::uint32_t address, std::int32_t port,
                 std::int32_t /*timeout*/) override {
        const bool first = port == kHandshakePort;
        AMem<LiSocketBase> made = MemorySocket::Create({}, address, port);
        auto* memory = static_cast<MemorySocket*>(made.GetData());
        memory->SetPieceSize(pieceSize_);
        if (first) {
            // The controller speaks first: its versions are there before any push.
            memory->QueueReplies(handshake_);
            memory->Push(0);
        } else {
            memory->QueueReplies(replies_);
            commands_ = memory;
        }
        sockets_.push_back(made);
        socket.Adopt(made);
        return true;
    }

  private:
    std::vector<Bytes> handshake_;
    std::vector<Bytes> replies_;
    std::int32_t pieceSize_;
    std::vector<AMem<LiSocketBase>> sockets_;
    const MemorySocket* commands_ = nullptr;
    int dryBefore_ = 0;
};

// What the client must yield for one command.
struct Expected {
    enum class Kind { invalidParameter, failed, replied } kind = Kind::failed;
    // The reply's error object, when replied.
    std::int32_t severity = 0;
    std::int32_t code = 0;
    std::string text;

    static Expected invalidParameter() {
        Expected e;
        e.kind = Kind::invalidParameter;
        return e;
    }
    bool refused() const { return kind == Kind::replied && severity >= 2; }
    bool error() const { return kind != Kind::replied || severity >= 2; }
};

// The connection as the wire rules have it.
struct Model {
    std::vector<Bytes> replies;
    std::size_t sent = 0;
    // The archive holds an error: the connection is closed and nothing more is sent.
    bool dead = false;
};

bool sameBytes(const AString& got, const std::string& want) {
    return got.GetLength() == static_cast<std::int32_t>(want.size()) &&
           (want.empty() || std::memcmp(got.GetText(), want.data(), want.size()) == 0);
}

void checkReply(const CError& got, const Expected& want) {
    check(got.IsError() == want.error(), "the reply is an error exactly when the model's is");
    switch (want.kind) {
        case Expected::Kind::invalidParameter:
            check(got.GetText() == "Invalid parameter!", "a range outside the command's fails");
            break;
        case Expected::Kind::failed:
            break;
        case Expected::Kind::replied:
            check(got.GetSeverity() == want.severity, "the severity the controller sent");
            check(got.GetCode() == want.code, "the error code the controller sent");
            check(sameBytes(got.GetText(), want.text), "the error text the controller sent");
            break;
    }
}

// One request on the model's connection: the next reply's error object, then its results
// with read, whatever the reply holds (resultsAlways) or only when it holds no error. A cut or
// invalid reply kills the connection; the controller's refusal stays the reply even when its
// results are cut.
template <class Read>
Expected request(Model& model, bool resultsAlways, Read&& read) {
    Expected out;
    if (model.dead) {
        return out;
    }
    const std::size_t index = model.sent++;
    const std::span<const std::uint8_t> reply =
        index < model.replies.size() ? std::span<const std::uint8_t>(model.replies[index])
                                     : std::span<const std::uint8_t>();
    WireReplyReader r(reply);
    const std::int32_t severity = r.compact();
    if (r.failed() || severity < 0 || severity > 3) {
        model.dead = true;
        return out;
    }
    if (severity != 0) {
        out.code = r.compact();
        out.text = r.text();
        if (r.failed()) {
            model.dead = true;
            return out;
        }
    }
    out.kind = Expected::Kind::replied;
    out.severity = severity;
    if (resultsAlways || !out.refused()) {
        read(r);
        if (r.failed()) {
            model.dead = true;
            if (!out.refused()) {
                out = Expected{};
            }
        }
    }
    return out;
}

bool rangeValid(std::int32_t first, std::int32_t count, std::int32_t highest) {
    const std::int64_t last = std::int64_t{first} + count - 1;
    return first >= 0 && first <= highest && last >= first && last <= highest;
}

template <class T>
bool sameValues(const T* got, const std::vector<T>& want) {
    return want.empty() || std::memcmp(got, want.data(), want.size() * sizeof(T)) == 0;
}

// Values of a range command: count values read by readOne, 0 on any error.
template <class T, class ReadOne>
Expected rangeCommand(Model& model, std::int32_t first, std::int32_t count, std::int32_t highest,
                      std::vector<T>& want, ReadOne readOne) {
    want.assign(static_cast<std::size_t>(std::max(count, 0)), T{});
    if (!rangeValid(first, count, highest)) {
        return Expected::invalidParameter();
    }
    const Expected e = request(model, false, [&](WireReplyReader& r) {
        for (T& v : want) {
            v = readOne(r);
        }
    });
    if (e.error()) {
        std::fill(want.begin(), want.end(), T{});
    }
    return e;
}

// A command's two parameter bytes, and the range they make: inside and just outside the valid
// ones, so the range tests run too.
struct Operands {
    std::uint8_t a;
    std::uint8_t b;
    std::int32_t first;
    std::int32_t count;
};

// A command line run on the controller: only the reply.
void checkExec(ConnectionInMemory& connection, Model& model, const Operands&) {
    const Expected want = request(model, false, [](WireReplyReader&) {});
    checkReply(connection.ExeCmd(0, AString("PLAY 1")), want);
}

// One global value: the reply's value whatever its error, 0 on an error.
void checkGlobalValue(ConnectionInMemory& connection, Model& model, const Operands& op) {
    const std::uint8_t a = op.a;
    double expected = 0;
    const Expected want = request(model, true, [&](WireReplyReader& r) {
        r.i32();
        expected = r.f64();
    });
    if (want.error()) {
        expected = 0;
    }
    double value = 7;
    checkReply(connection.GetGlobalValue(0, a, value), want);
    check(std::memcmp(&value, &expected, sizeof value) == 0, "the global value sent");
}

// A list of names, at most the client's limit of them.
void checkNames(ConnectionInMemory& connection, Model& model, const Operands& op) {
    const std::uint8_t a = op.a;
    std::vector<std::string> expected;
    const Expected want = request(model, true, [&](WireReplyReader& r) {
        const std::int32_t n = std::max(r.compact(), 0);
        if (n > LDspDllConnection::kMaxNames) {
            r.fail();
        }
        for (std::int32_t i = 0; i < n && !r.failed(); ++i) {
            expected.push_back(r.text());
        }
    });
    if (want.error()) {
        expected.clear();
    }
    HArray<AString> names;
    checkReply(connection.GetNames(0, a % 3, AString("Show"), names), want);
    check(names.GetCount() == static_cast<std::int32_t>(expected.size()), "as many names as sent");
    for (std::size_t i = 0; i < expected.size(); ++i) {
        check(sameBytes(*names.GetAt(static_cast<std::int32_t>(i)), expected[i]), "the names sent");
    }
}

// The values a command writes into the caller's array: the reply, then the values the model
// expects, unless the range was refused before anything was written.
template <class T, class Call>
void checkWritten(const Expected& want, const std::vector<T>& expected, Call call,
                  const char* what) {
    T values[kOutputs];
    std::fill_n(values, kOutputs, T{9});
    checkReply(call(values), want);
    check(want.kind == Expected::Kind::invalidParameter || sameValues(values, expected), what);
}

// A range of values, each read by readOne from the reply and written by call into the caller's
// array.
template <class T, class ReadOne, class Call>
void checkRangeValues(Model& model, const Operands& op, std::int32_t highest, ReadOne readOne,
                      Call call, const char* what) {
    std::vector<T> expected;
    const Expected want = rangeCommand(model, op.first, op.count, highest, expected, readOne);
    checkWritten(want, expected, call, what);
}

void checkFaderValues(ConnectionInMemory& connection, Model& model, const Operands& op) {
    checkRangeValues<std::int16_t>(
        model, op, 63, [](WireReplyReader& r) { return static_cast<std::int16_t>(r.u16()); },
        [&](std::int16_t* v) { return connection.GetFaderValues(op.first, op.count, v); },
        "the fader values sent");
}

void checkSharedVars(ConnectionInMemory& connection, Model& model, const Operands& op) {
    checkRangeValues<float>(
        model, op, 63, [](WireReplyReader& r) { return r.f32(); },
        [&](float* v) { return connection.GetSharedVars(0, op.first, op.count, v); },
        "the shared variables sent");
}

// A range of fader buttons, from the words of bits the reply holds.
void checkFaderButtons(ConnectionInMemory& connection, Model& model, const Operands& op) {
    const std::int32_t first = op.first;
    const std::int32_t count = op.count;
    Expected want;
    // Button i is bit i mod 16 of word i div 16; words the reply lacks are 0.
    std::array<std::uint16_t, 4> words{};
    std::vector<std::uint8_t> expected(static_cast<std::size_t>(count), 0);
    if (!rangeValid(first, count, 63)) {
        want = Expected::invalidParameter();
    } else {
        want = request(model, false, [&](WireReplyReader& r) {
            const std::int32_t n = r.compact();
            for (std::int32_t w = 0; w < n && !r.failed(); ++w) {
                const std::uint16_t word = r.u16();
                if (w < 4) {
                    words[static_cast<std::size_t>(w)] = word;
                }
            }
        });
        for (std::int32_t k = 0; k < count && !want.error(); ++k) {
            const std::int32_t button = first + k;
            expected[static_cast<std::size_t>(k)] =
                (words[static_cast<std::size_t>(button / 16)] >> (button % 16)) & 1U;
        }
    }
    checkWritten(
        want, expected,
        [&](std::uint8_t* states) { return connection.GetFaderButtons(first, count, states); },
        "the button states sent");
}

void checkGlobalValues(ConnectionInMemory& connection, Model& model, const Operands& op) {
    checkRangeValues<double>(
        model, op, 1000000, [](WireReplyReader& r) { return r.f64(); },
        [&](double* v) { return connection.GetGlobalValues(0, op.first, op.count, v); },
        "the global values sent");
}

// The entry flags of a list, at most the length given.
void checkEntries(ConnectionInMemory& connection, Model& model, const Operands& op) {
    const std::uint8_t a = op.a;
    const std::int32_t count = op.count;
    // Entry i is bit i mod 8, least significant first, of byte i div 8; the flags a
    // cut reply did not reach stay 0, whatever the reply.
    std::vector<std::uint8_t> expected(static_cast<std::size_t>(count), 0);
    const Expected want = request(model, true, [&](WireReplyReader& r) {
        const std::int32_t n = r.u16();
        for (std::int32_t i = 0; i < (n + 7) / 8; ++i) {
            const std::uint8_t byte = r.u8();
            if (r.failed()) {
                break;
            }
            for (std::int32_t entry = i * 8; entry < std::min({i * 8 + 8, n, count}); ++entry) {
                expected[static_cast<std::size_t>(entry)] = (byte >> (entry % 8)) & 1U;
            }
        }
    });
    std::uint8_t flags[kOutputs];
    std::fill_n(flags, kOutputs, std::uint8_t{9});
    checkReply(connection.GetEntries(a, flags, count), want);
    check(sameValues(flags, expected), "the entry flags sent");
    check(std::all_of(flags + count, flags + kOutputs, [](std::uint8_t f) { return f == 9; }),
          "no flag written past the length given");
}

// An entry's name, converted byte by byte.
void checkEntryName(ConnectionInMemory& connection, Model& model, const Operands& op) {
    const std::uint8_t a = op.a;
    const std::uint8_t b = op.b;
    // The first 1000 bytes, each converted on its own; the name ends at a 0.
    std::string expected;
    bool ended = false;
    const Expected want = request(model, true, [&](WireReplyReader& r) {
        const std::int32_t n = r.u16();
        for (std::int32_t i = 0; i < n && !r.failed(); ++i) {
            const auto c = static_cast<char>(DspCharToAnsi(r.u8()));
            ended = ended || c == 0;
            if (i < LDspDllConnection::kMaxEntryNameLength && !ended) {
                expected.push_back(c);
            }
        }
    });
    if (want.error()) {
        expected.clear();
    }
    AString name("old");
    checkReply(connection.GetEntryName(a, b, name), want);
    check(sameBytes(name, expected), "the entry name sent");
}

// Global texts written: only the reply.
void checkGlobalText(ConnectionInMemory& connection, Model& model, const Operands& op) {
    const std::uint8_t b = op.b;
    const Expected want = request(model, false, [](WireReplyReader&) {});
    const AString texts[4] = {AString("a"), AString("b"), AString("c"), AString("d")};
    checkReply(connection.SetGlobalText(0, texts, b & 1), want);
}

using CommandCheck = void (*)(ConnectionInMemory&, Model&, const Operands&);
constexpr CommandCheck kCommandChecks[] = {
    checkExec,         checkGlobalValue,  checkNames,   checkFaderValues, checkSharedVars,
    checkFaderButtons, checkGlobalValues, checkEntries, checkEntryName,   checkGlobalText,
};

void runCommand(ConnectionInMemory& connection, Model& model, std::uint8_t code, std::uint8_t a,
                std::uint8_t b) {
    const Operands op{a, b, a % kOutputs, b % kOutputs};
    const std::size_t sentBefore = model.sent;
    const std::size_t bytesBefore = connection.SentCommands();
    kCommandChecks[code % std::size(kCommandChecks)](connection, model, op);
    const bool sent = model.sent != sentBefore;
    check(sent == (connection.SentCommands() != bytesBefore),
          "a request goes out exactly when the connection stands and the range is valid");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qv::fuzz::FuzzBytes in(data, size);
    const std::uint8_t mode = in.u8();
    const bool fuzzHandshake = (mode & 0x80) != 0;
    const std::int32_t pieceSize = in.u8();
    struct Command {
        std::uint8_t code, a, b;
    };
    std::vector<Command> commands(static_cast<std::size_t>(1 + (mode & 3)));
    for (Command& c : commands) {
        c = {in.u8(), in.u8(), in.u8()};
    }
    std::vector<Bytes> pieces;
    while (in.remaining() > 0) {
        const auto piece = in.take(in.u16());
        pieces.emplace_back(piece.begin(), piece.end());
    }
    Model model;
    std::vector<Bytes> handshake = kHandshake;
    if (fuzzHandshake) {
        handshake = pieces;
    } else {
        model.replies = pieces;
    }

    ConnectionInMemory connection(handshake, model.replies, pieceSize);
    const bool connected = connection.Connect(kController, AMemB());
    check(connected || fuzzHandshake, "the handshake of a well-behaved controller succeeds");
    check(connected || connection.HasError(), "a failed handshake says why");
    check(connection.NewDryReads() <= kMostDryReads, "a cut handshake costs few time-outs");
    // After a failed handshake every command must fail at once, with its outputs cleared.
    model.dead = !connected;
    for (const Command& c : commands) {
        connection.ForgetDryReads();
        runCommand(connection, model, c.code, c.a, c.b);
        check(connection.NewDryReads() <= kMostDryReads, "a cut reply costs few time-outs");
    }
    return 0;
}
