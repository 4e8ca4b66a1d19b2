/*
 * Turns typed values into bytes and back through two blocks lent by the caller, and moves those
 * bytes with the raw calls of a derived class. Numbers are read through ReadFixed and Fill;
 * counted texts take their length from ReadCompact and their bytes from ReadCountMinMax. Both
 * directions add to one counter, total_. They may also share one block: Fill and SkipRaw then
 * flush pending output before loading input, and putting output in drops unread input. An error is
 * recorded but does not stop later calls.
 */
#include "controller/system/l_archive_base.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>

#include "controller/system/format.h"
#include "controller/system/plain_text.h"

namespace hsdsp {
namespace {

constexpr std::int32_t kCompactWord = 254;
constexpr std::int32_t kCompactLong = 255;

// Each byte is widened before its shift, because a plain byte would be promoted to a signed int
// and the top one could run into the sign bit. The bytes 0, 0, 1, 44 give 256 + 44 = 300.
std::uint32_t BigEndian32(const std::uint8_t* bytes) {
    return static_cast<std::uint32_t>(bytes[0]) << 24 | static_cast<std::uint32_t>(bytes[1]) << 16 |
           static_cast<std::uint32_t>(bytes[2]) << 8 | static_cast<std::uint32_t>(bytes[3]);
}

}  // namespace

void LArchiveBase::SetReadBuffer(void* block, std::int32_t capacity) {
    const bool usable = block != nullptr && capacity > 0;
    readStart_ = usable ? static_cast<std::uint8_t*>(block) : nullptr;
    readCapacity_ = usable ? capacity : 0;
    // Unread bytes of the old block are dropped here, and since total_ stays as it is, the
    // position then counts them as read.
    readCursor_ = readStart_;
    readEnd_ = readStart_;
    UpdateSharedBlock();
}

void LArchiveBase::SetWriteBuffer(void* block, std::int32_t capacity) {
    // Has to come before the pointers change, because the pending bytes are sent from the old
    // block.
    FlushWrite();
    const bool usable = block != nullptr && capacity > 0;
    writeStart_ = usable ? static_cast<std::uint8_t*>(block) : nullptr;
    writeCapacity_ = usable ? capacity : 0;
    writeCursor_ = writeStart_;
    writeEnd_ = writeStart_ + writeCapacity_;
    UpdateSharedBlock();
}

void LArchiveBase::UpdateSharedBlock() {
    // Two half-open ranges overlap when each starts before the other ends. Adjacent blocks, such
    // as 0 to 99 and 100 to 199, therefore count as separate, while a partial overlap counts as
    // shared.
    sharedBlock_ = readStart_ != nullptr && writeStart_ != nullptr &&
                   readStart_ < writeStart_ + writeCapacity_ &&
                   writeStart_ < readStart_ + readCapacity_;
}

void LArchiveBase::StartNewStream() {
    if (writeStart_ != nullptr) {
        FlushWrite();
    }
    readCursor_ = readStart_;
    readEnd_ = readStart_;
}

void LArchiveBase::SetError(const AString& text, std::int32_t code) {
    error_.Set(text, code);
}

std::int32_t LArchiveBase::GetPosition() const {
    // With a read buffer, the bytes received but not yet taken are subtracted: 100 received and 30
    // unread give 70. Without one, output still waiting in the write buffer is added to what has
    // gone out.
    const std::uint32_t position =
        readStart_ != nullptr ? total_ - static_cast<std::uint32_t>(Buffered())
                              : total_ + static_cast<std::uint32_t>(writeCursor_ - writeStart_);
    return static_cast<std::int32_t>(position);
}

void LArchiveBase::CountMoved(std::int32_t count) {
    // Raw calls may answer a negative count on failure, which must not move the position back.
    if (count > 0) {
        total_ += static_cast<std::uint32_t>(count);
    }
}

std::int32_t LArchiveBase::SeekRel(std::int32_t /*offset*/) {
    SetError("LArchiveBase::SeekRel () unsupported!", 0);
    return GetPosition();
}

// Keeps the unread bytes, moves them to the front of the block and reads behind them. With a
// capacity of 1024, 3 unread bytes and a need of 8, the stream is asked for at least 5 and at most
// 1021 bytes, so one call can serve many later reads.
std::int32_t LArchiveBase::Fill(std::int32_t need) {
    const std::int32_t avail = Buffered();
    // The second test also covers an archive without a read buffer, where the capacity is 0, so
    // the code below never works on a null block.
    if (avail >= need || readCapacity_ <= avail) {
        return avail;
    }
    // Pending output lives in the same block as the input about to arrive.
    if (sharedBlock_) {
        FlushWrite();
    }
    // Source and target can overlap, which memcpy does not allow.
    std::memmove(readStart_, readCursor_, static_cast<std::size_t>(avail));
    readCursor_ = readStart_;
    readEnd_ = readStart_ + avail;
    const std::int32_t room = readCapacity_ - avail;
    const std::int32_t got = UnbufferedReadRaw(readEnd_, std::min(need - avail, room), room);
    if (got > 0) {
        CountMoved(got);
        readEnd_ += std::min(got, room);
    }
    return Buffered();
}

bool LArchiveBase::ReadFixed(std::uint8_t* value, std::int32_t size) {
    if (readCapacity_ < size) {
        // No read buffer that could hold the item: the bytes go straight into the value.
        return ReadBytes(value, size, size) == size;
    }
    // After a short fill the cursor stays put, so the bytes that did arrive remain buffered for a
    // later read.
    if (Fill(size) < size) {
        return false;
    }
    std::memcpy(value, readCursor_, static_cast<std::size_t>(size));
    readCursor_ += size;
    return true;
}

std::uint8_t LArchiveBase::ReadUInt8() {
    std::uint8_t byte = 0;
    return ReadFixed(&byte, 1) ? byte : 0;
}

std::uint16_t LArchiveBase::ReadUInt16() {
    std::uint8_t bytes[2] = {};
    return ReadFixed(bytes, 2) ? static_cast<std::uint16_t>(bytes[0] << 8 | bytes[1]) : 0;
}

std::int32_t LArchiveBase::ReadInt32() {
    std::uint8_t bytes[4] = {};
    return ReadFixed(bytes, 4) ? static_cast<std::int32_t>(BigEndian32(bytes)) : 0;
}

float LArchiveBase::ReadFloat() {
    std::uint8_t bytes[4] = {};
    return ReadFixed(bytes, 4) ? std::bit_cast<float>(BigEndian32(bytes)) : 0.0f;
}

double LArchiveBase::ReadDouble() {
    std::uint8_t bytes[8] = {};
    if (!ReadFixed(bytes, 8)) {
        return 0.0;
    }
    // Held in 64 bits, because shifting a 32-bit value by 32 is undefined.
    const std::uint64_t high = BigEndian32(bytes);
    return std::bit_cast<double>(high << 32 | BigEndian32(bytes + 4));
}

// The four-byte form can give a negative number, so a caller that uses the result as a count must
// deal with that, as HArrayRead does by raising it to 0. A failed read of the first byte gives 0,
// the same as a true 0.
std::int32_t LArchiveBase::ReadCompact() {
    const std::int32_t first = ReadUInt8();
    if (first == kCompactWord) {
        return ReadUInt16();
    }
    if (first == kCompactLong) {
        return ReadInt32();
    }
    return first;
}

std::int32_t LArchiveBase::ReadAString(AString& text, std::int32_t maximum) {
    const std::int32_t n = ReadCompact();
    const std::int32_t keep = std::min(n, maximum);
    // A text beyond the cap is refused as one that cannot be allocated: its bytes are skipped.
    char* block = keep <= kMaxReadTextLength ? text.AllocBuffer(keep) : nullptr;
    const std::int32_t length = block != nullptr ? text.GetLength() : 0;
    // Runs without a block too: length is then 0 and all n bytes are skipped. The strict flag is
    // off because a text cut to maximum is no error: with n = 300 and maximum = 100, 100 bytes are
    // stored and 200 skipped.
    ReadCountMinMax(block, n, length, length, kLFalse);
    if (length != keep) {
        text = AString();
        SetError("Out of memory while reading AString!", 0);
        return 0;
    }
    return length;
}

std::int32_t LArchiveBase::ReadCountMinMax(void* destination, std::int32_t count,
                                           std::int32_t minimum, std::int32_t maximum,
                                           LBool strict) {
    // Both complaints are merely recorded. The bytes are still consumed below, so that the next
    // item starts at the right place.
    if (count < minimum) {
        SetError(
            FormatAString(
                "LArchiveBase::ReadCountMinMax: %d bytes available, but min %d bytes required!",
                count, minimum),
            0);
    } else if (count > maximum && strict != kLFalse) {
        SetError(
            FormatAString(
                "LArchiveBase::ReadCountMinMax: %d bytes available, but max %d bytes expected!",
                count, maximum),
            0);
    }
    if (count <= 0) {
        return 0;
    }
    // With a null destination nothing is taken, and the whole count falls to the Skip below.
    const std::int32_t take = destination != nullptr ? std::max(std::min(count, maximum), 0) : 0;
    ReadBytes(destination, take, take);
    const std::int32_t rest = count - take;
    Skip(rest, rest);
    return take;
}

// Empties the read buffer first, then picks a way for the remainder. With a capacity of 1024, 100
// bytes buffered and 5000 wanted, the other 4900 go straight into the destination without a second
// copy. With 600 wanted, the other 500 pass through Fill, which may buffer more for later reads.
std::int32_t LArchiveBase::ReadBytes(void* destination, std::int32_t minimum,
                                     std::int32_t maximum) {
    if (destination == nullptr) {
        return Skip(minimum, maximum);
    }
    if (maximum <= 0) {
        return 0;
    }
    minimum = std::min(minimum, maximum);
    auto* out = static_cast<std::uint8_t*>(destination);
    std::int32_t count = 0;
    if (const std::int32_t buffered = Buffered(); buffered > 0) {
        count = std::min(maximum, buffered);
        std::memcpy(out, readCursor_, static_cast<std::size_t>(count));
        readCursor_ += count;
        // Enough is at hand, so the stream is not asked and cannot make the caller wait.
        if (count >= minimum) {
            return count;
        }
        minimum -= count;
        maximum -= count;
    }
    if (maximum >= readCapacity_) {
        const std::int32_t got = UnbufferedReadRaw(out + count, minimum, maximum);
        if (got > 0) {
            CountMoved(got);
            count += std::min(got, maximum);
        }
        return count;
    }
    // The minimum is below the capacity here, so Fill has room for it. Whatever arrives beyond
    // maximum stays buffered.
    const std::int32_t copied = std::min(maximum, Fill(minimum));
    std::memcpy(out + count, readCursor_, static_cast<std::size_t>(copied));
    readCursor_ += copied;
    return count + copied;
}

std::int32_t LArchiveBase::Skip(std::int32_t minimum, std::int32_t maximum) {
    if (maximum < 0) {
        return 0;
    }
    const std::int32_t count = std::min(maximum, Buffered());
    readCursor_ += count;
    if (count >= minimum || count >= maximum) {
        return count;
    }
    // The buffer is empty by now, because count fell short of maximum, so SkipRaw may overwrite
    // the block. It does not advance total_ itself; that is done here.
    const std::int32_t got = SkipRaw(minimum - count, maximum - count);
    CountMoved(got);
    return count + std::max(got, 0);
}

std::int32_t LArchiveBase::SkipRaw(std::int32_t minimum, std::int32_t maximum) {
    // Without a read buffer the bytes go through a small scratch area instead.
    std::uint8_t scratch[256];
    std::uint8_t* chunkStart = readStart_ != nullptr ? readStart_ : scratch;
    const std::int32_t chunkSize = readStart_ != nullptr ? readCapacity_ : std::int32_t{256};
    if (readStart_ != nullptr) {
        if (sharedBlock_) {
            FlushWrite();
        }
        // The block is about to serve as a dumping place, so nothing in it may still look like
        // unread input.
        readCursor_ = readStart_;
        readEnd_ = readStart_;
    }
    std::int32_t count = 0;
    // Skips in pieces of at most one chunk and stops once minimum is reached or the stream gives
    // nothing. Skipping exactly 5000 bytes with a chunk of 1024 takes four full pieces and one of
    // 904, if each read is filled.
    while (count < maximum) {
        const std::int32_t chunk = std::min(maximum - count, chunkSize);
        const std::int32_t got =
            UnbufferedReadRaw(chunkStart, std::clamp(minimum - count, 0, chunk), chunk);
        if (got <= 0) {
            break;
        }
        count += std::min(got, chunk);
        if (count >= minimum) {
            break;
        }
    }
    return count;
}

// The ranges meet when neither side's newest version is below the other's oldest. With own
// versions 3 to 5, a peer with 6 to 8 fails the first test and a peer with 1 to 2 the second. Both
// peer values are stored even on failure.
LBool LArchiveBase::CheckFormat(std::int32_t ownNewest, std::int32_t ownOldest) {
    peerNewest_ = ReadCompact();
    peerOldest_ = ReadCompact();
    if (ownNewest < peerOldest_) {
        SetError("Cannot handle incompatible (newer) format!", 0);
        return kLFalse;
    }
    if (peerNewest_ < ownOldest) {
        SetError("Cannot handle incompatible (old) format!", 0);
        return kLFalse;
    }
    // A failed read gives 0, which a range starting at 0 would accept, so a held error must also
    // turn the answer to false.
    return ToLBool(!IsError());
}

LBool LArchiveBase::ReadFormat(std::int32_t ownNewest, std::int32_t ownOldest,
                               std::int32_t& peerNewest) {
    const LBool compatible = CheckFormat(ownNewest, ownOldest);
    peerNewest = peerNewest_;
    return compatible;
}

LArchiveBase& LArchiveBase::operator>>(std::uint8_t& value) {
    value = ReadUInt8();
    return *this;
}

LArchiveBase& LArchiveBase::operator>>(std::uint16_t& value) {
    value = ReadUInt16();
    return *this;
}

LArchiveBase& LArchiveBase::operator>>(std::int32_t& value) {
    value = ReadInt32();
    return *this;
}

LArchiveBase& LArchiveBase::operator>>(double& value) {
    value = ReadDouble();
    return *this;
}

LArchiveBase& LArchiveBase::operator>>(AString& text) {
    // Sets no limit of its own, so a long text is never cut: it is kept whole or, above
    // kMaxReadTextLength, refused and skipped.
    ReadAString(text, std::numeric_limits<std::int32_t>::max());
    return *this;
}

LArchiveBase& LArchiveBase::ReadCompactTo(std::int32_t& value) {
    value = ReadCompact();
    return *this;
}

void LArchiveBase::WriteDirect(const void* data, std::int32_t length) {
    // Counts what the stream took, which after a failure can be less than length.
    CountMoved(UnbufferedWriteRaw(data, length));
}

void LArchiveBase::WriteUnbuffered(const std::uint8_t* value, std::int32_t size) {
    // Older output must leave first, or the bytes would arrive out of order.
    FlushWrite();
    WriteDirect(value, size);
}

// Picks the shortest form: 253 is one byte, 254 becomes 254, 0, 254, and 300 becomes 254, 1, 44.
// Values above 65535 and negative ones take the marker 255 and four bytes.
void LArchiveBase::WriteCompact(std::int32_t value) {
    if (value >= 0 && value < kCompactWord) {
        WriteUInt8(static_cast<std::uint8_t>(value));
    } else if (value >= 0 && value <= 0xFFFF) {
        WriteUInt8(kCompactWord);
        WriteUInt16(static_cast<std::uint16_t>(value));
    } else {
        WriteUInt8(kCompactLong);
        WriteInt32(value);
    }
}

void LArchiveBase::WriteCompactPair(std::int32_t a, std::int32_t b) {
    WriteCompact(a);
    WriteCompact(b);
}

void LArchiveBase::WriteBlock(const void* data, std::int32_t length) {
    WriteCompact(length);
    if (length > 0) {
        WriteBytes(data, length);
    }
}

void LArchiveBase::WriteText(const char* text) {
    const std::size_t length = StrLen(text);
    // A text of 2 GiB or more cannot be counted on the wire; what fits of it is sent.
    WriteBlock(text, static_cast<std::int32_t>(
                         std::min<std::size_t>(length, std::numeric_limits<std::int32_t>::max())));
}

void LArchiveBase::WriteAString(const AString& text) {
    WriteBlock(text.GetText(), text.GetLength());
}

void LArchiveBase::WriteBytes(const void* data, std::int32_t length) {
    if (length <= 0) {
        return;
    }
    const std::int32_t room = static_cast<std::int32_t>(writeEnd_ - writeCursor_);
    // Goes direct when buffering would not save a call. With a capacity of 1000 and 400 bytes
    // pending, 1500 bytes fill the room of 600 and leave 900 to buffer, but 1600 would leave a
    // full 1000, so the 400 are flushed and the 1600 sent directly. Without a write buffer the
    // first test holds for each length.
    if ((writeCursor_ == writeStart_ && length >= writeCapacity_) ||
        length - room >= writeCapacity_) {
        FlushWrite();
        WriteDirect(data, length);
        return;
    }
    const std::int32_t first = std::min(length, room);
    CopyIntoWriteBuffer(data, first);
    if (first < length) {
        FlushWrite();
        // The test above guarantees that this remainder is smaller than the emptied block.
        CopyIntoWriteBuffer(static_cast<const std::uint8_t*>(data) + first, length - first);
    }
}

void LArchiveBase::FlushWrite() {
    const auto pending = static_cast<std::int32_t>(writeCursor_ - writeStart_);
    if (pending > 0) {
        // What the stream leaves unwritten is dropped; its failure is the archive's error.
        writeCursor_ = writeStart_;
        // The bytes are still in the block; moving the cursor back did not clear them.
        WriteDirect(writeStart_, pending);
    }
}

LArchiveBase& LArchiveBase::operator<<(std::uint16_t value) {
    WriteUInt16(value);
    return *this;
}

LArchiveBase& LArchiveBase::operator<<(std::int32_t value) {
    WriteInt32(value);
    return *this;
}

void LArchiveBase::DiscardBuffered() {
    // The dropped bytes were counted on arrival, so the position moves past them.
    readCursor_ = readEnd_;
}

}  // namespace hsdsp
