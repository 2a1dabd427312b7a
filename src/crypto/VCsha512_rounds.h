#pragma once
// The SHA-512 rounds shared by the portable path in VCsha512.cpp and the x86 paths, which are built with their
// own instruction-set flags in VCsha512_bmi2.cpp and VCsha512_wide.cpp. Everything here has internal linkage: a
// copy compiled for AVX2 must never be the one the portable path links to.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#define VELBRANT_SHA512_WIDE 1
#endif

namespace sha512_internal {

#ifdef VELBRANT_SHA512_WIDE
// The same block with rorx: a rotate that keeps its source saves the copy each ror needs.
void CompressBlockBmi2(uint64_t* hash, const uint8_t* block);
// count blocks, two at a time, with AVX2; for processors with AVX2 and BMI2 only.
void CompressBlocksWide(uint64_t* hash, const uint8_t* p, std::size_t count);
#endif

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

// Not std::rotr: a template instance emitted out of line may come from the AVX2 file.
inline uint64_t Rotr(uint64_t x, int n)
{
    return (x >> n) | (x << (64 - n));
}

inline uint64_t BigSigma0(uint64_t x)
{
    return Rotr(x, 28) ^ Rotr(x, 34) ^ Rotr(x, 39);
}
inline uint64_t BigSigma1(uint64_t x)
{
    return Rotr(x, 14) ^ Rotr(x, 18) ^ Rotr(x, 41);
}

// Two schedule words side by side. The schedule then runs on the vector unit beside the rounds,
// which keep the integer unit busy; where there is no vector unit the compiler splits the pair.
using Pair = uint64_t __attribute__((vector_size(16)));

// sigma0 and sigma1 regrouped so that no shift is done twice (a rotate is two shifts here); V is a vector of
// schedule words, two or (in the AVX2 path) four.
template <class V> [[gnu::always_inline]] inline V SmallSigma0(V x)
{
    const V s = x >> 7;
    return (((x ^ s) >> 1) ^ s) ^ (((x << 7) ^ x) << 56);
}
template <class V> [[gnu::always_inline]] inline V SmallSigma1(V x)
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

[[gnu::always_inline]] inline Working StartWorking(const uint64_t* hash)
{
    return Working{hash[0], hash[1], hash[2], hash[3], hash[4], hash[5], hash[6], hash[7], hash[1] ^ hash[2]};
}

} // namespace
} // namespace sha512_internal
