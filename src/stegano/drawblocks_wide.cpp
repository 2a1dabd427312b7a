#include "stegano/drawblocks.h"

#if defined(__x86_64__)
// GCC 12's AVX-512 headers read an undefined vector on purpose (_mm512_undefined_*), and warn of it where inlined.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop

namespace drawblocks_internal {

namespace {
struct Lanes
{
    __m512i s0, s1, s2, s3;
};

Lanes Load(const uint32_t (&w)[4][DrawBlocks::kLanes])
{
    return {_mm512_loadu_si512(w[0]), _mm512_loadu_si512(w[1]), _mm512_loadu_si512(w[2]), _mm512_loadu_si512(w[3])};
}

void Store(const Lanes& l, uint32_t (&w)[4][DrawBlocks::kLanes])
{
    _mm512_storeu_si512(w[0], l.s0);
    _mm512_storeu_si512(w[1], l.s1);
    _mm512_storeu_si512(w[2], l.s2);
    _mm512_storeu_si512(w[3], l.s3);
}

// Xorshift128::Next in every lane.
inline __m512i Step(Lanes& l)
{
    const __m512i t = _mm512_xor_si512(l.s3, _mm512_slli_epi32(l.s3, 11));
    l.s3 = l.s2;
    l.s2 = l.s1;
    l.s1 = l.s0;
    l.s0 = _mm512_ternarylogic_epi32(l.s0, _mm512_srli_epi32(l.s0, 19), _mm512_xor_si512(t, _mm512_srli_epi32(t, 8)),
                                     0x96);
    return l.s0;
}

// As Remainder32, with a 52-bit fraction: the low 52 bits of a * factor, then the top bits of that times d.
inline __m512i Remainder(__m512i a, __m512i factor, __m512i divisor)
{
    const __m512i zero = _mm512_setzero_si512();
    return _mm512_madd52hi_epu64(zero, _mm512_madd52lo_epu64(zero, a, factor), divisor);
}
} // namespace

bool HasWideBlock()
{
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512ifma");
    }();
    return has;
}

void WideBlock(uint32_t (&columns)[4][DrawBlocks::kLanes], uint32_t (&rows)[4][DrawBlocks::kLanes],
               const WideDivisors& divisors, uint64_t* block)
{
    Lanes c = Load(columns);
    Lanes r = Load(rows);
    const __m512i width = _mm512_set1_epi64(static_cast<long long>(divisors.width));
    const __m512i byWidth = _mm512_set1_epi64(static_cast<long long>(divisors.byWidth));
    const __m512i height = _mm512_set1_epi64(static_cast<long long>(divisors.height));
    const __m512i byHeight = _mm512_set1_epi64(static_cast<long long>(divisors.byHeight));
    for (unsigned s = 0; s < DrawBlocks::kSteps; ++s) {
        const __m512i cx = Step(c);
        const __m512i rx = Step(r);
        const __m256i halves[2][2] = {{_mm512_castsi512_si256(cx), _mm512_castsi512_si256(rx)},
                                      {_mm512_extracti64x4_epi64(cx, 1), _mm512_extracti64x4_epi64(rx, 1)}};
        for (int half = 0; half < 2; ++half) {
            const __m512i column = Remainder(_mm512_cvtepu32_epi64(halves[half][0]), byWidth, width);
            const __m512i row = Remainder(_mm512_cvtepu32_epi64(halves[half][1]), byHeight, height);
            // row * width + column, below 2^40.
            _mm512_storeu_si512(block + s * DrawBlocks::kLanes + 8 * half, _mm512_madd52lo_epu64(column, row, width));
        }
    }
    Store(c, columns);
    Store(r, rows);
}

} // namespace drawblocks_internal
#endif
