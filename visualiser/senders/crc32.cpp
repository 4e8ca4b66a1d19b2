#include "visualiser/senders/crc32.h"

#include <array>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define QV_CRC32_FOLDS 1
#endif

namespace qv {

namespace {

using Tables = std::array<std::array<std::uint32_t, 256>, 8>;

// tables[k][b]: the register change of byte b followed by k zero bytes, so eight bytes are
// folded per step.
constexpr Tables makeTables() {
    Tables t{};
    for (std::uint32_t b = 0; b < 256; ++b) {
        std::uint32_t r = b;
        for (int bit = 0; bit < 8; ++bit)
            r = (r >> 1) ^ (0xEDB88320u & (0u - (r & 1u)));
        t[0][b] = r;
    }
    for (std::size_t k = 1; k < 8; ++k) {
        for (std::size_t b = 0; b < 256; ++b) {
            const std::uint32_t prev = t[k - 1][b];
            t[k][b] = (prev >> 8) ^ t[0][prev & 0xFFu];
        }
    }
    return t;
}

constexpr Tables kTables = makeTables();

std::uint32_t load32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Takes the register r over n bytes.
std::uint32_t tableUpdate(std::uint32_t r, const std::uint8_t* p, std::size_t n) {
    for (; n >= 8; n -= 8, p += 8) {
        const std::uint32_t lo = load32(p) ^ r;
        const std::uint32_t hi = load32(p + 4);
        r = kTables[7][lo & 0xFFu] ^ kTables[6][(lo >> 8) & 0xFFu] ^
            kTables[5][(lo >> 16) & 0xFFu] ^ kTables[4][lo >> 24] ^ kTables[3][hi & 0xFFu] ^
            kTables[2][(hi >> 8) & 0xFFu] ^ kTables[1][(hi >> 16) & 0xFFu] ^ kTables[0][hi >> 24];
    }
    for (; n > 0; --n, ++p)
        r = (r >> 8) ^ kTables[0][(r ^ *p) & 0xFFu];
    return r;
}

#ifdef QV_CRC32_FOLDS

// Folding with carry-less multiplies, after Intel's "Fast CRC Computation for Generic
// Polynomials Using PCLMULQDQ Instruction" (2009), with its bit-reflected constants for this
// polynomial: x^(4*128+32), x^(4*128-32), x^(128+32), x^(128-32) and x^64 modulo P, then P
// and floor(x^64 / P) for the final Barrett reduction.
constexpr long long kFold4Low = 0x154442BD4;
constexpr long long kFold4High = 0x1C6E41596;
constexpr long long kFold1Low = 0x1751997D0;
constexpr long long kFold1High = 0x0CCAA009E;
constexpr long long kTo64 = 0x163CD6124;
constexpr long long kPolynomial = 0x1DB710641;
constexpr long long kBarrettQuotient = 0x1F7011641;

bool hasCarrylessMultiply() {
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("pclmul") != 0;
    }();
    return has;
}

__m128i load(const std::uint8_t* at) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

// a's low half times k's low constant, plus a's high half times k's high constant, plus next.
__attribute__((target("pclmul"))) __m128i fold(__m128i a, __m128i k, __m128i next) {
    return _mm_xor_si128(
        _mm_xor_si128(_mm_clmulepi64_si128(a, k, 0x00), _mm_clmulepi64_si128(a, k, 0x11)), next);
}

// Takes the register r over n bytes, n at least 64, and leaves the last n % 16 to the caller.
__attribute__((target("pclmul"))) std::uint32_t foldedUpdate(std::uint32_t r,
                                                             const std::uint8_t*& p,
                                                             std::size_t& n) {
    __m128i x0 = _mm_xor_si128(load(p), _mm_cvtsi32_si128(static_cast<int>(r)));
    __m128i x1 = load(p + 16);
    __m128i x2 = load(p + 32);
    __m128i x3 = load(p + 48);
    p += 64;
    n -= 64;
    const __m128i fold4 = _mm_set_epi64x(kFold4High, kFold4Low);
    for (; n >= 64; n -= 64, p += 64) {
        x0 = fold(x0, fold4, load(p));
        x1 = fold(x1, fold4, load(p + 16));
        x2 = fold(x2, fold4, load(p + 32));
        x3 = fold(x3, fold4, load(p + 48));
    }

    const __m128i fold1 = _mm_set_epi64x(kFold1High, kFold1Low);
    __m128i x = fold(x0, fold1, x1);
    x = fold(x, fold1, x2);
    x = fold(x, fold1, x3);
    for (; n >= 16; n -= 16, p += 16)
        x = fold(x, fold1, load(p));

    // 128 bits to 64, to 32 by Barrett reduction.
    const __m128i low32 = _mm_setr_epi32(-1, 0, -1, 0);
    x = _mm_xor_si128(_mm_srli_si128(x, 8), _mm_clmulepi64_si128(x, fold1, 0x10));
    x = _mm_xor_si128(_mm_srli_si128(x, 4), _mm_clmulepi64_si128(_mm_and_si128(x, low32),
                                                                 _mm_set_epi64x(0, kTo64), 0x00));
    const __m128i barrett = _mm_set_epi64x(kBarrettQuotient, kPolynomial);
    __m128i t = _mm_and_si128(_mm_clmulepi64_si128(_mm_and_si128(x, low32), barrett, 0x10), low32);
    t = _mm_clmulepi64_si128(t, barrett, 0x00);
    x = _mm_xor_si128(x, t);
    return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(x, 4)));
}

#endif

}  // namespace

std::uint32_t crc32(std::span<const std::uint8_t> bytes) {
    std::uint32_t r = 0xFFFFFFFFu;
    const std::uint8_t* p = bytes.data();
    std::size_t n = bytes.size();
#ifdef QV_CRC32_FOLDS
    if (n >= 64 && hasCarrylessMultiply())
        r = foldedUpdate(r, p, n);
#endif
    return ~tableUpdate(r, p, n);
}

}  // namespace qv
