// The fuzz targets' view of their input: numbers and byte runs taken from the front, big-endian,
// with zeros once the input is used up. The seed writer lays its seeds out in the same order.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <vector>

namespace qv::fuzz {

class FuzzBytes {
  public:
    FuzzBytes(const std::uint8_t* data, std::size_t size) : bytes_(data, size) {}

    std::uint8_t u8() { return static_cast<std::uint8_t>(word(1)); }
    std::uint16_t u16() { return static_cast<std::uint16_t>(word(2)); }
    std::uint32_t u32() { return static_cast<std::uint32_t>(word(4)); }
    std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
    bool flag() { return (u8() & 1) != 0; }
    // The raw bits: NaNs, infinities and denormals come as often as any other value.
    float f32() { return std::bit_cast<float>(u32()); }
    double f64() { return std::bit_cast<double>(word(8)); }
    // The next count bytes, or as many as are left.
    std::span<const std::uint8_t> take(std::size_t count) {
        const std::span<const std::uint8_t> out = bytes_.first(std::min(count, bytes_.size()));
        bytes_ = bytes_.subspan(out.size());
        return out;
    }
    std::span<const std::uint8_t> rest() { return take(bytes_.size()); }
    std::vector<std::uint8_t> restCopy() {
        const auto r = rest();
        return {r.begin(), r.end()};
    }
    std::size_t remaining() const { return bytes_.size(); }

  private:
    std::uint64_t word(std::size_t size) {
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < size; ++i) {
            value = value << 8 | (i < bytes_.size() ? bytes_[i] : 0u);
        }
        bytes_ = bytes_.subspan(std::min(size, bytes_.size()));
        return value;
    }

    std::span<const std::uint8_t> bytes_;
};

// A broken oracle: says what and stops the run, so libFuzzer keeps the input as a finding.
[[noreturn]] inline void fail(const char* what) {
    std::fprintf(stderr, "oracle failed: %s\n", what);
    std::abort();
}

inline void check(bool holds, const char* what) {
    if (!holds) {
        fail(what);
    }
}

}  // namespace qv::fuzz
