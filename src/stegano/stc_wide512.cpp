// The forward pass of the code with AVX-512: sixteen states a register, so that all 128 stay in registers. The
// partner of a state (its index XOR the column) is a register away for the column's top three bits, which take
// only four values, and a lane permutation for its low four.
#include "stegano/stc.h"

#ifdef VELBRANT_STC_WIDE

// GCC 12 takes the undefined pass-through register inside its AVX-512 intrinsics for an uninitialised value.
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>

#include <limits>

namespace stc_internal {

namespace {

constexpr int kRegisters = kStcStates / 16;
static_assert(kRegisters == 8 && (StcColumn(0) >> 4) >= 4, "the steps below know the column's top bits");

struct States
{
    __m512 r[kRegisters];
};

template <int High> inline void Step(States& now, __m512i low, __m512 keep, __m512 flip, uint8_t* bits)
{
    States next;
#pragma GCC unroll 8
    for (int r = 0; r < kRegisters; ++r) {
        const __m512 a = _mm512_add_ps(now.r[r], keep);
        const __m512 b = _mm512_add_ps(_mm512_permutexvar_ps(low, now.r[r ^ High]), flip);
        const __mmask16 one = _mm512_cmp_ps_mask(b, a, _CMP_LT_OQ);
        // b where b < a, else a: the portable pass's choice, ties included.
        next.r[r] = _mm512_min_ps(b, a);
        // Straight from the mask register: gathered into a vector first, the masks would take the shuffles'
        // port from the permutations.
        _store_mask16(reinterpret_cast<__mmask16*>(bits + 2 * r), one);
    }
    now = next;
}

} // namespace

double ForwardWide512(const uint8_t* cover, const float* cost, std::size_t n, const uint8_t* message, std::size_t m,
                      uint8_t* path, float* states)
{
    const __m512 inf = _mm512_set1_ps(std::numeric_limits<float>::infinity());
    __m512i lanes[16];
    for (int x = 0; x < 16; ++x)
        lanes[x] = _mm512_xor_si512(_mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15),
                                    _mm512_set1_epi32(x));
    const __m512i even = _mm512_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
    const __m512i odd = _mm512_add_epi32(even, _mm512_set1_epi32(1));
    States now;
    for (__m512& v : now.r)
        v = inf;
    now.r[0] = _mm512_mask_mov_ps(inf, 1, _mm512_setzero_ps());
    double total = 0.0;
    std::size_t i = 0;
    for (std::size_t j = 0; j < m; ++j) {
        const std::size_t end = StcBlockStart(j + 1, n, m);
        for (std::size_t k = 0; i < end; ++i, ++k) {
            const uint32_t column = StcColumn(k);
            const __m512i low = lanes[column & 15u];
            const float c = cost[i];
            const __m512 keep = _mm512_set1_ps(cover[i] != 0 ? c : 0.0f);
            const __m512 flip = _mm512_set1_ps(cover[i] != 0 ? 0.0f : c);
            uint8_t* bits = path + i * (kStcStates / 8);
            switch (column >> 4) {
            case 4:
                Step<4>(now, low, keep, flip, bits);
                break;
            case 5:
                Step<5>(now, low, keep, flip, bits);
                break;
            case 6:
                Step<6>(now, low, keep, flip, bits);
                break;
            default:
                Step<7>(now, low, keep, flip, bits);
                break;
            }
        }
        // The states 2s + bit of two registers side by side make one register of states s.
        const __m512i pick = message[j] != 0 ? odd : even;
        States next;
        __m512 least = inf;
        for (int r = 0; r < kRegisters / 2; ++r) {
            next.r[r] = _mm512_permutex2var_ps(now.r[2 * r], pick, now.r[2 * r + 1]);
            least = _mm512_min_ps(least, next.r[r]);
        }
        const float lowest = _mm512_reduce_min_ps(least);
        const __m512 shift = _mm512_set1_ps(lowest);
        for (int r = 0; r < kRegisters / 2; ++r)
            now.r[r] = _mm512_sub_ps(next.r[r], shift);
        for (int r = kRegisters / 2; r < kRegisters; ++r)
            now.r[r] = inf;
        total += lowest;
    }
    for (int r = 0; r < kRegisters; ++r)
        _mm512_storeu_ps(states + 16 * r, now.r[r]);
    return total;
}

} // namespace stc_internal

#endif
