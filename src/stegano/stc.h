#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Syndrome-trellis codes (Filler, Judas, Fridrich 2011, "Minimizing additive distortion in steganography using
// syndrome-trellis codes"). The parity-check matrix of m message bits over n cover bits is a band: message bit j
// is the parity of the stego bits of block j, cover elements j*n/m .. (j+1)*n/m - 1, and of the h - 1 blocks
// before it, each element's column of h bits saying which of the rows j .. j+h-1 it enters. Rows past m are cut.

/** The constraint height h: 2^h trellis states. */
constexpr int kStcHeight = 7;
constexpr int kStcStates = 1 << kStcHeight;

/** The column of the k-th element of a block: h bits, the lowest and the highest always set. */
constexpr uint32_t StcColumn(std::size_t k)
{
    const auto middle = static_cast<uint32_t>((k * 13 + 7) % (kStcStates / 4));
    return 1u | (middle << 1) | (1u << (kStcHeight - 1));
}

/** Where block j of m starts among n cover elements. */
inline std::size_t StcBlockStart(std::size_t j, std::size_t n, std::size_t m)
{
    return static_cast<std::size_t>(uint64_t{j} * uint64_t{n} / uint64_t{m});
}

/**
 * Writes into stego the n bits nearest to cover, cost[i] being the price of stego[i] != cover[i], whose syndrome
 * is the m bits of message (one a byte, 0 or 1). Needs 1 <= m <= n and finite costs; path is scratch room that is
 * kept between calls. Returns the total cost of the changes.
 */
double StcEmbed(const uint8_t* cover, const float* cost, std::size_t n, const uint8_t* message, std::size_t m,
                uint8_t* stego, std::vector<uint8_t>& path);

namespace stc_internal {

#if defined(__x86_64__) || defined(__i386__)
#define VELBRANT_STC_WIDE 1
#endif

/**
 * The forward pass of StcEmbed: path bit s of element i (byte s / 8 of its kStcStates / 8) set when state s took
 * stego bit 1; states receives the last costs. Returns what the renormalisations took off. The portable pass and,
 * on x86, the ones with AVX2 and with AVX-512 for processors that have them give the same bits and costs.
 */
double ForwardPortable(const uint8_t* cover, const float* cost, std::size_t n, const uint8_t* message, std::size_t m,
                       uint8_t* path, float* states);
#ifdef VELBRANT_STC_WIDE
double ForwardWide(const uint8_t* cover, const float* cost, std::size_t n, const uint8_t* message, std::size_t m,
                   uint8_t* path, float* states);
/** The same with AVX-512. */
double ForwardWide512(const uint8_t* cover, const float* cost, std::size_t n, const uint8_t* message, std::size_t m,
                      uint8_t* path, float* states);
#endif
/** Whether StcEmbed takes ForwardWide, and whether ForwardWide512. */
bool UsesWide();
bool UsesWide512();

} // namespace stc_internal

/** The m syndrome bits (one a byte) of n stego bits that bit(i) gives, in one pass; m <= n. */
template <class Bit> void StcSyndrome(std::size_t n, std::size_t m, Bit&& bit, uint8_t* message)
{
    uint32_t state = 0;
    std::size_t i = 0;
    for (std::size_t j = 0; j < m; ++j) {
        const std::size_t end = StcBlockStart(j + 1, n, m);
        // Without a branch: the bits of a stego word are as good as random.
        for (std::size_t k = 0; i < end; ++i, ++k)
            state ^= StcColumn(k) & (0u - static_cast<uint32_t>(bit(i) ? 1u : 0u));
        message[j] = static_cast<uint8_t>(state & 1u);
        state >>= 1;
    }
}
