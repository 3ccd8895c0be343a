#include "noisepass.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define KELVO_X86 1
#endif

namespace noisepass {
namespace {

inline uint8_t sat8(int v)
{
    return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
}

inline uint16_t sat16(int v, int top)
{
    return uint16_t(v < 0 ? 0 : v > top ? top : v);
}

#if KELVO_X86
// Saturating signed arithmetic on samples moved by half their range: adding signed
// noise to (s - 128) with signed saturation and moving back is clamp(s + n, 0, 255).
// The same holds for 16-bit samples with 0x8000; the top of a narrower range is then
// a signed minimum in the moved domain.

__attribute__((target("avx2"))) void add8Avx2(const uint8_t *src, const int8_t *noise, uint8_t *dst,
                                              size_t count, bool stream)
{
    size_t i = 0;
    if (stream)
        for (; i < count && (reinterpret_cast<uintptr_t>(dst + i) & 31); ++i)
            dst[i] = sat8(int(src[i]) + noise[i]);
    const __m256i bias = _mm256_set1_epi8(char(0x80));
    for (; i + 32 <= count; i += 32) {
        const __m256i s =
            _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(src + i)), bias);
        const __m256i n = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(noise + i));
        const __m256i v = _mm256_xor_si256(_mm256_adds_epi8(s, n), bias);
        if (stream)
            _mm256_stream_si256(reinterpret_cast<__m256i *>(dst + i), v);
        else
            _mm256_storeu_si256(reinterpret_cast<__m256i *>(dst + i), v);
    }
    for (; i < count; ++i)
        dst[i] = sat8(int(src[i]) + noise[i]);
}

__attribute__((target("avx2"))) void add16Avx2(const uint16_t *src, const int16_t *noise,
                                               uint16_t *dst, size_t count, uint16_t top,
                                               bool stream)
{
    size_t i = 0;
    if (stream)
        for (; i < count && (reinterpret_cast<uintptr_t>(dst + i) & 31); ++i)
            dst[i] = sat16(int(src[i]) + noise[i], top);
    const __m256i bias = _mm256_set1_epi16(short(0x8000));
    const __m256i topMoved = _mm256_set1_epi16(short(top ^ 0x8000));
    for (; i + 16 <= count; i += 16) {
        const __m256i s =
            _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(src + i)), bias);
        const __m256i n = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(noise + i));
        const __m256i v =
            _mm256_xor_si256(_mm256_min_epi16(_mm256_adds_epi16(s, n), topMoved), bias);
        if (stream)
            _mm256_stream_si256(reinterpret_cast<__m256i *>(dst + i), v);
        else
            _mm256_storeu_si256(reinterpret_cast<__m256i *>(dst + i), v);
    }
    for (; i < count; ++i)
        dst[i] = sat16(int(src[i]) + noise[i], top);
}

// The baseline of every x86-64 processor.
void add8Sse2(const uint8_t *src, const int8_t *noise, uint8_t *dst, size_t count, bool stream)
{
    size_t i = 0;
    if (stream)
        for (; i < count && (reinterpret_cast<uintptr_t>(dst + i) & 15); ++i)
            dst[i] = sat8(int(src[i]) + noise[i]);
    const __m128i bias = _mm_set1_epi8(char(0x80));
    for (; i + 16 <= count; i += 16) {
        const __m128i s =
            _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(src + i)), bias);
        const __m128i n = _mm_loadu_si128(reinterpret_cast<const __m128i *>(noise + i));
        const __m128i v = _mm_xor_si128(_mm_adds_epi8(s, n), bias);
        if (stream)
            _mm_stream_si128(reinterpret_cast<__m128i *>(dst + i), v);
        else
            _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + i), v);
    }
    for (; i < count; ++i)
        dst[i] = sat8(int(src[i]) + noise[i]);
}

void add16Sse2(const uint16_t *src, const int16_t *noise, uint16_t *dst, size_t count, uint16_t top,
               bool stream)
{
    size_t i = 0;
    if (stream)
        for (; i < count && (reinterpret_cast<uintptr_t>(dst + i) & 15); ++i)
            dst[i] = sat16(int(src[i]) + noise[i], top);
    const __m128i bias = _mm_set1_epi16(short(0x8000));
    const __m128i topMoved = _mm_set1_epi16(short(top ^ 0x8000));
    for (; i + 8 <= count; i += 8) {
        const __m128i s =
            _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(src + i)), bias);
        const __m128i n = _mm_loadu_si128(reinterpret_cast<const __m128i *>(noise + i));
        const __m128i v = _mm_xor_si128(_mm_min_epi16(_mm_adds_epi16(s, n), topMoved), bias);
        if (stream)
            _mm_stream_si128(reinterpret_cast<__m128i *>(dst + i), v);
        else
            _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + i), v);
    }
    for (; i < count; ++i)
        dst[i] = sat16(int(src[i]) + noise[i], top);
}

bool hasAvx2()
{
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
}
#endif

} // namespace

void add8(const uint8_t *src, const int8_t *noise, uint8_t *dst, size_t count, bool stream)
{
#if KELVO_X86
    if (hasAvx2())
        add8Avx2(src, noise, dst, count, stream);
    else
        add8Sse2(src, noise, dst, count, stream);
#else
    (void)stream;
    for (size_t i = 0; i < count; ++i)
        dst[i] = sat8(int(src[i]) + noise[i]);
#endif
}

void add16(const uint16_t *src, const int16_t *noise, uint16_t *dst, size_t count, uint16_t top,
           bool stream)
{
#if KELVO_X86
    if (hasAvx2())
        add16Avx2(src, noise, dst, count, top, stream);
    else
        add16Sse2(src, noise, dst, count, top, stream);
#else
    (void)stream;
    for (size_t i = 0; i < count; ++i)
        dst[i] = sat16(int(src[i]) + noise[i], top);
#endif
}

void fence()
{
#if KELVO_X86
    _mm_sfence();
#endif
}

} // namespace noisepass
