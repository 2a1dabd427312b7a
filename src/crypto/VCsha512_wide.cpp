// Built with -mavx2 -mbmi2; called only where the processor has both.
#include "crypto/VCsha512_rounds.h"

#ifdef VELBRANT_SHA512_WIDE
namespace sha512_internal {
namespace {

// Two blocks' schedules side by side: lanes W_A[t], W_A[t+1], W_B[t], W_B[t+1]. Schedules of
// different blocks are independent, so one 256-bit pass serves both.
using Quad = uint64_t __attribute__((vector_size(32)));

// Within each 128-bit half, the upper word of a and the lower word of b (one vpalignr).
[[gnu::always_inline]] inline Quad Straddle(Quad a, Quad b)
{
    return __builtin_shufflevector(a, b, 1, 4, 3, 6);
}

template <int J> [[gnu::always_inline]] inline void NextQuad(Quad* x)
{
    x[J] += SmallSigma1(x[(J + 7) & 7]) + Straddle(x[(J + 4) & 7], x[(J + 5) & 7]) +
            SmallSigma0(Straddle(x[J], x[(J + 1) & 7]));
}

// Words 2j and 2j+1 of two blocks, big-endian, in one byte shuffle: loaded word by word they went
// through the stack and stalled the wide reload.
[[gnu::always_inline]] inline Quad LoadQuad(const uint8_t* a, const uint8_t* b)
{
    using Bytes16 = uint8_t __attribute__((vector_size(16)));
    Bytes16 lo, hi;
    std::memcpy(&lo, a, sizeof lo);
    std::memcpy(&hi, b, sizeof hi);
    auto both = __builtin_shufflevector(lo, hi, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
                                        20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31);
    if constexpr (std::endian::native == std::endian::little)
        both = __builtin_shufflevector(both, both, 7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8, 23, 22, 21, 20,
                                       19, 18, 17, 16, 31, 30, 29, 28, 27, 26, 25, 24);
    Quad q;
    std::memcpy(&q, &both, sizeof q);
    return q;
}

// W+K of a pair of blocks, quad q holding words 2q and 2q+1 of both; quads 0 to 7 come from the
// bytes, the rest from the ring. Out, k and data point at the start of the quad's group of eight.
template <int Q, bool Load>
[[gnu::always_inline]] inline void ScheduleStep(Quad* x, Quad* out, const uint64_t* k, const uint8_t* data)
{
    if constexpr (Load)
        x[Q] = LoadQuad(data + 16 * Q, data + 128 + 16 * Q);
    else
        NextQuad<Q>(x);
    Pair kp;
    std::memcpy(&kp, k + 2 * Q, sizeof kp);
    out[Q] = x[Q] + __builtin_shufflevector(kp, kp, 0, 1, 0, 1);
}

// Schedule word i of the stored W+K at w, read straight into the round's add.
[[gnu::always_inline]] inline uint64_t Word(const unsigned char* w, int i)
{
    uint64_t v;
    std::memcpy(&v, w + 8 * i, sizeof v);
    return v;
}

// Eight rounds from four quads of stored W+K; w points at the first word of one block's lanes.
[[gnu::always_inline]] inline void EightRounds(const unsigned char* w, Working& v)
{
    auto& [a, b, c, d, e, f, g, h, bc] = v;
    Round(a, b, c, d, e, f, g, h, bc, Word(w, 0));
    Round(h, a, b, c, d, e, f, g, bc, Word(w, 1));
    Round(g, h, a, b, c, d, e, f, bc, Word(w, 4));
    Round(f, g, h, a, b, c, d, e, bc, Word(w, 5));
    Round(e, f, g, h, a, b, c, d, bc, Word(w, 8));
    Round(d, e, f, g, h, a, b, c, bc, Word(w, 9));
    Round(c, d, e, f, g, h, a, b, bc, Word(w, 12));
    Round(b, c, d, e, f, g, h, a, bc, Word(w, 13));
}

// Sixteen rounds from the stored W+K while four steps of the next pair's schedule run beside
// them: the vector unit then has work through both blocks instead of only through the first.
template <int H, bool Load>
[[gnu::always_inline]] inline void SixteenRoundsAndSchedule(const unsigned char* w, Working& v, Quad* x, Quad* out,
                                                            const uint64_t* k, const uint8_t* data)
{
    ScheduleStep<4 * H, Load>(x, out, k, data);
    EightRounds(w, v);
    ScheduleStep<4 * H + 1, Load>(x, out, k, data);
    ScheduleStep<4 * H + 2, Load>(x, out, k, data);
    EightRounds(w + 4 * sizeof(Quad), v);
    ScheduleStep<4 * H + 3, Load>(x, out, k, data);
}

// Sixteen rounds beside a whole group of eight schedule steps. For the first pair's block A the
// rounds read the words the steps have just stored; this spares a schedule pass before any round.
template <bool Load>
[[gnu::always_inline]] inline void SixteenRoundsAndGroup(const unsigned char* w, Working& v, Quad* x, Quad* out,
                                                         const uint64_t* k, const uint8_t* data)
{
    ScheduleStep<0, Load>(x, out, k, data);
    ScheduleStep<1, Load>(x, out, k, data);
    ScheduleStep<2, Load>(x, out, k, data);
    ScheduleStep<3, Load>(x, out, k, data);
    EightRounds(w, v);
    ScheduleStep<4, Load>(x, out, k, data);
    ScheduleStep<5, Load>(x, out, k, data);
    ScheduleStep<6, Load>(x, out, k, data);
    ScheduleStep<7, Load>(x, out, k, data);
    EightRounds(w + 4 * sizeof(Quad), v);
}

} // namespace

// FIPS 180-4 §6.4.2 for count blocks, two at a time; an odd last block goes alone. Pair n's rounds
// run from one buffer while pair n+1's schedule fills the other.
void CompressBlocksWide(uint64_t* hash, const uint8_t* p, std::size_t count)
{
    constexpr std::size_t kPiece = 8 * sizeof(Quad); // the W+K of sixteen rounds
    constexpr std::size_t kLaneB = 2 * sizeof(uint64_t);
    Quad x[8];
    Quad wk[2][40];
    if (count >= 2) {
        // The first pair: block A's rounds make this pair's schedule, block B's the next pair's.
        const int halves = count >= 4 ? 2 : 1;
        const auto* base = reinterpret_cast<const unsigned char*>(wk[0]);
        Working v = StartWorking(hash);
        for (int half = 0; half < halves; ++half) {
            const unsigned char* w = base + half * kLaneB;
            const uint8_t* data = p + half * 256;
            SixteenRoundsAndGroup<true>(w, v, x, wk[half], K, data);
            for (int g = 1; g < 5; ++g)
                SixteenRoundsAndGroup<false>(w + g * kPiece, v, x, wk[half] + 8 * g, K + 16 * g, data);
            AddWorking(hash, v);
            v = StartWorking(hash);
        }
        if (halves == 1) {
            for (std::size_t r = 0; r < 10; ++r)
                EightRounds(base + kLaneB + r * 4 * sizeof(Quad), v);
            AddWorking(hash, v);
        }
        count -= 2;
        p += 256;
    }
    for (int cur = 1; count >= 2; count -= 2, p += 256, cur ^= 1) {
        const auto* base = reinterpret_cast<const unsigned char*>(wk[cur]);
        Working v = StartWorking(hash);
        if (count >= 4) {
            // Ten pieces of sixteen rounds, five of block A then five of block B; piece i also
            // makes quads 4i to 4i+3 of the next pair, so the ring's half alternates with i.
            Quad* out = wk[cur ^ 1];
            const uint8_t* next = p + 256;
            const unsigned char* w = base;
            SixteenRoundsAndSchedule<0, true>(w, v, x, out, K, next);
            SixteenRoundsAndSchedule<1, true>(w + kPiece, v, x, out, K, next);
            w += 2 * kPiece;
            for (int j = 1; j < 5; ++j) {
                SixteenRoundsAndSchedule<0, false>(w, v, x, out + 8 * j, K + 16 * j, next);
                w += kPiece;
                if (j == 2) {
                    AddWorking(hash, v);
                    v = StartWorking(hash);
                    w = base + kLaneB;
                }
                SixteenRoundsAndSchedule<1, false>(w, v, x, out + 8 * j, K + 16 * j, next);
                w += kPiece;
            }
            AddWorking(hash, v);
        } else {
            for (std::size_t lane = 0; lane <= kLaneB; lane += kLaneB) {
                for (std::size_t r = 0; r < 10; ++r)
                    EightRounds(base + lane + r * 4 * sizeof(Quad), v);
                AddWorking(hash, v);
                v = StartWorking(hash);
            }
        }
    }
    // The words of every pair pass through the same buffers: one wipe at the end covers them all.
    Wipe(x, 8);
    Wipe(&wk[0][0], 80);
    if (count > 0)
        CompressBlockBmi2(hash, p);
}

} // namespace sha512_internal
#endif
