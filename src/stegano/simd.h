#pragma once

#include <cstddef>
#include <cstdint>

// Passes built for AVX2 and chosen at run time by the processor; each gives exactly what its portable twin gives.

#if defined(__x86_64__) || defined(__i386__)
#define VELBRANT_STEGANO_WIDE 1
#endif

#ifdef VELBRANT_STEGANO_WIDE
namespace stegano_wide {

/** Whether the processor has AVX2. */
bool Available();

/** The rounds of a KeyedPermutation of at most 2^32 values, in 32 bits; last is its size minus one. */
struct PermutationRounds
{
    uint32_t add[4];
    uint32_t multiply[4];
    uint32_t mask;
    uint32_t last;
    int shift;
};

/** The images of first .. first + count - 1, eight at once. */
void Permute(const PermutationRounds& rounds, uint32_t first, std::size_t count, uint32_t* out);

/** Whether the processor has AVX-512, and the same images sixteen at once with it. */
bool Available512();
void Permute512(const PermutationRounds& rounds, uint32_t first, std::size_t count, uint32_t* out);

} // namespace stegano_wide
#endif
