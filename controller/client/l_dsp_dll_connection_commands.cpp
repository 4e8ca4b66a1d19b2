// The request of every command and the reading of its reply.
#include <algorithm>

#include "controller/client/l_dsp_dll_connection.h"
#include "controller/client/pic.h"
#include "controller/system/dsp_charset.h"
#include "controller/system/format.h"

namespace hsdsp {

namespace {

// Shared variables and fader buttons use this limit too, so each of the three runs over indices 0
// to 63.
constexpr std::int32_t kLastFader = 63;
// The highest index, not a count: a range starting at 0 may hold 1000001 values.
constexpr std::int32_t kLastGlobalValue = 1000000;
constexpr std::int32_t kLastDmxChannel = 255;
// Four words of 16 bits hold buttons 0 to 63. This has to grow together with kLastFader, because
// button / 16 indexes arrays of this size without a further check.
constexpr std::int32_t kFaderButtonWords = 4;

CError InvalidParameter() {
    return CError("Invalid parameter!", 0);
}

// first..first+count-1 inside 0..highest, not empty, with the values given. The last index is
// computed wide so that no count can wrap it into the range.
bool RangeValid(std::int32_t first, std::int32_t count, std::int32_t highest, const void* values) {
    // With highest 63, first 60 and count 4 give last 63 and pass, while count 5 gives 64 and is
    // refused. A count of 0 gives last = first - 1, which fails last >= first, so empty and
    // negative counts are refused by the same test.
    const std::int64_t last = static_cast<std::int64_t>(first) + count - 1;
    return first >= 0 && first <= highest && last >= first && last <= highest && values != nullptr;
}

// The last index as the protocol sends it, whatever the count.
std::int32_t LastOf(std::int32_t first, std::int32_t count) {
    // Unsigned arithmetic wraps where signed arithmetic would overflow, which matters for
    // SetGlobalValues, since it does not check its range first. First 5 and count 3 give 7; first
    // 0 and count 0 give -1.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(first) +
                                     static_cast<std::uint32_t>(count) - 1U);
}

// Selectors and indices outside their field go out as the field's largest value.
std::int32_t Clamp(std::int32_t value, std::int32_t highest) {
    // Negative values go to the top as well: with highest 255, both -1 and 300 become 255. Without
    // this the callers' narrowing casts would wrap, and 256 would select 0.
    return value < 0 || value > highest ? highest : value;
}

}  // namespace

// One round of request and reply, shared by the commands below. The command's description decides
// whether the time-out is sent, how long to wait and whether results follow; write adds the
// parameters and read takes the results in exactly the order they are sent. Since write runs only
// after the drain and the command code, it must do nothing but append to the archive.
template <class Write, class Read>
CError LDspDllConnection::Exchange(const DspCommand& command, std::int32_t timeout, Write&& write,
                                   Read&& read) {
    CError reply;
    if (!Usable(reply)) {
        return reply;
    }
    // Requests carry no number: whatever came before this one (a late reply, one sent twice)
    // would be taken for its reply. More of it than the drain takes leaves the rest to be read
    // as the reply: the connection is given up and the request goes to a new one.
    if (!archive_.DiscardPendingInput()) {
        archive_.SetError("Connection out of step: too much unasked input!", 0);
        TakeError(reply);
        return reply;
    }
    // The order on the wire is fixed: command code, then the time-out for those commands that
    // carry one, then the parameters.
    archive_.WriteCompact(command.code);
    if (command.timeout == DspTimeout::sent) {
        archive_.WriteCompact(timeout);
    }
    write();
    // Only commands that send their time-out also wait by it. A bootWait command waits
    // kLoadBootWait, and the others hand 0 to Request.
    reply = Request(command.timeout == DspTimeout::sent       ? timeout
                    : command.timeout == DspTimeout::bootWait ? kLoadBootWait
                                                              : 0);
    // After a failed request the connection is closed and nothing more can come.
    if (IsOpen() && (command.results == DspResults::always ||
                     (command.results == DspResults::withoutError && !reply.IsError()))) {
        // Results marked always are read even when the reply reports an error. For withoutError
        // they are skipped after an error, since read would otherwise wait for values that are not
        // coming.
        read();
    }
    // Collected only after read has run, so that an error met while reading the results can still
    // reach the caller along with the reply.
    TakeError(reply);
    return reply;
}

// Common path of the getters that fetch a run of equal values; readOne takes a single value from
// the archive. A refused range leaves the caller's array untouched, because the array may be null
// or the count unusable. After that check the array holds either the values of a successful
// exchange or zeros.
template <class T, class ReadOne>
CError LDspDllConnection::GetRange(const Range& range, T* values, ReadOne readOne) {
    // Plain copies: the lambdas below capture them.
    const std::int32_t first = range.first;
    const std::int32_t count = range.count;
    if (!RangeValid(first, count, range.highest, values)) {
        return InvalidParameter();
    }
    // Cleared up front because read may not run at all, for instance when the connection is not
    // usable.
    std::fill_n(values, count, T{});
    const CError reply = Exchange(
        range.command, range.timeout,
        [&] { archive_.WriteCompactPair(first, LastOf(first, count)); },
        [&] {
            // After a time-out every further value would wait out its own.
            for (std::int32_t i = 0; i < count && !archive_.IsError(); ++i) {
                // The reply's values are not preceded by a count that is read here: exactly as
                // many are taken as were asked for.
                values[i] = readOne();
            }
        });
    // A reading that broke off halfway has already stored some values; they are wiped so that no
    // partial result remains.
    if (reply.IsError()) {
        std::fill_n(values, count, T{});
    }
    return reply;
}

CError LDspDllConnection::ExeCmd(std::int32_t timeout, const AString& commandLine) {
    return Exchange(dsp_command::kExeCmd, timeout, [&] { archive_.WriteAString(commandLine); });
}

// The range is not checked here, and a count of zero or less goes out as it is, with no values
// behind it. With null values the last index still follows the caller's count: first 10, count 5
// and no values send last index 14, count 1 and a single zero value.
CError LDspDllConnection::SetGlobalValues(std::int32_t timeout, std::int32_t first,
                                          std::int32_t count, const DspFloat* values) {
    // Without values a positive count still carries one (zero) value.
    const std::int32_t sent = count > 0 && values == nullptr ? 1 : count;
    return Exchange(dsp_command::kSetGlobalValues, timeout, [&] {
        archive_.WriteBool(kLFalse);
        archive_.WriteCompact(0);
        archive_.WriteCompact(first);
        archive_.WriteCompact(LastOf(first, count));
        archive_.WriteCompact(sent);
        if (sent <= 0) {
            return;
        }
        // The count goes out a second time, directly ahead of the values. A request without values
        // ends after the first one.
        archive_.WriteCompact(sent);
        if (values == nullptr) {
            DspFloat().Write(archive_);
            return;
        }
        for (std::int32_t i = 0; i < sent; ++i) {
            values[i].Write(archive_);
        }
    });
}

// All four texts are sent, empty ones included, as no count goes with them.
CError LDspDllConnection::SetGlobalText(std::int32_t timeout, const AString (&texts)[4],
                                        bool flag) {
    return Exchange(dsp_command::kSetGlobalText, timeout, [&] {
        archive_.WriteCompact(0);
        for (const AString& text : texts) {
            archive_.WriteAString(text);
        }
        archive_.WriteBool(ToLBool(flag));
    });
}

// The value is addressed by a name text plus an index. The caller gets 0 whenever the returned
// error is set, also when the reading broke off after the request had succeeded.
CError LDspDllConnection::GetGlobalValue(std::int32_t timeout, std::int32_t index, double& value) {
    value = 0;
    const CError reply = Exchange(
        dsp_command::kGetGlobalValue, timeout,
        [&] {
            archive_.WriteAString(AnsiTextToDsp(AString("GlobalValue")));
            archive_.WriteCompact(index);
            archive_.WriteCompact(0);
            archive_.WriteCompact(0);
            archive_.WriteCompact(0);
        },
        [&] {
            // An integer precedes the double in the reply. It is not used, but has to be read to
            // reach the value.
            archive_.ReadInt32();
            value = archive_.ReadDouble();
        });
    if (reply.IsError()) {
        value = 0;
    }
    return reply;
}

// The list is all or nothing: it is emptied at the start and again on any error, so names read
// before a failure are not handed out.
CError LDspDllConnection::GetNames(std::int32_t timeout, std::int32_t kind, const AString& catalog,
                                   HArray<AString>& names) {
    names.RemoveAll();
    const CError reply = Exchange(
        dsp_command::kGetNames, timeout,
        [&] {
            archive_.WriteCompactPair(0, 0);
            archive_.WriteCompact(kind);
            // Only kind 1 is followed by a catalog. For other kinds the request ends with the
            // kind, and the catalog argument is ignored.
            if (kind == 1) {
                archive_.WriteAString(catalog);
            }
        },
        [&] {
            // A negative count is taken as 0 and yields an empty list without an error.
            const std::int32_t count = std::max(archive_.ReadCompact(), 0);
            // The rest of such a reply cannot be kept in step: the connection goes.
            if (count > kMaxNames) {
                archive_.SetError(FormatAString("Reply announces %d names, at most %d expected!",
                                                count, kMaxNames),
                                  0);
                return;
            }
            // All elements are made at once and then filled in place, which is why the count has
            // to be bounded before this.
            if (!names.SetSize(count)) {
                archive_.SetError("HArray: Out of memory!", 0);
                return;
            }
            // Each name's length is looked at before its bytes are read, so a reply beyond the
            // bound costs no more than the bound.
            std::int32_t room = kMaxNameListBytes;
            for (AString& name : names.Elements()) {
                if (archive_.IsError()) {
                    break;
                }
                const std::int32_t length = archive_.ReadCompact();
                if (length < 0) {
                    // Refused as the archive refuses any text of negative length: the rest
                    // of the reply is out of step.
                    archive_.ReadCountMinMax(nullptr, length, 0, 0, kLFalse);
                    break;
                }
                // The bound covers the whole list and not a single name: after names of 10 and 20
                // bytes, room is 30 less than at the start. A name that fits exactly is still
                // accepted.
                if (length > room) {
                    archive_.SetError(
                        FormatAString("Reply's names exceed %d bytes in all!", kMaxNameListBytes),
                        0);
                    break;
                }
                room -= length;
                char* text = name.AllocBuffer(length);
                // A null buffer means failure only if bytes are expected; an empty name may go
                // without one.
                if (length > 0 && text == nullptr) {
                    archive_.SetError("Out of memory while reading AString!", 0);
                    break;
                }
                archive_.ReadBytes(text, length, length);
            }
        });
    if (reply.IsError()) {
        names.RemoveAll();
    }
    return reply;
}

// Only the catalog and the picture vary. The values around them are constant parts of the request,
// and their order must stay, with the picture last.
CError LDspDllConnection::SetPicture(std::int32_t timeout, const AString& catalog,
                                     const Pic& picture) {
    return Exchange(dsp_command::kSetPicture, timeout, [&] {
        archive_.WriteCompactPair(0, 0);
        archive_.WriteAString(catalog);
        archive_.WriteAString(AString());
        archive_.WriteBool(kLFalse);
        archive_.WriteCompact(1);
        picture.Write(archive_);
    });
}

// The signed values travel as their bare 16 bits: -1 goes out as 65535, and GetFaderValues casts
// it back to -1.
CError LDspDllConnection::SetFaderValues(std::int32_t first, std::int32_t count,
                                         const std::int16_t* values) {
    if (!RangeValid(first, count, kLastFader, values)) {
        return InvalidParameter();
    }
    return Exchange(dsp_command::kSetFaderValues, 0, [&] {
        archive_.WriteCompactPair(first, LastOf(first, count));
        for (std::int32_t i = 0; i < count; ++i) {
            archive_.WriteUInt16(static_cast<std::uint16_t>(values[i]));
        }
    });
}

CError LDspDllConnection::GetFaderValues(std::int32_t first, std::int32_t count,
                                         std::int16_t* values) {
    return GetRange({.command = dsp_command::kGetFaderValues,
                     .first = first,
                     .count = count,
                     .highest = kLastFader},
                    values, [&] { return static_cast<std::int16_t>(archive_.ReadUInt16()); });
}

// Checked before Exchange, so a refused range sends nothing and leaves the connection as it was.
CError LDspDllConnection::SetSharedVars(std::int32_t timeout, std::int32_t first,
                                        std::int32_t count, const float* values) {
    if (!RangeValid(first, count, kLastFader, values)) {
        return InvalidParameter();
    }
    return Exchange(dsp_command::kSetSharedVars, timeout, [&] {
        archive_.WriteCompactPair(first, LastOf(first, count));
        for (std::int32_t i = 0; i < count; ++i) {
            archive_.WriteFloat(values[i]);
        }
    });
}

CError LDspDllConnection::GetSharedVars(std::int32_t timeout, std::int32_t first,
                                        std::int32_t count, float* values) {
    return GetRange({.command = dsp_command::kGetSharedVars,
                     .timeout = timeout,
                     .first = first,
                     .count = count,
                     .highest = kLastFader},
                    values, [&] { return archive_.ReadFloat(); });
}

CError LDspDllConnection::Goto(std::int32_t timeout, std::int32_t a, std::int32_t b) {
    return Exchange(dsp_command::kGoto, timeout, [&] { archive_.WriteCompactPair(a, b); });
}

// The request covers all 64 buttons, and the mask tells which of them are meant. First 14 with
// states 1, 0, 1, 1 sets mask 0xC000 and state 0x4000 in word 0, and 0x0003 for both in word 1. A
// button that is switched off thus differs from one that was not named: its mask bit is set and
// its state bit is not.
CError LDspDllConnection::SetFaderButtons(std::int32_t first, std::int32_t count,
                                          const std::uint8_t* states) {
    if (!RangeValid(first, count, kLastFader, states)) {
        return InvalidParameter();
    }
    std::uint16_t state[kFaderButtonWords] = {};
    std::uint16_t mask[kFaderButtonWords] = {};
    for (std::int32_t k = 0; k < count; ++k) {
        const std::int32_t button = first + k;
        const auto bit = static_cast<std::uint16_t>(1U << (button % 16));
        mask[button / 16] |= bit;
        if (states[k] != 0) {
            state[button / 16] |= bit;
        }
    }
    return Exchange(dsp_command::kSetFaderButtons, 0, [&] {
        // The word count leads, then state and mask alternate word by word.
        archive_.WriteCompact(kFaderButtonWords);
        for (std::int32_t w = 0; w < kFaderButtonWords; ++w) {
            archive_.WriteUInt16(state[w]);
            archive_.WriteUInt16(mask[w]);
        }
    });
}

// The request has no parameters: the reply brings the words of all buttons, and the wanted range
// is picked out here. On an error the states stay zero, even if some words had arrived.
CError LDspDllConnection::GetFaderButtons(std::int32_t first, std::int32_t count,
                                          std::uint8_t* states) {
    if (!RangeValid(first, count, kLastFader, states)) {
        return InvalidParameter();
    }
    std::fill_n(states, count, std::uint8_t{0});
    // Zeroed because a reply may bring fewer than four words; buttons in the absent ones then read
    // as off.
    std::uint16_t words[kFaderButtonWords] = {};
    const CError reply = Exchange(
        dsp_command::kGetFaderButtons, 0, [] {},
        [&] {
            // The first four words are kept; the rest are read to stay in step, none for a
            // negative count.
            const std::int32_t n = archive_.ReadCompact();
            for (std::int32_t w = 0; w < n && !archive_.IsError(); ++w) {
                const std::uint16_t word = archive_.ReadUInt16();
                if (w < kFaderButtonWords) {
                    words[w] = word;
                }
            }
        });
    if (!reply.IsError()) {
        for (std::int32_t k = 0; k < count; ++k) {
            const std::int32_t button = first + k;
            // Button 20 is bit 4 of word 1. The result is 0 or 1.
            states[k] = (words[button / 16] >> (button % 16)) & 1U;
        }
    }
    return reply;
}

CError LDspDllConnection::GetGlobalValues(std::int32_t timeout, std::int32_t first,
                                          std::int32_t count, double* values) {
    return GetRange({.command = dsp_command::kGetGlobalValues,
                     .timeout = timeout,
                     .first = first,
                     .count = count,
                     .highest = kLastGlobalValue},
                    values, [&] { return archive_.ReadDouble(); });
}

// One byte per channel follows the index pair, with no count of its own, as the pair already gives
// it.
CError LDspDllConnection::SetDmxOut(std::int32_t timeout, std::int32_t first, std::int32_t count,
                                    const std::uint8_t* values) {
    if (!RangeValid(first, count, kLastDmxChannel, values)) {
        return InvalidParameter();
    }
    return Exchange(dsp_command::kSetDmxOut, timeout, [&] {
        archive_.WriteCompactPair(first, LastOf(first, count));
        archive_.WriteBytes(values, count);
    });
}

// Null flags or a negative length keep nothing, yet the request is sent and its reply is read in
// full. Each kept flag is one byte holding 0 or 1, and flags beyond the reply's count remain 0.
CError LDspDllConnection::GetEntries(std::int32_t selector, std::uint8_t* flags,
                                     std::int32_t length) {
    const std::int32_t kept = flags != nullptr ? std::max(length, 0) : 0;
    std::fill_n(flags, kept, std::uint8_t{0});
    return Exchange(
        dsp_command::kGetEntries, 0,
        [&] { archive_.WriteUInt8(static_cast<std::uint8_t>(Clamp(selector, 255))); },
        [&] {
            // A 16-bit count: at most 8192 bytes follow.
            const std::int32_t n = archive_.ReadUInt16();
            // With n = 10 and kept = 4, two bytes are read: the first fills flags 0 to 3, the
            // second is read and dropped. Stopping after the kept entries would leave bytes in
            // front of the next reply.
            const std::int32_t filled = std::min(n, kept);
            for (std::int32_t i = 0; i < (n + 7) / 8 && !archive_.IsError(); ++i) {
                const std::uint8_t byte = archive_.ReadUInt8();
                for (std::int32_t entry = i * 8; entry < std::min(i * 8 + 8, filled); ++entry) {
                    flags[entry] = (byte >> (entry % 8)) & 1U;
                }
            }
        });
}

CError LDspDllConnection::GetEntryName(std::int32_t selector, std::int32_t index, AString& name) {
    name = AString();
    // One place more than the longest kept name, all zero, so the text ends properly even when the
    // name is cut.
    char kept[kMaxEntryNameLength + 1] = {};
    const CError reply = Exchange(
        dsp_command::kGetEntryName, 0,
        [&] {
            archive_.WriteUInt8(static_cast<std::uint8_t>(Clamp(selector, 255)));
            archive_.WriteUInt16(static_cast<std::uint16_t>(Clamp(index, 65535)));
        },
        [&] {
            const std::int32_t n = archive_.ReadUInt16();
            for (std::int32_t i = 0; i < n && !archive_.IsError(); ++i) {
                const std::uint8_t byte = archive_.ReadUInt8();
                // Characters past the limit are read but dropped, which shortens the name without
                // leaving input behind.
                if (i < kMaxEntryNameLength) {
                    kept[i] = static_cast<char>(DspCharToAnsi(byte));
                }
            }
        });
    if (!reply.IsError()) {
        name = AString(kept);
    }
    return reply;
}

CError LDspDllConnection::LoadBoot(const AString& text, std::int32_t number) {
    // The length travels in 16 bits.
    if (text.GetLength() > 0xFFFF) {
        return InvalidParameter();
    }
    return Exchange(dsp_command::kLoadBoot, 0, [&] {
        archive_.WriteInt32(number);
        archive_.WriteUInt16(static_cast<std::uint16_t>(text.GetLength()));
        archive_.WriteBytes(text.GetText(), text.GetLength());
    });
}

}  // namespace hsdsp
