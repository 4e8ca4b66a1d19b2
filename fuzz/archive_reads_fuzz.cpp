// The typed archive's reads over a controller's stream: a read buffer of any size (or none),
// the stream arriving in pieces of any size, and any sequence of reads over any bytes. Layout:
// piece size, buffer size, read count, one byte per read, then the stream. Oracle: an
// independent decoder of the encodings follows the same stream; until the first error, every
// read answers what it decodes and the archive's position is its position; an error comes
// exactly where the stream cannot give an item, and stays.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <span>
#include <vector>

#include "controller/system/a_string.h"
#include "controller/system/c_error.h"
#include "controller/system/l_archive_base.h"
#include "fuzz/fuzz_bytes.h"
#include "testing/controller/memory_archive.h"

using namespace hsdsp;
using hsdsp::testing::MemoryArchive;
using qv::fuzz::check;

namespace {

constexpr std::int32_t kTextMaximums[] = {0, 1, 5, 300, std::numeric_limits<std::int32_t>::max()};
constexpr std::int32_t kCounts[] = {0, 1, 3, 64, 1000};

// The stream as the peer wrote it, read independently of the archive.
class Decoder {
  public:
    explicit Decoder(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::optional<std::uint64_t> Fixed(std::size_t size) {
        if (bytes_.size() - at_ < size) {
            return std::nullopt;
        }
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < size; ++i) {
            value = value << 8 | bytes_[at_ + i];
        }
        at_ += size;
        return value;
    }
    // One byte up to 253; 254 and 16 bits; 255 and 32 bits.
    std::optional<std::int32_t> Compact() {
        const auto first = Fixed(1);
        if (!first) {
            return std::nullopt;
        }
        if (*first == 254) {
            const auto w = Fixed(2);
            return w ? std::optional<std::int32_t>(static_cast<std::int32_t>(*w)) : std::nullopt;
        }
        if (*first == 255) {
            const auto w = Fixed(4);
            return w ? std::optional<std::int32_t>(static_cast<std::int32_t>(*w)) : std::nullopt;
        }
        return static_cast<std::int32_t>(*first);
    }
    // A counted text: the kept bytes, the rest of it skipped.
    std::optional<std::vector<std::uint8_t>> Text(std::int32_t maximum) {
        const auto n = Compact();
        if (!n || *n < 0 || bytes_.size() - at_ < static_cast<std::size_t>(*n)) {
            return std::nullopt;
        }
        // More to keep than the library's limit is refused, the text skipped.
        if (std::min(*n, maximum) > LArchiveBase::kMaxReadTextLength) {
            at_ += static_cast<std::size_t>(*n);
            return std::nullopt;
        }
        const auto keep = static_cast<std::size_t>(std::min(*n, maximum));
        std::vector<std::uint8_t> kept(bytes_.begin() + static_cast<std::ptrdiff_t>(at_),
                                       bytes_.begin() + static_cast<std::ptrdiff_t>(at_ + keep));
        at_ += static_cast<std::size_t>(*n);
        return kept;
    }
    std::span<const std::uint8_t> Next(std::size_t count) const {
        return bytes_.subspan(at_, std::min(count, bytes_.size() - at_));
    }
    void Advance(std::size_t count) { at_ += count; }
    std::size_t Position() const { return at_; }
    std::size_t Left() const { return bytes_.size() - at_; }

  private:
    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
};

bool SameText(const AString& text, const std::vector<std::uint8_t>& expected) {
    return static_cast<std::size_t>(text.GetLength()) == expected.size() &&
           (expected.empty() || std::memcmp(text.GetText(), expected.data(), expected.size()) == 0);
}

// What one read should have met: an error where the stream cannot give its item, else an
// answer that matches the decoder's.
struct Outcome {
    bool expectError = false;
    bool answered = true;
};

// A fixed-size number of size bytes, compared by its bits.
Outcome ReadFixed(MemoryArchive& archive, Decoder& decoder, std::size_t size, int kind) {
    const auto v = decoder.Fixed(size);
    const std::uint64_t expected = v.value_or(0);
    bool answered = false;
    switch (kind) {
        case 0:
            answered = archive.ReadUInt8() == expected;
            break;
        case 1:
            answered = archive.ReadUInt16() == expected;
            break;
        case 2:
            answered = archive.ReadInt32() == static_cast<std::int32_t>(expected);
            break;
        case 3:
            answered = std::bit_cast<std::uint32_t>(archive.ReadFloat()) == expected;
            break;
        default:
            answered = std::bit_cast<std::uint64_t>(archive.ReadDouble()) == expected;
            break;
    }
    return {!v, answered};
}

Outcome ReadCompact(MemoryArchive& archive, Decoder& decoder) {
    const auto v = decoder.Compact();
    const std::int32_t got = archive.ReadCompact();
    return {!v, !v || got == *v};
}

Outcome ReadText(MemoryArchive& archive, Decoder& decoder, std::int32_t choice) {
    const std::int32_t maximum = kTextMaximums[choice % 5];
    const auto v = decoder.Text(maximum);
    AString text;
    const std::int32_t kept = archive.ReadAString(text, maximum);
    return {!v, !v || (SameText(text, *v) && kept == text.GetLength())};
}

// Raw bytes or a skip: at least minimum, at most maximum, unless the stream ends.
Outcome ReadRun(MemoryArchive& archive, Decoder& decoder, std::int32_t choice, bool skip) {
    const std::int32_t minimum = kCounts[choice % 5];
    const std::int32_t maximum = minimum + kCounts[(choice / 5) % 5];
    std::vector<std::uint8_t> out(static_cast<std::size_t>(maximum) + 1, 0xEE);
    const std::int32_t got =
        skip ? archive.Skip(minimum, maximum) : archive.ReadBytes(out.data(), minimum, maximum);
    const bool expectError = decoder.Left() < static_cast<std::size_t>(minimum);
    const std::span<const std::uint8_t> expected =
        decoder.Next(static_cast<std::size_t>(std::max(got, 0)));
    const bool answered = got >= 0 && got <= maximum && (expectError || got >= minimum) &&
                          static_cast<std::size_t>(got) == expected.size() &&
                          (skip || std::equal(expected.begin(), expected.end(), out.begin())) &&
                          out[static_cast<std::size_t>(maximum)] == 0xEE;
    decoder.Advance(expected.size());
    return {expectError, answered};
}

Outcome ReadFormatCheck(MemoryArchive& archive, Decoder& decoder) {
    const auto newest = decoder.Compact();
    const auto oldest = newest ? decoder.Compact() : std::nullopt;
    const bool compatible = newest && oldest && *oldest <= 1 && *newest >= 0;
    return {!compatible, (archive.CheckFormat(1, 0) != 0) == compatible};
}

// A controller error: a severity 0..3, and for any but 0 a code and a text.
Outcome ReadError(MemoryArchive& archive, Decoder& decoder) {
    const auto severity = decoder.Compact();
    std::optional<std::int32_t> code;
    std::optional<std::vector<std::uint8_t>> text;
    const bool valid = severity && *severity >= 0 && *severity <= 3;
    if (valid && *severity != 0) {
        code = decoder.Compact();
        text = code ? decoder.Text(65535) : std::nullopt;
    }
    const bool expectError = !valid || (*severity != 0 && !text);
    CError error;
    error.Read(archive);
    if (expectError)
        return {true, true};
    const bool same =
        error.GetSeverity() == *severity &&
        (*severity == 0 || (error.GetCode() == *code && SameText(error.GetText(), *text)));
    return {false, same};
}

// The read that the byte chooses: its kind in the byte modulo 11, its sizes in the high nibble.
Outcome ReadOne(MemoryArchive& archive, Decoder& decoder, std::uint8_t read) {
    const std::int32_t choice = read >> 4;
    const int kind = read % 11;
    constexpr std::size_t kFixedSizes[] = {1, 2, 4, 4, 8};
    switch (kind) {
        case 0:
        case 1:
        case 2:
        case 3:
        case 4:
            return ReadFixed(archive, decoder, kFixedSizes[kind], kind);
        case 5:
            return ReadCompact(archive, decoder);
        case 6:
            return ReadText(archive, decoder, choice);
        case 7:
        case 8:
            return ReadRun(archive, decoder, choice, kind == 8);
        case 9:
            return ReadFormatCheck(archive, decoder);
        default:
            return ReadError(archive, decoder);
    }
}

// The archive arranged as the input's first bytes ask: pieces of the stream, a read buffer.
struct ArchiveUnderTest {
    ArchiveUnderTest(const std::vector<std::uint8_t>& stream, std::int32_t piece,
                     std::int32_t capacity)
        : archive(stream), buffer(static_cast<std::size_t>(std::max(capacity, 1))) {
        archive.SetPieceSize(piece);
        if (capacity > 0)
            archive.SetReadBuffer(buffer.data(), capacity);
    }

    MemoryArchive archive;
    std::vector<std::uint8_t> buffer;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qv::fuzz::FuzzBytes in(data, size);
    const std::int32_t piece = in.u8() % 17;
    const std::int32_t capacity = in.u8() % 80;
    const auto reads = in.take(in.u8() % 64);
    const std::vector<std::uint8_t> stream = in.restCopy();

    ArchiveUnderTest under(stream, piece, capacity);
    MemoryArchive& archive = under.archive;
    Decoder decoder(stream);
    bool inStep = true;
    for (const std::uint8_t read : reads) {
        const Outcome outcome = ReadOne(archive, decoder, read);
        if (!inStep) {
            check(archive.IsError(), "an error stays");
            continue;
        }
        check(archive.IsError() == outcome.expectError,
              "an error exactly where an item is missing");
        if (outcome.expectError) {
            inStep = false;
            continue;
        }
        check(outcome.answered, "every read answers what the stream holds");
        check(static_cast<std::size_t>(archive.GetPosition()) == decoder.Position(),
              "the archive's position is the stream's");
    }
    return 0;
}
