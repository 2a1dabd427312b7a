// The forward pass of the code with AVX2: eight states a register, the partner of a state (its index XOR the
// column) a whole register away for the column's high bits and a lane permutation for its low three.
#include "stegano/stc.h"

#ifdef VELBRANT_STC_WIDE

#include <immintrin.h>

#include <limits>

namespace stc_internal {

double ForwardWide(const uint8_t* cover, const float* cost, std::size_t n, const uint8_t* message, std::size_t m,
                   uint8_t* path, float* states)
{
    constexpr int kVectors = kStcStates / 8;
    static_assert(kVectors >= 2 && kVectors % 2 == 0);
    const __m256 inf = _mm256_set1_ps(std::numeric_limits<float>::infinity());
    __m256i lanes[8];
    for (int x = 0; x < 8; ++x)
        lanes[x] = _mm256_setr_epi32(0 ^ x, 1 ^ x, 2 ^ x, 3 ^ x, 4 ^ x, 5 ^ x, 6 ^ x, 7 ^ x);
    __m256 now[kVectors];
    __m256 next[kVectors];
    for (__m256& v : now)
        v = inf;
    now[0] = _mm256_setr_ps(0.0f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::infinity());
    double total = 0.0;
    std::size_t i = 0;
    for (std::size_t j = 0; j < m; ++j) {
        const std::size_t end = StcBlockStart(j + 1, n, m);
        for (std::size_t k = 0; i < end; ++i, ++k) {
            const uint32_t column = StcColumn(k);
            const int high = static_cast<int>(column >> 3);
            const __m256i low = lanes[column & 7u];
            const float c = cost[i];
            const __m256 keep = _mm256_set1_ps(cover[i] != 0 ? c : 0.0f);
            const __m256 flip = _mm256_set1_ps(cover[i] != 0 ? 0.0f : c);
            uint8_t* bits = path + i * kVectors;
            for (int r = 0; r < kVectors; ++r) {
                const __m256 a = _mm256_add_ps(now[r], keep);
                const __m256 b = _mm256_add_ps(_mm256_permutevar8x32_ps(now[r ^ high], low), flip);
                const __m256 one = _mm256_cmp_ps(b, a, _CMP_LT_OQ);
                next[r] = _mm256_blendv_ps(a, b, one);
                bits[r] = static_cast<uint8_t>(_mm256_movemask_ps(one));
            }
            for (int r = 0; r < kVectors; ++r)
                now[r] = next[r];
        }
        // The states 2s + bit of two registers side by side make one register of states s.
        const bool odd = message[j] != 0;
        __m256 least = inf;
        for (int r = 0; r < kVectors / 2; ++r) {
            const __m256 pairs = odd ? _mm256_shuffle_ps(now[2 * r], now[2 * r + 1], 0xDD)
                                     : _mm256_shuffle_ps(now[2 * r], now[2 * r + 1], 0x88);
            next[r] = _mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(pairs), 0xD8));
            least = _mm256_min_ps(least, next[r]);
        }
        least = _mm256_min_ps(least, _mm256_permute2f128_ps(least, least, 1));
        least = _mm256_min_ps(least, _mm256_shuffle_ps(least, least, 0x4E));
        least = _mm256_min_ps(least, _mm256_shuffle_ps(least, least, 0xB1));
        for (int r = 0; r < kVectors / 2; ++r)
            now[r] = _mm256_sub_ps(next[r], least);
        for (int r = kVectors / 2; r < kVectors; ++r)
            now[r] = inf;
        total += _mm256_cvtss_f32(least);
    }
    for (int r = 0; r < kVectors; ++r)
        _mm256_storeu_ps(states + 8 * r, now[r]);
    return total;
}

} // namespace stc_internal

#endif
