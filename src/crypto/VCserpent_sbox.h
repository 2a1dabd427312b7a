#pragma once

// Serpent's S-boxes. The tables are those of the Serpent AES submission (R. Anderson, E. Biham,
// L. Knudsen, "Serpent: A Proposal for the Advanced Encryption Standard", 1998). The cipher never looks them up: it runs each S-box on 32 lanes at once as a short
// Boolean circuit (D. A. Osvik, "Speeding up Serpent", Third AES Candidate Conference, 2000), so no
// memory access depends on key or data. The tables stay here to prove the circuits at compile time.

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
// the inputs in the same layout.
constexpr void Sbox0(uint32_t& x0, uint32_t& x1, uint32_t& x2, uint32_t& x3)
{
    uint32_t r0 = x0, r1 = x1, r2 = x2, r3 = x3;
    r3 ^= r0; uint32_t r4 = r1; r1 &= r3; r4 ^= r2; r1 ^= r0; r0 |= r3;
    r0 ^= r4; r4 ^= r3; r3 ^= r2; r2 |= r1; r2 ^= r4; r4 = ~r4;
    r4 |= r1; r1 ^= r3; r1 ^= r4; r3 |= r0; r1 ^= r3; r4 ^= r3;
    x0 = r1; x1 = r4; x2 = r2; x3 = r0;
}

constexpr void InvSbox0(uint32_t& x0, uint32_t& x1, uint32_t& x2, uint32_t& x3)
{
    uint32_t r0 = x0, r1 = x1, r2 = x2, r3 = x3;
    r2 = ~r2; uint32_t r4 = r1; r1 |= r0; r4 = ~r4; r1 ^= r2; r2 |= r4;
    r1 ^= r3; r0 ^= r4; r2 ^= r0; r0 &= r3; r4 ^= r0; r0 |= r1;
    r0 ^= r2; r3 ^= r4; r2 ^= r1; r3 ^= r0; r3 ^= r1; r2 &= r3;
    r4 ^= r2;
    x0 = r0; x1 = r4; x2 = r1; x3 = r3;
}

constexpr void Sbox1(uint32_t& x0, uint32_t& x1, uint32_t& x2, uint32_t& x3)
{
    uint32_t r0 = x0, r1 = x1, r2 = x2, r3 = x3;
    r0 = ~r0; r2 = ~r2; uint32_t r4 = r0; r0 &= r1; r2 ^= r0; r0 |= r3;
    r3 ^= r2; r1 ^= r0; r0 ^= r4; r4 |= r1; r1 ^= r3; r2 |= r0;
    r2 &= r4; r0 ^= r1; r1 &= r2; r1 ^= r0; r0 &= r2; r0 ^= r4;
    x0 = r2; x1 = r0; x2 = r3; x3 = r1;
}

constexpr void InvSbox1(uint32_t& x0, uint32_t& x1, uint32_t& x2, uint32_t& x3)
{
    uint32_t r0 = x0, r1 = x1, r2 = x2, r3 = x3;
    uint32_t r4 = r1; r1 ^= r3; r3 &= r1; r4 ^= r2; r3 ^= r0; r0 |= r1;
    r2 ^= r3; r0 ^= r4; r0 |= r2; r1 ^= r3; r0 ^= r1; r1 |= r3;
    r1 ^= r0; r4 = ~r4; r4 ^= r1; r1 |= r0; r1 ^= r0; r1 |= r4;
    r3 ^= r1;
    x0 = r4; x1 = r0; x2 = r3; x3 = r2;
}

constexpr void Sbox2(uint32_t& x0, uint32_t& x1, uint32_t& x2, uint32_t& x3)
{
    uint32_t r0 = x0, r1 = x1, r2 = x2, r3 = x3;
    uint32_t r4 = r0; r0 &= r2; r0 ^= r3; r2 ^= r1; r2 ^= r0; r3 |= r4;
    r3 ^= r1; r4 ^= r2; r1 = r3; r3 |= r4; r3 ^= r0; r0 &= r1;
    r4 ^= r0; r1 ^= r3; r1 ^= r4; r4 = ~r4;
    x0 = r2; x1 = r3; x2 = r1; x3 = r4;
}

constexpr void InvSbox2(uint32_t& x0, uint32_t& x1, uint32_t& x2, uint32_t& x3)
{
    uint32_t r0 = x0, r1 = x1, r2 = x2, r3 = x3;
    r2 ^= r3; r3 ^= r0; uint32_t r4 = r3; r3 &= r2; r3 ^= r1; r1 |= r2;
    r1 ^= r4; r4 &= r3; r2 ^= r3; r4 &= r0; r4 ^= r2; r2 &= r1;
    r2 |= r0; r3 = ~r3; r2 ^= r3; r0 ^= r3; r0 &= r1; r3 ^= r4;
    r3 ^= r0;
    x0 = r1; x1 = r4; x2 = r2; x3 = r3;
}

constexpr void Sbox3(uint32_t& x0, uint32_t& x1, uint32_t& x2, uint32_t& x3)
{
    uint32_t r0 = x0, r1 = x1, r2 = x2, r3 = x3;
    uint32_t r4 = r0; r0 |= r3; r3 ^= r1; r1 &= r4; r4 ^= r2; r2 ^= r3;
    r3 &= r0; r4 |= r1; r3 ^= r4; r0 ^= r1; r4 &= r0; r1 ^= r3;
    r4 ^= r2; r1 |= r0; r1 ^= r2; r0 ^= r3; r2 = r1; r1 |= r3;
    r1 ^= r0;
    x0 = r1; x1 = r2; x2 = r3; x3 = r4;
}

constexpr void InvSbox3(uint32_t& x0, uint32_t& x1, uint32_t& x2, uint32_t& x3)
{
    uint32_t r0 = x0, r1 = x1, r2 = x2, r3 = x3;
    uint32_t r4 = r2; r2 ^= r1; r1 &= r2; r1 ^= r0; r0 &= r4; r4 ^= r3;
    r3 |= r1; r3 ^= r2; r0 ^= r4; r2 ^= r0; r0 |= r3; r0 ^= r1;
    r4 ^= r2; r2 &= r3; r1 |= r3; r1 ^= r2; r4 ^= r0; r2 ^= r4;
    x0 = r3; x1 = r0; x2 = r2; x3 = r1;
}

constexpr void Sbox4(uint32_t& x0, uint32_t& x1, uint32_t& x2, uint32_t& x3)
{
    uint32_t r0 = x0, r1 = x1, r2 = x2, r3 = x3;
    r1 ^= r3; r3 = ~r3; r2 ^= r3; r3 ^= r0; uint32_t r4 = r1; r1 &= r3;
    r1 ^= r2; r4 ^= r3; r0 ^= r4; r2 &= r4; r2 ^= r0; r0 &= r1;
    r3 ^= r0; r4 |= r1; r4 ^= r0; r0 |= r3; r0 ^= r2; r2 &= r3;
    r0 = ~r0; r4 ^= r2;
    x0 = r1; x1 = r4; x2 = r0; x3 = r3;
}

constexpr void InvSbox4(uint32_t& x0, uint32_t& x1, uint32_t& x2, uint32_t& x3)
{
    uint32_t r0 = x0, r1 = x1, r2 = x2, r3 = x3;
    uint32_t r4 = r2; r2 &= r3; r2 ^= r1; r1 |= r3; r1 &= r0; r4 ^= r2;
    r4 ^= r1; r1 &= r2; r0 = ~r0; r3 ^= r4; r1 ^= r3; r3 &= r0;
    r3 ^= r2; r0 ^= r1; r2 &= r0; r3 ^= r0; r2 ^= r4; r2 |= r3;
    r3 ^= r0; r2 ^= r1;
    x0 = r0; x1 = r3; x2 = r2; x3 = r4;
}

constexpr void Sbox5(uint32_t& x0, uint32_t& x1, uint32_t& x2, uint32_t& x3)
{
    uint32_t r0 = x0, r1 = x1, r2 = x2, r3 = x3;
    r0 ^= r1; r1 ^= r3; r3 = ~r3; uint32_t r4 = r1; r1 &= r0; r2 ^= r3;
    r1 ^= r2; r2 |= r4; r4 ^= r3; r3 &= r1; r3 ^= r0; r4 ^= r1;
    r4 ^= r2; r2 ^= r0; r0 &= r3; r2 = ~r2; r0 ^= r4; r4 |= r3;
    r2 ^= r4;
    x0 = r1; x1 = r3; x2 = r0; x3 = r2;
}

constexpr void InvSbox5(uint32_t& x0, uint32_t& x1, uint32_t& x2, uint32_t& x3)
{
    uint32_t r0 = x0, r1 = x1, r2 = x2, r3 = x3;
    r1 = ~r1; uint32_t r4 = r3; r2 ^= r1; r3 |= r0; r3 ^= r2; r2 |= r1;
    r2 &= r0; r4 ^= r3; r2 ^= r4; r4 |= r0; r4 ^= r1; r1 &= r2;
    r1 ^= r3; r4 ^= r2; r3 &= r4; r4 ^= r1; r3 ^= r4; r4 = ~r4;
    r3 ^= r0;
    x0 = r1; x1 = r4; x2 = r3; x3 = r2;
}

constexpr void Sbox6(uint32_t& x0, uint32_t& x1, uint32_t& x2, uint32_t& x3)
{
    uint32_t r0 = x0, r1 = x1, r2 = x2, r3 = x3;
    r2 = ~r2; uint32_t r4 = r3; r3 &= r0; r0 ^= r4; r3 ^= r2; r2 |= r4;
    r1 ^= r3; r2 ^= r0; r0 |= r1; r2 ^= r1; r4 ^= r0; r0 |= r3;
    r0 ^= r2; r4 ^= r3; r4 ^= r0; r3 = ~r3; r2 &= r4; r2 ^= r3;
    x0 = r0; x1 = r1; x2 = r4; x3 = r2;
}

constexpr void InvSbox6(uint32_t& x0, uint32_t& x1, uint32_t& x2, uint32_t& x3)
{
    uint32_t r0 = x0, r1 = x1, r2 = x2, r3 = x3;
    r0 ^= r2; uint32_t r4 = r2; r2 &= r0; r4 ^= r3; r2 = ~r2; r3 ^= r1;
    r2 ^= r3; r4 |= r0; r0 ^= r2; r3 ^= r4; r4 ^= r1; r1 &= r3;
    r1 ^= r0; r0 ^= r3; r0 |= r2; r3 ^= r1; r4 ^= r0;
    x0 = r1; x1 = r2; x2 = r4; x3 = r3;
}

constexpr void Sbox7(uint32_t& x0, uint32_t& x1, uint32_t& x2, uint32_t& x3)
{
    uint32_t r0 = x0, r1 = x1, r2 = x2, r3 = x3;
    uint32_t r4 = r2; r2 &= r1; r2 ^= r3; r3 &= r1; r4 ^= r2; r2 ^= r1;
    r1 ^= r0; r0 |= r4; r0 ^= r2; r3 ^= r1; r2 ^= r3; r3 &= r0;
    r3 ^= r4; r4 ^= r2; r2 &= r0; r4 = ~r4; r2 ^= r4; r4 &= r0;
    r1 ^= r3; r4 ^= r1;
    x0 = r2; x1 = r4; x2 = r3; x3 = r0;
}

constexpr void InvSbox7(uint32_t& x0, uint32_t& x1, uint32_t& x2, uint32_t& x3)
{
    uint32_t r0 = x0, r1 = x1, r2 = x2, r3 = x3;
    uint32_t r4 = r2; r2 ^= r0; r0 &= r3; r4 |= r3; r2 = ~r2; r3 ^= r1;
    r1 |= r0; r0 ^= r2; r2 &= r4; r3 &= r4; r1 ^= r2; r2 ^= r0;
    r0 |= r2; r4 ^= r1; r0 ^= r3; r3 ^= r4; r4 |= r0; r3 ^= r2;
    r4 ^= r2;
    x0 = r3; x1 = r0; x2 = r1; x3 = r4;
}
// clang-format on

using Circuit = void (*)(uint32_t&, uint32_t&, uint32_t&, uint32_t&);

inline constexpr Circuit kCircuit[8] = {Sbox0, Sbox1, Sbox2, Sbox3, Sbox4, Sbox5, Sbox6, Sbox7};
inline constexpr Circuit kInvCircuit[8] = {InvSbox0, InvSbox1, InvSbox2, InvSbox3,
                                           InvSbox4, InvSbox5, InvSbox6, InvSbox7};

// Runs all 16 inputs through a circuit in one go (lane v holds input v) and compares lane by lane
// with the table, or with the identity after the inverse circuit.
consteval bool CircuitMatchesTable(int box)
{
    uint32_t x[4] = {};
    for (uint32_t v = 0; v < 16; ++v)
        for (int bit = 0; bit < 4; ++bit)
            x[bit] |= ((v >> bit) & 1u) << v;
    const uint32_t in[4] = {x[0], x[1], x[2], x[3]};
    kCircuit[box](x[0], x[1], x[2], x[3]);
    for (uint32_t v = 0; v < 16; ++v)
        for (int bit = 0; bit < 4; ++bit)
            if (((x[bit] >> v) & 1u) != ((kSbox[box][v] >> bit) & 1u))
                return false;
    kInvCircuit[box](x[0], x[1], x[2], x[3]);
    for (int bit = 0; bit < 4; ++bit)
        if ((x[bit] & 0xFFFFu) != in[bit])
            return false;
    return true;
}

static_assert(CircuitMatchesTable(0) && CircuitMatchesTable(1) && CircuitMatchesTable(2) && CircuitMatchesTable(3) &&
              CircuitMatchesTable(4) && CircuitMatchesTable(5) && CircuitMatchesTable(6) && CircuitMatchesTable(7));

} // namespace serpent
