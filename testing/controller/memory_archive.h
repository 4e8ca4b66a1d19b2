// An archive over bytes in memory, standing in for a stream in tests: it delivers its input
// in pieces of a chosen size, reports a time-out as a socket-backed archive does when the
// input runs dry, and records every call the buffer code makes.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "controller/system/l_archive_base.h"

namespace hsdsp::testing {

class MemoryArchive final : public LArchiveBase {
  public:
    struct ReadCall {
        std::int32_t minimum;
        std::int32_t maximum;
        std::int32_t answer;
        friend bool operator==(const ReadCall&, const ReadCall&) = default;
    };

    explicit MemoryArchive(std::vector<std::uint8_t> input = {});
    ~MemoryArchive() override;

    // More bytes for the stream to deliver.
    void Feed(std::span<const std::uint8_t> bytes);
    // Moves to a new stream holding input, as a socket-backed archive does when it is
    // attached to another socket.
    void Attach(std::vector<std::uint8_t> input);
    // At most this many bytes arrive per piece; 0 for no limit.
    void SetPieceSize(std::int32_t bytes) { pieceSize_ = bytes; }
    // The stream takes at most this many further bytes, then times out.
    void SetWriteLimit(std::int32_t bytes) { writeLimit_ = bytes; }

    std::int32_t UnbufferedReadRaw(void* buffer, std::int32_t minimum,
                                   std::int32_t maximum) override;
    std::int32_t UnbufferedWriteRaw(const void* data, std::int32_t length) override;
    LBool Close(LBool force) override;

    const std::vector<std::uint8_t>& Written() const { return written_; }
    const std::vector<ReadCall>& ReadCalls() const { return readCalls_; }
    const std::vector<std::int32_t>& WriteCalls() const { return writeCalls_; }
    // Bytes of the input not yet taken by the archive.
    std::size_t Unread() const { return input_.size() - next_; }
    // Reads that timed out. A reader that keeps reading a dry stream (a loop that does not stop
    // at the error) throws after kMaxTimeouts of them instead of hanging the test.
    int Timeouts() const { return timeouts_; }
    static constexpr int kMaxTimeouts = 10000;

  private:
    std::vector<std::uint8_t> input_;
    std::size_t next_ = 0;
    std::int32_t pieceSize_ = 0;
    std::int32_t writeLimit_ = -1;
    std::vector<std::uint8_t> written_;
    std::vector<ReadCall> readCalls_;
    std::vector<std::int32_t> writeCalls_;
    int timeouts_ = 0;
};

}  // namespace hsdsp::testing
