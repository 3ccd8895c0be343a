#include "noisepass.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define KELVO_X86 1
#endif

namespace noisepass {
namespace {

// The draws: sixteen xorshift64 generators side by side give 128 bytes a step (four
// vectors of four, so that their dependent shifts overlap). Each 32 bytes give two runs
// of 32 draws: the low four bits of each byte, then the high four.
constexpr int kLanes = 16;
constexpr size_t kBlock = kLanes * 8 * 2;

struct Draws
{
    uint64_t lane[kLanes];

    explicit Draws(uint64_t seed)
    {
        for (int j = 0; j < kLanes; ++j) {
            // splitmix64: distinct, non-zero starts from one seed.
            uint64_t z = seed + 0x9E3779B97F4A7C15ull * uint64_t(j + 1);
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
            lane[j] = (z ^ (z >> 31)) | 1;
        }
    }
    void step()
    {
        for (uint64_t &x : lane) {
            x ^= x << 13;
            x ^= x >> 7;
            x ^= x << 17;
        }
    }
    // The next kBlock draws (0 to 15), plainly.
    void next(uint8_t out[kBlock])
    {
        step();
        uint8_t bytes[kLanes * 8];
        std::memcpy(bytes, lane, sizeof bytes);
        for (int v = 0; v < 4; ++v)
            for (int k = 0; k < 32; ++k) {
                out[64 * v + k] = bytes[32 * v + k] & 15;
                out[64 * v + 32 + k] = bytes[32 * v + k] >> 4;
            }
    }
};

inline uint8_t sat8(int v)
{
    return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
}

inline uint16_t sat16(int v, int top)
{
    return uint16_t(v < 0 ? 0 : v > top ? top : v);
}

void add8Plain(const uint8_t *src, uint8_t *dst, size_t count, Draws &d, const Levels &lv)
{
    uint8_t idx[kBlock];
    for (size_t i = 0; i < count; i += kBlock) {
        d.next(idx);
        const size_t n = std::min<size_t>(kBlock, count - i);
        for (size_t k = 0; k < n; ++k)
            dst[i + k] = sat8(int(src[i + k]) + lv.eight[idx[k]]);
    }
}

void add16Plain(const uint16_t *src, uint16_t *dst, size_t count, Draws &d, const Levels &lv,
                int top)
{
    uint8_t idx[kBlock];
    for (size_t i = 0; i < count; i += kBlock) {
        d.next(idx);
        const size_t n = std::min<size_t>(kBlock, count - i);
        for (size_t k = 0; k < n; ++k)
            dst[i + k] = sat16(int(src[i + k]) + lv.deep[idx[k]], top);
    }
}

#if KELVO_X86
// Saturating signed arithmetic on samples moved by half their range: adding signed
// noise to (s - 128) with signed saturation and moving back is clamp(s + n, 0, 255).
// The same holds for 16-bit samples moved by 0x8000; the top of a narrower range is
// then a signed minimum in the moved domain.

__attribute__((target("avx2"))) inline __m256i stepAvx2(__m256i x)
{
    x = _mm256_xor_si256(x, _mm256_slli_epi64(x, 13));
    x = _mm256_xor_si256(x, _mm256_srli_epi64(x, 7));
    return _mm256_xor_si256(x, _mm256_slli_epi64(x, 17));
}

// The low or the high four bits of each byte of a step.
__attribute__((target("avx2"))) inline __m256i tailDraws(__m256i x, bool high, __m256i low4)
{
    return _mm256_and_si256(high ? _mm256_srli_epi16(x, 4) : x, low4);
}

// Thirty-two samples plus their noise.
__attribute__((target("avx2"))) inline void add8Block(const uint8_t *src, uint8_t *dst,
                                                      __m256i noise, bool stream)
{
    const __m256i bias = _mm256_set1_epi8(char(0x80));
    const __m256i s =
        _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(src)), bias);
    const __m256i r = _mm256_xor_si256(_mm256_adds_epi8(s, noise), bias);
    if (stream)
        _mm256_stream_si256(reinterpret_cast<__m256i *>(dst), r);
    else
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(dst), r);
}

__attribute__((target("avx2"))) void add8Avx2(const uint8_t *src, uint8_t *dst, size_t count,
                                              Draws &d, const Levels &lv, bool stream)
{
    __m128i table;
    std::memcpy(&table, lv.eight, 16);
    const __m256i levels = _mm256_broadcastsi128_si256(table);
    const __m256i low4 = _mm256_set1_epi8(15);
    __m256i x[4];
    for (int v = 0; v < 4; ++v)
        x[v] = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(d.lane + 4 * v));
    size_t i = 0;
    for (; i + kBlock <= count; i += kBlock) {
        for (int v = 0; v < 4; ++v)
            x[v] = stepAvx2(x[v]);
        for (int v = 0; v < 4; ++v) {
            const size_t at = i + 64 * size_t(v);
            const __m256i lowDraws = _mm256_and_si256(x[v], low4);
            const __m256i highDraws = _mm256_and_si256(_mm256_srli_epi16(x[v], 4), low4);
            add8Block(src + at, dst + at, _mm256_shuffle_epi8(levels, lowDraws), stream);
            add8Block(src + at + 32, dst + at + 32, _mm256_shuffle_epi8(levels, highDraws), stream);
        }
    }
    // The last, partial step: whole blocks as above, the rest sample by sample with
    // the same draws.
    if (i == count)
        return;
    for (int v = 0; v < 4; ++v)
        x[v] = stepAvx2(x[v]);
    for (int b = 0; b < 8 && i < count; ++b, i += 32) {
        const __m256i draws = tailDraws(x[b / 2], b & 1, low4);
        if (i + 32 <= count) {
            add8Block(src + i, dst + i, _mm256_shuffle_epi8(levels, draws), false);
            continue;
        }
        uint8_t idx[32];
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(idx), draws);
        for (size_t k = 0; i + k < count; ++k)
            dst[i + k] = sat8(int(src[i + k]) + lv.eight[idx[k]]);
    }
}

// Sixteen samples plus their noise, clamped to the top (given moved by 0x8000).
__attribute__((target("avx2"))) inline void put16Avx2(const uint16_t *src, uint16_t *dst,
                                                      __m256i noise, __m256i topMoved, bool stream)
{
    const __m256i bias = _mm256_set1_epi16(short(0x8000));
    const __m256i s =
        _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(src)), bias);
    const __m256i v =
        _mm256_xor_si256(_mm256_min_epi16(_mm256_adds_epi16(s, noise), topMoved), bias);
    if (stream)
        _mm256_stream_si256(reinterpret_cast<__m256i *>(dst), v);
    else
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(dst), v);
}

// Thirty-two samples plus the deep levels of their draws.
__attribute__((target("avx2"))) inline void add16Block(const uint16_t *src, uint16_t *dst,
                                                       __m256i draws, __m256i levelsLo,
                                                       __m256i levelsHi, __m256i topMoved,
                                                       bool stream)
{
    // Draws 0-7 and 16-23 in the first lane, 8-15 and 24-31 in the second, so that the
    // byte pairs below come out in the order of the samples.
    const __m256i l = _mm256_permute4x64_epi64(_mm256_shuffle_epi8(levelsLo, draws), 0xD8);
    const __m256i h = _mm256_permute4x64_epi64(_mm256_shuffle_epi8(levelsHi, draws), 0xD8);
    put16Avx2(src, dst, _mm256_unpacklo_epi8(l, h), topMoved, stream);
    put16Avx2(src + 16, dst + 16, _mm256_unpackhi_epi8(l, h), topMoved, stream);
}

__attribute__((target("avx2"))) void add16Avx2(const uint16_t *src, uint16_t *dst, size_t count,
                                               Draws &d, const Levels &lv, uint16_t top,
                                               bool stream)
{
    // The deep levels as two byte tables (low and high bytes).
    uint8_t lo[16], hi[16];
    for (int k = 0; k < 16; ++k) {
        lo[k] = uint8_t(uint16_t(lv.deep[k]) & 0xFF);
        hi[k] = uint8_t(uint16_t(lv.deep[k]) >> 8);
    }
    __m128i t;
    std::memcpy(&t, lo, 16);
    const __m256i levelsLo = _mm256_broadcastsi128_si256(t);
    std::memcpy(&t, hi, 16);
    const __m256i levelsHi = _mm256_broadcastsi128_si256(t);
    const __m256i low4 = _mm256_set1_epi8(15);
    const __m256i topMoved = _mm256_set1_epi16(short(top ^ 0x8000));
    __m256i x[4];
    for (int v = 0; v < 4; ++v)
        x[v] = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(d.lane + 4 * v));
    size_t i = 0;
    for (; i + kBlock <= count; i += kBlock) {
        for (int v = 0; v < 4; ++v)
            x[v] = stepAvx2(x[v]);
        for (int v = 0; v < 4; ++v) {
            const size_t at = i + 64 * size_t(v);
            const __m256i lowDraws = _mm256_and_si256(x[v], low4);
            const __m256i highDraws = _mm256_and_si256(_mm256_srli_epi16(x[v], 4), low4);
            add16Block(src + at, dst + at, lowDraws, levelsLo, levelsHi, topMoved, stream);
            add16Block(src + at + 32, dst + at + 32, highDraws, levelsLo, levelsHi, topMoved,
                       stream);
        }
    }
    if (i == count)
        return;
    for (int v = 0; v < 4; ++v)
        x[v] = stepAvx2(x[v]);
    for (int b = 0; b < 8 && i < count; ++b, i += 32) {
        const __m256i draws = tailDraws(x[b / 2], b & 1, low4);
        if (i + 32 <= count) {
            add16Block(src + i, dst + i, draws, levelsLo, levelsHi, topMoved, false);
            continue;
        }
        uint8_t idx[32];
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(idx), draws);
        for (size_t k = 0; i + k < count; ++k)
            dst[i + k] = sat16(int(src[i + k]) + lv.deep[idx[k]], top);
    }
}

std::atomic<bool> vectorCode{true};

bool hasAvx2()
{
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2 && vectorCode.load(std::memory_order_relaxed);
}
#endif

// The quantiles (k + 0.5) / 16 of the standard normal distribution.
const double normal16[16] = {-1.8627, -1.3180, -1.0100, -0.7764, -0.5791, -0.4013, -0.2372, -0.0784,
                             0.0784,  0.2372,  0.4013,  0.5791,  0.7764,  1.0100,  1.3180,  1.8627};

} // namespace

Levels normalLevels(double sigma, double scale)
{
    Levels lv{};
    for (int k = 0; k < 16; ++k) {
        const double n = normal16[k] * sigma;
        lv.eight[k] = int8_t(std::clamp(std::lround(n), -127L, 127L));
        lv.deep[k] = int16_t(std::clamp(std::lround(n * scale), -32767L, 32767L));
    }
    return lv;
}

void add8(const uint8_t *src, uint8_t *dst, size_t count, uint64_t seed, const Levels &levels,
          bool stream)
{
    Draws d(seed);
#if KELVO_X86
    if (hasAvx2()) {
        // A streamed row keeps its draws: the aligned start is only where stores go.
        add8Avx2(src, dst, count, d, levels,
                 stream && (reinterpret_cast<uintptr_t>(dst) & 31) == 0);
        return;
    }
#endif
    (void)stream;
    add8Plain(src, dst, count, d, levels);
}

void add16(const uint16_t *src, uint16_t *dst, size_t count, uint64_t seed, const Levels &levels,
           uint16_t top, bool stream)
{
    Draws d(seed);
#if KELVO_X86
    if (hasAvx2()) {
        add16Avx2(src, dst, count, d, levels, top,
                  stream && (reinterpret_cast<uintptr_t>(dst) & 31) == 0);
        return;
    }
#endif
    (void)stream;
    add16Plain(src, dst, count, d, levels, top);
}

void useVectorCode(bool on)
{
#if KELVO_X86
    vectorCode = on;
#else
    (void)on;
#endif
}

void fence()
{
#if KELVO_X86
    _mm_sfence();
#endif
}

} // namespace noisepass
