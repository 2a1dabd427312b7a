/*
 * Maps a run of consecutive values through four keyed mixing rounds, eight at a time with AVX2,
 * and tells at run time which wide instructions the processor has. A result above last is sent
 * through the rounds again until it falls in range. Permute makes one pass over the whole run,
 * then further passes over a shrinking list of the results still outside, while WalkOne handles
 * the ends shorter than a register. Available must have returned true before Permute is called,
 * since a processor without AVX2 cannot run it.
 */
#include "stegano/simd.h"

#ifdef VELBRANT_STEGANO_WIDE

#include <immintrin.h>

#include <vector>

namespace stegano_wide {

bool Available()
{
    // The processor is asked on the first call and the answer kept; a local static is initialised
    // once even when several threads arrive together.
    static const bool wide = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return wide;
}

namespace {

// For each 8-bit mask, the lanes whose bits are set, in order, then the others: the left-pack of a register.
struct LeftPacks
{
    // A row is 8 * 4 = 32 bytes, so aligning the table aligns every row, which the aligned loads
    // in Permute need.
    alignas(32) int32_t lanes[256][8];
    LeftPacks()
    {
        // Mask 5 (lanes 0 and 2) gives the row 0, 2, 1, 3, 4, 5, 6, 7.
        for (int mask = 0; mask < 256; ++mask) {
            int k = 0;
            for (int lane = 0; lane < 8; ++lane)
                if ((mask >> lane) & 1)
                    lanes[mask][k++] = lane;
            for (int lane = 0; lane < 8; ++lane)
                if (((mask >> lane) & 1) == 0)
                    lanes[mask][k++] = lane;
        }
    }
};

const LeftPacks& Packs()
{
    static const LeftPacks packs;
    return packs;
}

// The round constants spread over all lanes once per call, so the loops do not reload them for
// each register.
struct Lanes
{
    __m256i add[4];
    __m256i multiply[4];
    __m256i mask;
    __m256i last;
    __m128i shift;

    explicit Lanes(const PermutationRounds& rounds)
    {
        for (int r = 0; r < 4; ++r) {
            add[r] = _mm256_set1_epi32(static_cast<int>(rounds.add[r]));
            multiply[r] = _mm256_set1_epi32(static_cast<int>(rounds.multiply[r]));
        }
        mask = _mm256_set1_epi32(static_cast<int>(rounds.mask));
        last = _mm256_set1_epi32(static_cast<int>(rounds.last));
        // The shift instruction takes one count for all lanes, from the low end of a 128-bit
        // register.
        shift = _mm_cvtsi32_si128(rounds.shift);
    }
    __m256i Walk(__m256i x) const
    {
        for (int r = 0; r < 4; ++r) {
            // mullo keeps the low 32 bits of each product, the same wrap as the uint32_t product
            // in WalkOne. Both must stay in step, or values at the end of a run would follow
            // another order.
            x = _mm256_and_si256(_mm256_mullo_epi32(_mm256_xor_si256(x, add[r]), multiply[r]), mask);
            x = _mm256_xor_si256(x, _mm256_srl_epi32(x, shift));
        }
        return x;
    }
    // The lanes still at or above the size, one bit each.
    int Outside(__m256i x) const
    {
        // AVX2 has no unsigned 32-bit comparison, so a lane counts as inside when the smaller of x
        // and last is x itself. With last 9, 12 gives 9 and is outside, while 9 is inside.
        const __m256i inside = _mm256_cmpeq_epi32(_mm256_min_epu32(x, last), x);
        // The inversion also sets the bits above the eight lanes; they are masked off because the
        // result indexes the 256 rows of LeftPacks.
        return ~_mm256_movemask_ps(_mm256_castsi256_ps(inside)) & 0xFF;
    }
};

// A single walk, which may end above last; the callers repeat it.
uint32_t WalkOne(const PermutationRounds& rounds, uint32_t x)
{
    for (int r = 0; r < 4; ++r) {
        x = ((x ^ rounds.add[r]) * rounds.multiply[r]) & rounds.mask;
        x ^= x >> rounds.shift;
    }
    return x;
}

} // namespace

bool Available512()
{
    static const bool wide = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx512f") != 0;
    }();
    return wide;
}

void Permute(const PermutationRounds& rounds, uint32_t first, std::size_t count, uint32_t* out)
{
    // One walk for every value, without a branch; the few that land outside (under half) are packed into a list
    // of places and values and walked again, pass after pass, so that no register waits for its slowest lane.
    const Lanes lanes(rounds);
    const LeftPacks& packs = Packs();
    // Kept per thread, so calls in parallel do not share lists and later calls reuse the room.
    thread_local std::vector<uint32_t> places, values;
    places.resize(count + 8);
    values.resize(count + 8);
    std::size_t pending = 0;
    const __m256i steps = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    std::size_t t = 0;
    for (; t + 8 <= count; t += 8) {
        const __m256i place = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(t)), steps);
        const __m256i x = lanes.Walk(_mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(first)), place));
        // Results still outside are stored too. Their places are on the list, and a later pass
        // overwrites them.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + t), x);
        const int outside = lanes.Outside(x);
        const __m256i pack = _mm256_load_si256(reinterpret_cast<const __m256i*>(packs.lanes[outside]));
        // Eight lanes are written whatever the number outside, but pending moves on only by that
        // number, so the next store replaces the surplus. Since pending never exceeds t, the store
        // stays within the first t + 8 places.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(places.data() + pending),
                            _mm256_permutevar8x32_epi32(place, pack));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(values.data() + pending), _mm256_permutevar8x32_epi32(x, pack));
        pending += static_cast<std::size_t>(__builtin_popcount(static_cast<unsigned>(outside)));
    }
    // Up to seven values are left. They are walked to the end here and never enter the list.
    for (; t < count; ++t) {
        uint32_t x = first + static_cast<uint32_t>(t);
        do
            x = WalkOne(rounds, x);
        while (x > rounds.last);
        out[t] = x;
    }
    while (pending > 0) {
        std::size_t kept = 0;
        std::size_t k = 0;
        for (; k + 8 <= pending; k += 8) {
            const __m256i place = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(places.data() + k));
            const __m256i x = lanes.Walk(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(values.data() + k)));
            alignas(32) uint32_t p[8];
            alignas(32) uint32_t v[8];
            _mm256_store_si256(reinterpret_cast<__m256i*>(p), place);
            _mm256_store_si256(reinterpret_cast<__m256i*>(v), x);
            // AVX2 has no scatter store, so the lanes go to their places one by one.
            for (int lane = 0; lane < 8; ++lane)
                out[p[lane]] = v[lane];
            const int outside = lanes.Outside(x);
            const __m256i pack = _mm256_load_si256(reinterpret_cast<const __m256i*>(packs.lanes[outside]));
            // The list is rewritten in place: what is kept never runs ahead of what is read.
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(places.data() + kept),
                                _mm256_permutevar8x32_epi32(place, pack));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(values.data() + kept), _mm256_permutevar8x32_epi32(x, pack));
            kept += static_cast<std::size_t>(__builtin_popcount(static_cast<unsigned>(outside)));
        }
        // The rest of the list is finished on the spot and adds nothing to kept. A list shorter
        // than eight therefore leaves kept at 0 and ends the outer loop.
        for (; k < pending; ++k) {
            uint32_t x = values[k];
            do
                x = WalkOne(rounds, x);
            while (x > rounds.last);
            out[places[k]] = x;
        }
        pending = kept;
    }
}

} // namespace stegano_wide

#endif
