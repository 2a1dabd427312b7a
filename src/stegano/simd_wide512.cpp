// The keyed orders' walks sixteen values at a time with AVX-512.
#include "stegano/simd.h"

#ifdef VELBRANT_STEGANO_WIDE

// GCC 12 takes the undefined pass-through register inside its AVX-512 intrinsics for an uninitialised value.
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>

#include <vector>

namespace stegano_wide {

namespace {

// Broadcast round constants for sixteen lanes. The unnamed namespace keeps this type apart from
// the eight-lane one of the same name, which the linker would otherwise see as two definitions of
// one class.
struct Lanes
{
    __m512i add[4];
    __m512i multiply[4];
    __m512i mask;
    __m512i last;
    __m128i shift;

    explicit Lanes(const PermutationRounds& rounds)
    {
        for (int r = 0; r < 4; ++r) {
            add[r] = _mm512_set1_epi32(static_cast<int>(rounds.add[r]));
            multiply[r] = _mm512_set1_epi32(static_cast<int>(rounds.multiply[r]));
        }
        mask = _mm512_set1_epi32(static_cast<int>(rounds.mask));
        last = _mm512_set1_epi32(static_cast<int>(rounds.last));
        shift = _mm_cvtsi32_si128(rounds.shift);
    }
    __m512i Walk(__m512i x) const
    {
        for (int r = 0; r < 4; ++r) {
            x = _mm512_and_si512(_mm512_mullo_epi32(_mm512_xor_si512(x, add[r]), multiply[r]), mask);
            x = _mm512_xor_si512(x, _mm512_srl_epi32(x, shift));
        }
        return x;
    }
    // AVX-512 compares unsigned values directly and gives one bit per lane; a lane equal to last
    // is inside.
    __mmask16 Outside(__m512i x) const { return _mm512_cmpgt_epu32_mask(x, last); }
};

// Walks at least once and goes on until the value is in range, so it suits both fresh values and
// listed ones already known to be outside. It ends because the rounds permute their range: from a
// start of at most last, the cycle must come back to such a value.
uint32_t WalkOne(const PermutationRounds& rounds, uint32_t x)
{
    do {
        for (int r = 0; r < 4; ++r) {
            x = ((x ^ rounds.add[r]) * rounds.multiply[r]) & rounds.mask;
            x ^= x >> rounds.shift;
        }
    } while (x > rounds.last);
    return x;
}

} // namespace

void Permute512(const PermutationRounds& rounds, uint32_t first, std::size_t count, uint32_t* out)
{
    // As Permute: one walk for every value, then the ones outside packed into a list and walked again.
    const Lanes lanes(rounds);
    // Each thread has its own lists, and their room is reused by later calls.
    thread_local std::vector<uint32_t> places, values;
    // A store writes a full register even when few lanes are kept, hence the sixteen extra places.
    places.resize(count + 16);
    values.resize(count + 16);
    std::size_t pending = 0;
    const __m512i steps = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    std::size_t t = 0;
    for (; t + 16 <= count; t += 16) {
        const __m512i place = _mm512_add_epi32(_mm512_set1_epi32(static_cast<int>(t)), steps);
        const __m512i x = lanes.Walk(_mm512_add_epi32(_mm512_set1_epi32(static_cast<int>(first)), place));
        // Values still outside are written as well and replaced once a later pass brings them in
        // range.
        _mm512_storeu_si512(out + t, x);
        const __mmask16 outside = lanes.Outside(x);
        // Compress moves the chosen lanes to the low end in order and zeroes the others, so no
        // shuffle table is needed. With lanes 1 and 3 outside, their places land at pending and
        // pending + 1, and pending grows by 2.
        _mm512_storeu_si512(places.data() + pending, _mm512_maskz_compress_epi32(outside, place));
        _mm512_storeu_si512(values.data() + pending, _mm512_maskz_compress_epi32(outside, x));
        pending += static_cast<std::size_t>(__builtin_popcount(outside));
    }
    // With a count of 40, two registers cover 0 to 31 and the last eight values are finished here,
    // without entering the list.
    for (; t < count; ++t)
        out[t] = WalkOne(rounds, first + static_cast<uint32_t>(t));
    while (pending > 0) {
        std::size_t kept = 0;
        std::size_t k = 0;
        for (; k + 16 <= pending; k += 16) {
            const __m512i place = _mm512_loadu_si512(places.data() + k);
            const __m512i x = lanes.Walk(_mm512_loadu_si512(values.data() + k));
            // The scale of 4 turns a place into the byte offset of a uint32_t. The places on the
            // list are distinct, so no two lanes write to the same element.
            _mm512_i32scatter_epi32(out, place, x, 4);
            const __mmask16 outside = lanes.Outside(x);
            // The list is rewritten in place: what is kept never runs ahead of what is read.
            _mm512_storeu_si512(places.data() + kept, _mm512_maskz_compress_epi32(outside, place));
            _mm512_storeu_si512(values.data() + kept, _mm512_maskz_compress_epi32(outside, x));
            kept += static_cast<std::size_t>(__builtin_popcount(outside));
        }
        // A list of 20 takes one register and then these four single walks, which run to the end.
        // Only lanes from full registers can be kept, so the list shrinks by at least this
        // remainder.
        for (; k < pending; ++k)
            out[places[k]] = WalkOne(rounds, values[k]);
        pending = kept;
    }
}

} // namespace stegano_wide

#endif
