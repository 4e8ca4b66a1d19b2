// The framework's typed archive: numbers, truth values, texts and raw blocks in one fixed
// big-endian encoding with a compact integer, buffered in blocks the caller owns, over a byte
// stream that a derived class provides. The first error that occurs stays until the owner
// clears it; reads go on answering 0 for what is missing.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "controller/system/a_string.h"
#include "controller/system/archive_reader.h"
#include "controller/system/c_error.h"
#include "controller/system/defines/l_bool.h"
#include "controller/system/l_archive_implementation_interface.h"

namespace hsdsp {

class LArchiveBase : public LArchiveImplementationInterface, public ArchiveReader {
  public:
    // Longest text that a read takes, whatever the peer announces: a longer one fails as out
    // of memory and is skipped, so the stream stays in step.
    static constexpr std::int32_t kMaxReadTextLength = 1 << 20;

    LArchiveBase() = default;
    LArchiveBase(const LArchiveBase&) = delete;
    LArchiveBase& operator=(const LArchiveBase&) = delete;
    // A derived archive writes out what is pending in its own destructor: the stream is gone
    // by the time this one runs.
    ~LArchiveBase() override = default;

    // The read buffer becomes the block, empty. The archive never owns its buffers; the read
    // and the write buffer may be one block.
    void SetReadBuffer(void* block, std::int32_t capacity);
    void AttachReadBuffer(void* block, std::int32_t capacity) { SetReadBuffer(block, capacity); }
    // Writes out what the old write buffer holds, then the write buffer becomes the block, empty.
    void SetWriteBuffer(void* block, std::int32_t capacity);
    void AttachWriteBuffer(void* block, std::int32_t capacity) { SetWriteBuffer(block, capacity); }

    // Sets the error (severity 2) unless one is held already.
    void SetError(const AString& text, std::int32_t code) override;
    CError& GetError() { return error_; }
    const CError& GetError() const { return error_; }
    bool IsError() const { return error_.IsError(); }

    // Bytes read or written so far, as the peer counts them.
    std::int32_t GetPosition() const;

    std::int32_t SkipRaw(std::int32_t minimum, std::int32_t maximum) override;
    std::int32_t Reserved() override { return 0; }
    LBool IsSeekable() override { return kLFalse; }
    // Sets the error "LArchiveBase::SeekRel () unsupported!" and answers the position.
    std::int32_t SeekRel(std::int32_t offset) override;

    // Reads answer 0 and consume nothing when the stream cannot give the whole item.
    std::uint8_t ReadUInt8();
    std::uint16_t ReadUInt16();
    std::int32_t ReadInt32();
    float ReadFloat();
    double ReadDouble();
    std::int32_t ReadCompact() override;
    // Reads a counted text, keeping at most maximum characters and skipping the rest; answers
    // the length kept. More than kMaxReadTextLength to keep fails as out of memory.
    std::int32_t ReadAString(AString& text, std::int32_t maximum) override;
    // Reads the bytes of an item whose count has already been read: at most maximum of them go
    // to destination (none with a null destination), the rest is skipped. A count below
    // minimum, or above maximum when strict, sets an error. Answers the bytes stored.
    std::int32_t ReadCountMinMax(void* destination, std::int32_t count, std::int32_t minimum,
                                 std::int32_t maximum, LBool strict);
    // Reads at least minimum and at most maximum bytes unless the stream fails; a null
    // destination skips them. Answers the count.
    std::int32_t ReadBytes(void* destination, std::int32_t minimum, std::int32_t maximum);
    std::int32_t Skip(std::int32_t minimum, std::int32_t maximum);
    // Reads the peer's newest and oldest format versions and fails when the two ranges do not
    // meet; true also needs the archive to hold no error.
    LBool CheckFormat(std::int32_t ownNewest, std::int32_t ownOldest);
    LBool ReadFormat(std::int32_t ownNewest, std::int32_t ownOldest, std::int32_t& peerNewest);
    std::int32_t GetPeerNewestFormat() const { return peerNewest_; }
    std::int32_t GetPeerOldestFormat() const { return peerOldest_; }

    LArchiveBase& operator>>(std::uint8_t& value);
    LArchiveBase& operator>>(std::uint16_t& value);
    LArchiveBase& operator>>(std::int32_t& value);
    LArchiveBase& operator>>(double& value);
    LArchiveBase& operator>>(AString& text);
    LArchiveBase& ReadCompactTo(std::int32_t& value);

    // The fixed-size writes are inline: pictures and value lists are written a word at a time.
    void WriteUInt8(std::uint8_t value) { WriteFixed<1>({value}); }
    // One byte: 1 for any non-zero value, else 0.
    void WriteBool(LBool value) { WriteUInt8(value != kLFalse ? 1 : 0); }
    void WriteUInt16(std::uint16_t value) {
        WriteFixed<2>({static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)});
    }
    void WriteInt32(std::int32_t value) { WriteWord(static_cast<std::uint32_t>(value)); }
    void WriteFloat(float value) { WriteWord(std::bit_cast<std::uint32_t>(value)); }
    void WriteCompact(std::int32_t value);
    void WriteCompactPair(std::int32_t a, std::int32_t b);
    // A compact length, then the bytes.
    void WriteBlock(const void* data, std::int32_t length);
    // A null text writes the length 0.
    void WriteText(const char* text);
    void WriteAString(const AString& text);
    void WriteBytes(const void* data, std::int32_t length);
    // Hands what the write buffer holds to the stream.
    void FlushWrite();
    // Drops the input that the read buffer still holds.
    void DiscardBuffered();
    LArchiveBase& operator<<(std::uint16_t value);
    LArchiveBase& operator<<(std::int32_t value);

  protected:
    // Before the archive moves to another stream: what is pending goes to the old stream, and
    // what was buffered from the old one is dropped so it is never taken as the new one's.
    void StartNewStream();

  private:
    // Makes need bytes readable in the read buffer if the stream gives them; answers the
    // bytes buffered.
    std::int32_t Fill(std::int32_t need);
    bool ReadFixed(std::uint8_t* value, std::int32_t size);
    void WriteWord(std::uint32_t value) {
        WriteFixed<4>({static_cast<std::uint8_t>(value >> 24),
                       static_cast<std::uint8_t>(value >> 16),
                       static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)});
    }
    template <std::int32_t kSize>
    void WriteFixed(const std::uint8_t (&value)[kSize]) {
        if (writeEnd_ - writeCursor_ >= kSize) {
            CopyIntoWriteBuffer(value, kSize);
        } else if (writeCapacity_ >= kSize) {
            FlushWrite();
            CopyIntoWriteBuffer(value, kSize);
        } else {
            // No write buffer that could hold the item: it goes to the stream at once.
            WriteUnbuffered(value, kSize);
        }
    }
    void WriteUnbuffered(const std::uint8_t* value, std::int32_t size);
    void WriteDirect(const void* data, std::int32_t length);
    void CopyIntoWriteBuffer(const void* data, std::int32_t length) {
        // Unread input in the same block is about to be overwritten; it must not be read later
        // as if it were the reply.
        if (sharedBlock_) {
            readCursor_ = readStart_;
            readEnd_ = readStart_;
        }
        std::memcpy(writeCursor_, data, static_cast<std::size_t>(length));
        writeCursor_ += length;
    }
    void CountMoved(std::int32_t count);
    std::int32_t Buffered() const { return static_cast<std::int32_t>(readEnd_ - readCursor_); }
    void UpdateSharedBlock();

    CError error_;
    std::uint8_t* readStart_ = nullptr;
    std::int32_t readCapacity_ = 0;
    std::uint8_t* readCursor_ = nullptr;
    std::uint8_t* readEnd_ = nullptr;
    std::uint8_t* writeStart_ = nullptr;
    std::int32_t writeCapacity_ = 0;
    std::uint8_t* writeCursor_ = nullptr;
    std::uint8_t* writeEnd_ = nullptr;
    // Wraps after 4 GiB instead of overflowing; the position is read modulo 2^32.
    std::uint32_t total_ = 0;
    std::int32_t peerNewest_ = 0;
    std::int32_t peerOldest_ = 0;
    // The read and the write buffer overlap: bytes put in for writing destroy unread input.
    bool sharedBlock_ = false;
};

}  // namespace hsdsp
