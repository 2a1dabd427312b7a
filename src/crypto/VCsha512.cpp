#include "crypto/VCsha512.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

// FIPS 180-4 §4.2.3
constexpr uint64_t K[80] = {
    0x428a2f98d728ae22, 0x7137449123ef65cd, 0xb5c0fbcfec4d3b2f, 0xe9b5dba58189dbbc, 0x3956c25bf348b538,
    0x59f111f1b605d019, 0x923f82a4af194f9b, 0xab1c5ed5da6d8118, 0xd807aa98a3030242, 0x12835b0145706fbe,
    0x243185be4ee4b28c, 0x550c7dc3d5ffb4e2, 0x72be5d74f27b896f, 0x80deb1fe3b1696b1, 0x9bdc06a725c71235,
    0xc19bf174cf692694, 0xe49b69c19ef14ad2, 0xefbe4786384f25e3, 0x0fc19dc68b8cd5b5, 0x240ca1cc77ac9c65,
    0x2de92c6f592b0275, 0x4a7484aa6ea6e483, 0x5cb0a9dcbd41fbd4, 0x76f988da831153b5, 0x983e5152ee66dfab,
    0xa831c66d2db43210, 0xb00327c898fb213f, 0xbf597fc7beef0ee4, 0xc6e00bf33da88fc2, 0xd5a79147930aa725,
    0x06ca6351e003826f, 0x142929670a0e6e70, 0x27b70a8546d22ffc, 0x2e1b21385c26c926, 0x4d2c6dfc5ac42aed,
    0x53380d139d95b3df, 0x650a73548baf63de, 0x766a0abb3c77b2a8, 0x81c2c92e47edaee6, 0x92722c851482353b,
    0xa2bfe8a14cf10364, 0xa81a664bbc423001, 0xc24b8b70d0f89791, 0xc76c51a30654be30, 0xd192e819d6ef5218,
    0xd69906245565a910, 0xf40e35855771202a, 0x106aa07032bbd1b8, 0x19a4c116b8d2d0c8, 0x1e376c085141ab53,
    0x2748774cdf8eeb99, 0x34b0bcb5e19b48a8, 0x391c0cb3c5c95a63, 0x4ed8aa4ae3418acb, 0x5b9cca4f7763e373,
    0x682e6ff3d6b2b8a3, 0x748f82ee5defb2fc, 0x78a5636f43172f60, 0x84c87814a1f0ab72, 0x8cc702081a6439ec,
    0x90befffa23631e28, 0xa4506cebde82bde9, 0xbef9a3f7b2c67915, 0xc67178f2e372532b, 0xca273eceea26619c,
    0xd186b8c721c0c207, 0xeada7dd6cde0eb1e, 0xf57d4f7fee6ed178, 0x06f067aa72176fba, 0x0a637dc5a2c898a6,
    0x113f9804bef90dae, 0x1b710b35131c471b, 0x28db77f523047d84, 0x32caab7b40c72493, 0x3c9ebe0a15c9bebc,
    0x431d67c49c100d4c, 0x4cc5d4becb3e42b6, 0x597f299cfc657e2a, 0x5fcb6fab3ad6faec, 0x6c44198c4a475817,
};

// FIPS 180-4 §5.3.5
constexpr uint64_t kInitialHash[8] = {
    0x6a09e667f3bcc908, 0xbb67ae8584caa73b, 0x3c6ef372fe94f82b, 0xa54ff53a5f1d36f1,
    0x510e527fade682d1, 0x9b05688c2b3e6c1f, 0x1f83d9abfb41bd6b, 0x5be0cd19137e2179,
};

// The stored self-test messages and their digests (FIPS 180-4 examples, SHA-512).
constexpr const char* kSelfTestText[2] = {
    "abc",
    "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
};
constexpr uint8_t kSelfTestDigest[2][64] = {
    {0xdd, 0xaf, 0x35, 0xa1, 0x93, 0x61, 0x7a, 0xba, 0xcc, 0x41, 0x73, 0x49, 0xae, 0x20, 0x41, 0x31,
     0x12, 0xe6, 0xfa, 0x4e, 0x89, 0xa9, 0x7e, 0xa2, 0x0a, 0x9e, 0xee, 0xe6, 0x4b, 0x55, 0xd3, 0x9a,
     0x21, 0x92, 0x99, 0x2a, 0x27, 0x4f, 0xc1, 0xa8, 0x36, 0xba, 0x3c, 0x23, 0xa3, 0xfe, 0xeb, 0xbd,
     0x45, 0x4d, 0x44, 0x23, 0x64, 0x3c, 0xe8, 0x0e, 0x2a, 0x9a, 0xc9, 0x4f, 0xa5, 0x4c, 0xa4, 0x9f},
    {0x8e, 0x95, 0x9b, 0x75, 0xda, 0xe3, 0x13, 0xda, 0x8c, 0xf4, 0xf7, 0x28, 0x14, 0xfc, 0x14, 0x3f,
     0x8f, 0x77, 0x79, 0xc6, 0xeb, 0x9f, 0x7f, 0xa1, 0x72, 0x99, 0xae, 0xad, 0xb6, 0x88, 0x90, 0x18,
     0x50, 0x1d, 0x28, 0x9e, 0x49, 0x00, 0xf7, 0xe4, 0x33, 0x1b, 0x99, 0xde, 0xc4, 0xb5, 0x43, 0x3a,
     0xc7, 0xd3, 0x29, 0xee, 0xb6, 0xdd, 0x26, 0x54, 0x5e, 0x96, 0xe5, 0x5b, 0x87, 0x4b, 0xe9, 0x09},
};

inline uint64_t LoadBigEndian(const uint8_t* p)
{
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    if constexpr (std::endian::native == std::endian::little)
        v = __builtin_bswap64(v);
    return v;
}

inline void StoreBigEndian(uint8_t* p, uint64_t v)
{
    if constexpr (std::endian::native == std::endian::little)
        v = __builtin_bswap64(v);
    std::memcpy(p, &v, sizeof v);
}

// Volatile stores, so that a wipe of memory about to die is not optimised away.
template <class T> inline void Wipe(T* p, std::size_t n)
{
    volatile T* v = p;
    for (std::size_t i = 0; i < n; ++i)
        v[i] = T{};
}

inline uint64_t BigSigma0(uint64_t x)
{
    return std::rotr(x, 28) ^ std::rotr(x, 34) ^ std::rotr(x, 39);
}
inline uint64_t BigSigma1(uint64_t x)
{
    return std::rotr(x, 14) ^ std::rotr(x, 18) ^ std::rotr(x, 41);
}

// Two schedule words side by side. The schedule then runs on the vector unit beside the rounds,
// which keep the integer unit busy; where there is no vector unit the compiler splits the pair.
using Pair = uint64_t __attribute__((vector_size(16)));

// sigma0 and sigma1 regrouped so that no shift is done twice (a rotate is two shifts here).
[[gnu::always_inline]] inline Pair SmallSigma0(Pair x)
{
    const Pair s = x >> 7;
    return (((x ^ s) >> 1) ^ s) ^ (((x << 7) ^ x) << 56);
}
[[gnu::always_inline]] inline Pair SmallSigma1(Pair x)
{
    return (((((x >> 42) ^ x) >> 13) ^ x) >> 6) ^ (((x << 42) ^ x) << 3);
}

// The ring x holds W[t-16..t-1] as eight pairs; slot J (W[t-16], W[t-15]) becomes W[t], W[t+1].
template <int J> [[gnu::always_inline]] inline void NextPair(Pair* x)
{
    const Pair w15 = __builtin_shufflevector(x[J], x[(J + 1) & 7], 1, 2);
    const Pair w7 = __builtin_shufflevector(x[(J + 4) & 7], x[(J + 5) & 7], 1, 2);
    x[J] += SmallSigma1(x[(J + 7) & 7]) + w7 + SmallSigma0(w15);
}

// One round with the working variables in the roles the caller passes: instead of moving a..h,
// the next round is called with them rotated by one place. bc carries b ^ c, which is a ^ b of
// the round before, so Maj costs three operations.
[[gnu::always_inline]] inline void Round(uint64_t a, uint64_t b, [[maybe_unused]] uint64_t c, uint64_t& d, uint64_t e,
                                         uint64_t f, uint64_t g, uint64_t& h, uint64_t& bc, uint64_t wk)
{
    h += wk + BigSigma1(e) + (g ^ (e & (f ^ g)));
    d += h;
    const uint64_t ab = a ^ b;
    h += BigSigma0(a) + (b ^ (ab & bc));
    bc = ab;
}

struct Working
{
    uint64_t a, b, c, d, e, f, g, h, bc;
};

[[gnu::always_inline]] inline void AddWorking(uint64_t* hash, const Working& v)
{
    hash[0] += v.a;
    hash[1] += v.b;
    hash[2] += v.c;
    hash[3] += v.d;
    hash[4] += v.e;
    hash[5] += v.f;
    hash[6] += v.g;
    hash[7] += v.h;
}

// Two rounds on pair J of the ring; Expand first turns it into the next two schedule words.
template <int J, bool Expand>
[[gnu::always_inline]] inline void TwoRounds(Pair* x, uint64_t* wk, const uint64_t* k, uint64_t a, uint64_t b,
                                             uint64_t& c, uint64_t& d, uint64_t e, uint64_t f, uint64_t& g, uint64_t& h,
                                             uint64_t& bc)
{
    if constexpr (Expand)
        NextPair<J>(x);
    Pair kp;
    std::memcpy(&kp, k + 2 * J, sizeof kp);
    const Pair wkPair = x[J] + kp;
    std::memcpy(wk, &wkPair, sizeof wkPair);
#if defined(__GNUC__)
    // Through memory, the rounds add the words straight from it; taken out of the vector
    // register one by one they cost three more instructions per pair.
    asm("" : "+m"(wk[0]), "+m"(wk[1]));
#endif
    Round(a, b, c, d, e, f, g, h, bc, wk[0]);
    Round(h, a, b, c, d, e, f, g, bc, wk[1]);
}

template <bool Expand>
[[gnu::always_inline]] inline void SixteenRounds(Pair* x, uint64_t* wk, const uint64_t* k, Working& v)
{
    auto& [a, b, c, d, e, f, g, h, bc] = v;
    TwoRounds<0, Expand>(x, wk, k, a, b, c, d, e, f, g, h, bc);
    TwoRounds<1, Expand>(x, wk, k, g, h, a, b, c, d, e, f, bc);
    TwoRounds<2, Expand>(x, wk, k, e, f, g, h, a, b, c, d, bc);
    TwoRounds<3, Expand>(x, wk, k, c, d, e, f, g, h, a, b, bc);
    TwoRounds<4, Expand>(x, wk, k, a, b, c, d, e, f, g, h, bc);
    TwoRounds<5, Expand>(x, wk, k, g, h, a, b, c, d, e, f, bc);
    TwoRounds<6, Expand>(x, wk, k, e, f, g, h, a, b, c, d, bc);
    TwoRounds<7, Expand>(x, wk, k, c, d, e, f, g, h, a, b, bc);
}

// FIPS 180-4 §6.4.2, one 128-byte block. Rounds 16 to 79 run as a loop over one sixteen-round
// body: written out eighty times the code outgrows the decoded-instruction cache and measured
// slower, while sixteen rounds bring the ring of schedule pairs back to the same slots.
[[gnu::always_inline]] inline void CompressBlockBody(uint64_t* hash, const uint8_t* block)
{
    Pair x[8];
    uint64_t wk[2];
    for (int j = 0; j < 8; ++j)
        x[j] = Pair{LoadBigEndian(block + 16 * j), LoadBigEndian(block + 16 * j + 8)};

    Working v{hash[0], hash[1], hash[2], hash[3], hash[4], hash[5], hash[6], hash[7], hash[1] ^ hash[2]};
    SixteenRounds<false>(x, wk, K, v);
    for (int t = 16; t < 80; t += 16)
        SixteenRounds<true>(x, wk, K + t, v);
    AddWorking(hash, v);

    Wipe(x, 8);
    Wipe(wk, 2);
}

void CompressBlock(uint64_t* hash, const uint8_t* block)
{
    CompressBlockBody(hash, block);
}

#if defined(__x86_64__) || defined(__i386__)
#define VELBRANT_SHA512_WIDE 1

// The same block with rorx: a rotate that keeps its source saves the copy each ror needs. Built
// for AVX2 as well, this one block measured slower.
[[gnu::target("bmi2")]] void CompressBlockBmi2(uint64_t* hash, const uint8_t* block)
{
    CompressBlockBody(hash, block);
}

// Two blocks' schedules side by side: lanes W_A[t], W_A[t+1], W_B[t], W_B[t+1]. Schedules of
// different blocks are independent, so one 256-bit pass serves both.
using Quad = uint64_t __attribute__((vector_size(32)));

// As for Pair; a vector type this wide may only pass through code built for AVX.
[[gnu::always_inline, gnu::target("avx2,bmi2")]] inline Quad SmallSigma0(Quad x)
{
    const Quad s = x >> 7;
    return (((x ^ s) >> 1) ^ s) ^ (((x << 7) ^ x) << 56);
}
[[gnu::always_inline, gnu::target("avx2,bmi2")]] inline Quad SmallSigma1(Quad x)
{
    return (((((x >> 42) ^ x) >> 13) ^ x) >> 6) ^ (((x << 42) ^ x) << 3);
}

// Within each 128-bit half, the upper word of a and the lower word of b (one vpalignr).
[[gnu::always_inline, gnu::target("avx2,bmi2")]] inline Quad Straddle(Quad a, Quad b)
{
    return __builtin_shufflevector(a, b, 1, 4, 3, 6);
}

template <int J> [[gnu::always_inline, gnu::target("avx2,bmi2")]] inline void NextQuad(Quad* x)
{
    x[J] += SmallSigma1(x[(J + 7) & 7]) + Straddle(x[(J + 4) & 7], x[(J + 5) & 7]) +
            SmallSigma0(Straddle(x[J], x[(J + 1) & 7]));
}

[[gnu::always_inline]] inline Working StartWorking(const uint64_t* hash)
{
    return Working{hash[0], hash[1], hash[2], hash[3], hash[4], hash[5], hash[6], hash[7], hash[1] ^ hash[2]};
}

// Words 2j and 2j+1 of two blocks, big-endian, in one byte shuffle: loaded word by word they went
// through the stack and stalled the wide reload.
[[gnu::always_inline, gnu::target("avx2,bmi2")]] inline Quad LoadQuad(const uint8_t* a, const uint8_t* b)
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
[[gnu::always_inline, gnu::target("avx2,bmi2")]] inline void ScheduleStep(Quad* x, Quad* out, const uint64_t* k,
                                                                          const uint8_t* data)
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
[[gnu::always_inline, gnu::target("avx2,bmi2")]] inline void EightRounds(const unsigned char* w, Working& v)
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
[[gnu::always_inline, gnu::target("avx2,bmi2")]] inline void
SixteenRoundsAndSchedule(const unsigned char* w, Working& v, Quad* x, Quad* out, const uint64_t* k, const uint8_t* data)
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
[[gnu::always_inline, gnu::target("avx2,bmi2")]] inline void
SixteenRoundsAndGroup(const unsigned char* w, Working& v, Quad* x, Quad* out, const uint64_t* k, const uint8_t* data)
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

// FIPS 180-4 §6.4.2 for count blocks, two at a time; an odd last block goes alone. Pair n's rounds
// run from one buffer while pair n+1's schedule fills the other.
[[gnu::target("avx2,bmi2")]] void CompressBlocksWide(uint64_t* hash, const uint8_t* p, std::size_t count)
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

bool CpuHasWide()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2");
}
#else
bool CpuHasWide()
{
    return false;
}
#endif

bool& UseWide()
{
    static bool use = CpuHasWide();
    return use;
}

void CompressOne(uint64_t* hash, const uint8_t* block)
{
#ifdef VELBRANT_SHA512_WIDE
    if (UseWide())
        return CompressBlockBmi2(hash, block);
#endif
    CompressBlock(hash, block);
}

void CompressMany(uint64_t* hash, const uint8_t* p, std::size_t count)
{
#ifdef VELBRANT_SHA512_WIDE
    if (UseWide())
        return CompressBlocksWide(hash, p, count);
#endif
    for (; count > 0; --count, p += 128)
        CompressBlock(hash, p);
}

} // namespace

namespace sha512_internal {

// For the tests, which must see both paths on a processor that has AVX2 and BMI2.
bool SelectWidePath(bool wanted)
{
    UseWide() = wanted && CpuHasWide();
    return UseWide();
}

bool WidePathInUse()
{
    return UseWide();
}

bool CpuHasWidePath()
{
    return CpuHasWide();
}

} // namespace sha512_internal

TVC_sha512base::~TVC_sha512base()
{
    // Stores into an object that is going away may be dropped by the optimiser; these may not.
    Wipe(m_hash, 8);
    Wipe(m_buffer, sizeof m_buffer);
    m_hashReady = false;
}

void TVC_sha512base::WipeState()
{
    m_bitCountHigh = 0;
    m_bitCountLow = 0;
    m_bufferIndex = 0;
    std::memset(m_hash, 0, sizeof m_hash);
    std::memset(m_buffer, 0, sizeof m_buffer);
    m_hashReady = false;
}

void TVC_sha512base::Compress()
{
    m_bufferIndex = 0;
    CompressOne(m_hash, m_buffer);
    std::memset(m_buffer, 0, sizeof m_buffer);
}

void TVC_sha512base::HashBytes(const void* data, uint32_t count)
{
    if (!m_hashReady)
        throw EVC_hash("Hash not initialized");
    const uint64_t bits = uint64_t{count} * 8;
    m_bitCountLow += bits;
    if (m_bitCountLow < bits)
        ++m_bitCountHigh;
    if (count == 0)
        return;

    auto* p = static_cast<const uint8_t*>(data);
    uint32_t left = count;
    if (m_bufferIndex > 0) {
        const uint32_t take = std::min<uint32_t>(left, sizeof m_buffer - m_bufferIndex);
        std::memcpy(m_buffer + m_bufferIndex, p, take);
        m_bufferIndex += take;
        p += take;
        left -= take;
        if (m_bufferIndex < sizeof m_buffer)
            return;
        Compress();
    }
    // Whole blocks straight from the caller's bytes: same result as going through the buffer.
    const uint32_t whole = left / sizeof m_buffer;
    if (whole > 0) {
        CompressMany(m_hash, p, whole);
        p += whole * sizeof m_buffer;
        left -= whole * sizeof m_buffer;
    }
    if (left > 0) {
        std::memcpy(m_buffer, p, left);
        m_bufferIndex = left;
    }
}

void TVC_sha512::StartHash()
{
    WipeState();
    std::memcpy(m_hash, kInitialHash, sizeof m_hash);
    m_hashReady = true;
}

void TVC_sha512::FinishHash(void* digest)
{
    if (!m_hashReady)
        throw EVC_hash("Hash not initialized");
    // FIPS 180-4 §5.1.2; the bytes after the index are zero already.
    m_buffer[m_bufferIndex] = 0x80;
    if (m_bufferIndex >= 112)
        Compress();
    StoreBigEndian(m_buffer + 112, m_bitCountHigh);
    StoreBigEndian(m_buffer + 120, m_bitCountLow);
    Compress();
    auto* out = static_cast<uint8_t*>(digest);
    for (int i = 0; i < 8; ++i)
        StoreBigEndian(out + 8 * i, m_hash[i]);
    WipeState();
}

bool TVC_sha512::RunSelfTest()
{
    TVC_sha512 hash;
    bool ok = true;
    for (int i = 0; i < 2; ++i) {
        uint8_t digest[64];
        hash.StartHash();
        hash.HashText(kSelfTestText[i]);
        hash.FinishHash(digest);
        ok = ok && std::memcmp(digest, kSelfTestDigest[i], sizeof digest) == 0;
    }
    return ok;
}

Digest CalculateDigest(std::string_view text)
{
    TVC_sha512 hash;
    Digest digest;
    hash.StartHash();
    // HashBytes counts in 32 bits; pieces give the same digest as one call.
    do {
        const auto piece = static_cast<uint32_t>(std::min<std::size_t>(text.size(), 1u << 30));
        hash.HashBytes(text.data(), piece);
        text.remove_prefix(piece);
    } while (!text.empty());
    hash.FinishHash(digest.data());
    return digest;
}
