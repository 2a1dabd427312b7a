#pragma once

// Serpent's S-boxes. The tables are those of the Serpent AES submission (R. Anderson, E. Biham,
// L. Knudsen, "Serpent: A Proposal for the Advanced Encryption Standard", 1998). The cipher never
// looks them up: it runs each S-box on 32 lanes at once as a short Boolean circuit (D. A. Osvik,
// "Speeding up Serpent", Third AES Candidate Conference, 2000), so no memory access depends on key
// or data. The tables stay here to prove the circuits at compile time.

#include <cstdint>

namespace serpent {

// clang-format off
inline constexpr uint8_t kSbox[8][16] = {
    {3, 8, 15, 1, 10, 6, 5, 11, 14, 13, 4, 2, 7, 0, 9, 12},
    {15, 12, 2, 7, 9, 0, 5, 10, 1, 11, 14, 8, 6, 13, 3, 4},
    {8, 6, 7, 9, 3, 12, 10, 15, 13, 1, 14, 4, 0, 11, 5, 2},
    {0, 15, 11, 8, 12, 9, 6, 3, 13, 1, 2, 4, 10, 7, 5, 14},
    {1, 15, 8, 3, 12, 0, 11, 6, 2, 5, 4, 10, 9, 14, 7, 13},
    {15, 5, 2, 11, 4, 10, 9, 12, 0, 3, 14, 8, 13, 6, 7, 1},
    {7, 2, 12, 5, 8, 4, 6, 11, 14, 9, 1, 15, 13, 3, 10, 0},
    {1, 13, 15, 0, 14, 8, 2, 11, 7, 4, 12, 10, 9, 3, 5, 6},
};

// Bit j of x0..x3 is one 4-bit S-box input (x0 its least significant bit); the outputs replace
// the inputs in the same layout. A core circuit leaves out the NOTs that stand at its very start
// or end: S-box(x) = core(x ^ in) ^ out, where in and out complement the words named in
// kSboxNot / kInvSboxNot. The cipher folds those complements into its round keys.
constexpr void SboxCore0(uint32_t& x0, uint32_t& x1, uint32_t& x2, uint32_t& x3)
{
    uint32_t r0 = x0, r1 = x1, r2 = x2, r3 = x3;
    r3 ^= r0; uint32_t r4 = r1; r1 &= r3; r4 ^= r2; r1 ^= r0; r0 |= r3;
    r0 ^= r4; r4 ^= r3; r3 ^= r2; r2 |= r1; r2 ^= r4; r4 = ~r4;
    r4 |= r1; r1 ^= r3; r1 ^= r4; r3 |= r0; r1 ^= r3; r4 ^= r3;
    x0 = r1; x1 = r4; x2 = r2; x3 = r0;
}

constexpr void InvSboxCore0(uint32_t& x0, uint32_t& x1, uint32_t& x2, uint32_t& x3)
{
    uint32_t r0 = x0, r1 = x1, r2 = x2, r3 = x3;
    uint32_t r4 = r1; r1 |= r0; r4 = ~r4; r1 ^= r2; r2 |= r4; r1 ^= r3;
    r0 ^= r4; r2 ^= r0; r0 &= r3; r4 ^= r0; r0 |= r1; r0 ^= r2;
    r3 ^= r4; r2 ^= r1; r3 ^= r0; r3 ^= r1; r2 &= r3; r4 ^= r2;
    x0 = r0; x1 = r4; x2 = r1; x3 = r3;
}

constexpr void SboxCore1(uint32_t& x0, uint32_t& x1, uint32_t& x2, uint32_t& x3)
{
    uint32_t r0 = x0, r1 = x1, r2 = x2, r3 = x3;
    uint32_t r4 = r0; r0 &= r1; r2 ^= r0; r0 |= r3; r3 ^= r2; r1 ^= r0;
    r0 ^= r4; r4 |= r1; r1 ^= r3; r2 |= r0; r2 &= r4; r0 ^= r1;
    r1 &= r2; r1 ^= r0; r0 &= r2; r0 ^= r4;
    x0 = r2; x1 = r0; x2 = r3; x3 = r1;
}

constexpr void InvSboxCore1(uint32_t& x0, uint32_t& x1, uint32_t& x2, uint32_t& x3)
{
    uint32_t r0 = x0, r1 = x1, r2 = x2, r3 = x3;
    uint32_t r4 = r1; r1 ^= r3; r3 &= r1; r4 ^= r2; r3 ^= r0; r0 |= r1;
    r2 ^= r3; r0 ^= r4; r0 |= r2; r1 ^= r3; r0 ^= r1; r1 |= r3;
    r1 ^= r0; r4 = ~r4; r4 ^= r1; r1 |= r0; r1 ^= r0; r1 |= r4;
    r3 ^= r1;
    x0 = r4; x1 = r0; x2 = r3; x3 = r2;
}

constexpr void SboxCore2(uint32_t& x0, uint32_t& x1, uint32_t& x2, uint32_t& x3)
{
    uint32_t r0 = x0, r1 = x1, r2 = x2, r3 = x3;
    uint32_t r4 = r0; r0 &= r2; r0 ^= r3; r2 ^= r1; r2 ^= r0; r3 |= r4;
    r3 ^= r1; r4 ^= r2; r1 = r3; r3 |= r4; r3 ^= r0; r0 &= r1;
    r4 ^= r0; r1 ^= r3; r1 ^= r4;
    x0 = r2; x1 = r3; x2 = r1; x3 = r4;
}

constexpr void InvSboxCore2(uint32_t& x0, uint32_t& x1, uint32_t& x2, uint32_t& x3)
{
    uint32_t r0 = x0, r1 = x1, r2 = x2, r3 = x3;
    r2 ^= r3; r3 ^= r0; uint32_t r4 = r3; r3 &= r2; r3 ^= r1; r1 |= r2;
    r1 ^= r4; r4 &= r3; r2 ^= r3; r4 &= r0; r4 ^= r2; r2 &= r1;
    r2 |= r0; r3 = ~r3; r2 ^= r3; r0 ^= r3; r0 &= r1; r3 ^= r4;
    r3 ^= r0;
    x0 = r1; x1 = r4; x2 = r2; x3 = r3;
}

constexpr void SboxCore3(uint32_t& x0, uint32_t& x1, uint32_t& x2, uint32_t& x3)
{
    uint32_t r0 = x0, r1 = x1, r2 = x2, r3 = x3;
    uint32_t r4 = r0; r0 |= r3; r3 ^= r1; r1 &= r4; r4 ^= r2; r2 ^= r3;
    r3 &= r0; r4 |= r1; r3 ^= r4; r0 ^= r1; r4 &= r0; r1 ^= r3;
    r4 ^= r2; r1 |= r0; r1 ^= r2; r0 ^= r3; r2 = r1; r1 |= r3;
    r1 ^= r0;
    x0 = r1; x1 = r2; x2 = r3; x3 = r4;
}

constexpr void InvSboxCore3(uint32_t& x0, uint32_t& x1, uint32_t& x2, uint32_t& x3)
{
    uint32_t r0 = x0, r1 = x1, r2 = x2, r3 = x3;
    uint32_t r4 = r2; r2 ^= r1; r1 &= r2; r1 ^= r0; r0 &= r4; r4 ^= r3;
    r3 |= r1; r3 ^= r2; r0 ^= r4; r2 ^= r0; r0 |= r3; r0 ^= r1;
    r4 ^= r2; r2 &= r3; r1 |= r3; r1 ^= r2; r4 ^= r0; r2 ^= r4;
    x0 = r3; x1 = r0; x2 = r2; x3 = r1;
}

constexpr void SboxCore4(uint32_t& x0, uint32_t& x1, uint32_t& x2, uint32_t& x3)
{
    uint32_t r0 = x0, r1 = x1, r2 = x2, r3 = x3;
    r1 ^= r3; r3 = ~r3; r2 ^= r3; r3 ^= r0; uint32_t r4 = r1; r1 &= r3;
    r1 ^= r2; r4 ^= r3; r0 ^= r4; r2 &= r4; r2 ^= r0; r0 &= r1;
    r3 ^= r0; r4 |= r1; r4 ^= r0; r0 |= r3; r0 ^= r2; r2 &= r3;
    r4 ^= r2;
    x0 = r1; x1 = r4; x2 = r0; x3 = r3;
}

constexpr void InvSboxCore4(uint32_t& x0, uint32_t& x1, uint32_t& x2, uint32_t& x3)
{
    uint32_t r0 = x0, r1 = x1, r2 = x2, r3 = x3;
    uint32_t r4 = r2; r2 &= r3; r2 ^= r1; r1 |= r3; r1 &= r0; r4 ^= r2;
    r4 ^= r1; r1 &= r2; r0 = ~r0; r3 ^= r4; r1 ^= r3; r3 &= r0;
    r3 ^= r2; r0 ^= r1; r2 &= r0; r3 ^= r0; r2 ^= r4; r2 |= r3;
    r3 ^= r0; r2 ^= r1;
    x0 = r0; x1 = r3; x2 = r2; x3 = r4;
}

constexpr void SboxCore5(uint32_t& x0, uint32_t& x1, uint32_t& x2, uint32_t& x3)
{
    uint32_t r0 = x0, r1 = x1, r2 = x2, r3 = x3;
    r0 ^= r1; r1 ^= r3; r3 = ~r3; uint32_t r4 = r1; r1 &= r0; r2 ^= r3;
    r1 ^= r2; r2 |= r4; r4 ^= r3; r3 &= r1; r3 ^= r0; r4 ^= r1;
    r4 ^= r2; r2 ^= r0; r0 &= r3; r0 ^= r4; r4 |= r3; r2 ^= r4;
    x0 = r1; x1 = r3; x2 = r0; x3 = r2;
}

constexpr void InvSboxCore5(uint32_t& x0, uint32_t& x1, uint32_t& x2, uint32_t& x3)
{
    uint32_t r0 = x0, r1 = x1, r2 = x2, r3 = x3;
    uint32_t r4 = r3; r2 ^= r1; r3 |= r0; r3 ^= r2; r2 |= r1; r2 &= r0;
    r4 ^= r3; r2 ^= r4; r4 |= r0; r4 ^= r1; r1 &= r2; r1 ^= r3;
    r4 ^= r2; r3 &= r4; r4 ^= r1; r3 ^= r4; r3 ^= r0;
    x0 = r1; x1 = r4; x2 = r3; x3 = r2;
}

constexpr void SboxCore6(uint32_t& x0, uint32_t& x1, uint32_t& x2, uint32_t& x3)
{
    uint32_t r0 = x0, r1 = x1, r2 = x2, r3 = x3;
    uint32_t r4 = r3; r3 &= r0; r0 ^= r4; r3 ^= r2; r2 |= r4; r1 ^= r3;
    r2 ^= r0; r0 |= r1; r2 ^= r1; r4 ^= r0; r0 |= r3; r0 ^= r2;
    r4 ^= r3; r4 ^= r0; r2 &= r4; r2 ^= r3;
    x0 = r0; x1 = r1; x2 = r4; x3 = r2;
}

constexpr void InvSboxCore6(uint32_t& x0, uint32_t& x1, uint32_t& x2, uint32_t& x3)
{
    uint32_t r0 = x0, r1 = x1, r2 = x2, r3 = x3;
    r0 ^= r2; uint32_t r4 = r2; r2 &= r0; r4 ^= r3; r2 = ~r2; r3 ^= r1;
    r2 ^= r3; r4 |= r0; r0 ^= r2; r3 ^= r4; r4 ^= r1; r1 &= r3;
    r1 ^= r0; r0 ^= r3; r0 |= r2; r3 ^= r1; r4 ^= r0;
    x0 = r1; x1 = r2; x2 = r4; x3 = r3;
}

constexpr void SboxCore7(uint32_t& x0, uint32_t& x1, uint32_t& x2, uint32_t& x3)
{
    uint32_t r0 = x0, r1 = x1, r2 = x2, r3 = x3;
    uint32_t r4 = r2; r2 &= r1; r2 ^= r3; r3 &= r1; r4 ^= r2; r2 ^= r1;
    r1 ^= r0; r0 |= r4; r0 ^= r2; r3 ^= r1; r2 ^= r3; r3 &= r0;
    r3 ^= r4; r4 ^= r2; r2 &= r0; r4 = ~r4; r2 ^= r4; r4 &= r0;
    r1 ^= r3; r4 ^= r1;
    x0 = r2; x1 = r4; x2 = r3; x3 = r0;
}

constexpr void InvSboxCore7(uint32_t& x0, uint32_t& x1, uint32_t& x2, uint32_t& x3)
{
    uint32_t r0 = x0, r1 = x1, r2 = x2, r3 = x3;
    uint32_t r4 = r2; r2 ^= r0; r0 &= r3; r4 |= r3; r2 = ~r2; r3 ^= r1;
    r1 |= r0; r0 ^= r2; r2 &= r4; r3 &= r4; r1 ^= r2; r2 ^= r0;
    r0 |= r2; r4 ^= r1; r0 ^= r3; r3 ^= r4; r4 |= r0; r3 ^= r2;
    r4 ^= r2;
    x0 = r3; x1 = r0; x2 = r1; x3 = r4;
}
// clang-format on

// Words complemented before (in) and after (out) a core circuit; bit j stands for word j.
struct Complements
{
    uint8_t in;
    uint8_t out;
};

inline constexpr Complements kSboxNot[8] = {{0, 0}, {5, 0}, {0, 8}, {0, 0}, {0, 4}, {0, 8}, {4, 8}, {0, 0}};
inline constexpr Complements kInvSboxNot[8] = {{4, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {2, 2}, {0, 0}, {0, 0}};

using Circuit = void (*)(uint32_t&, uint32_t&, uint32_t&, uint32_t&);

inline constexpr Circuit kSboxCore[8] = {SboxCore0, SboxCore1, SboxCore2, SboxCore3,
                                         SboxCore4, SboxCore5, SboxCore6, SboxCore7};
inline constexpr Circuit kInvSboxCore[8] = {InvSboxCore0, InvSboxCore1, InvSboxCore2, InvSboxCore3,
                                            InvSboxCore4, InvSboxCore5, InvSboxCore6, InvSboxCore7};

// All-ones in the words that mask names, zero elsewhere.
constexpr uint32_t MaskWord(uint8_t mask, int word)
{
    return (mask >> word) & 1u ? ~0u : 0u;
}

constexpr void Complement(uint8_t mask, uint32_t& x0, uint32_t& x1, uint32_t& x2, uint32_t& x3)
{
    x0 ^= MaskWord(mask, 0);
    x1 ^= MaskWord(mask, 1);
    x2 ^= MaskWord(mask, 2);
    x3 ^= MaskWord(mask, 3);
}

// The exact S-box number box, complements included.
constexpr void Sbox(int box, uint32_t& x0, uint32_t& x1, uint32_t& x2, uint32_t& x3)
{
    Complement(kSboxNot[box].in, x0, x1, x2, x3);
    kSboxCore[box](x0, x1, x2, x3);
    Complement(kSboxNot[box].out, x0, x1, x2, x3);
}

// The exact inverse of S-box number box.
constexpr void InvSbox(int box, uint32_t& x0, uint32_t& x1, uint32_t& x2, uint32_t& x3)
{
    Complement(kInvSboxNot[box].in, x0, x1, x2, x3);
    kInvSboxCore[box](x0, x1, x2, x3);
    Complement(kInvSboxNot[box].out, x0, x1, x2, x3);
}

// Runs all 16 inputs through an S-box in one go (lane v holds input v) and compares lane by lane
// with the table, then with the identity after the inverse.
consteval bool SboxMatchesTable(int box)
{
    uint32_t x[4] = {};
    for (uint32_t v = 0; v < 16; ++v)
        for (int bit = 0; bit < 4; ++bit)
            x[bit] |= ((v >> bit) & 1u) << v;
    const uint32_t in[4] = {x[0], x[1], x[2], x[3]};
    Sbox(box, x[0], x[1], x[2], x[3]);
    for (uint32_t v = 0; v < 16; ++v)
        for (int bit = 0; bit < 4; ++bit)
            if (((x[bit] >> v) & 1u) != ((kSbox[box][v] >> bit) & 1u))
                return false;
    InvSbox(box, x[0], x[1], x[2], x[3]);
    for (int bit = 0; bit < 4; ++bit)
        if ((x[bit] & 0xFFFFu) != in[bit])
            return false;
    return true;
}

static_assert(SboxMatchesTable(0) && SboxMatchesTable(1) && SboxMatchesTable(2) && SboxMatchesTable(3) &&
              SboxMatchesTable(4) && SboxMatchesTable(5) && SboxMatchesTable(6) && SboxMatchesTable(7));

} // namespace serpent
