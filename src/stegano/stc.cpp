/*
 * Chooses the stego bits of least total cost whose syndrome is the message, by a Viterbi search
 * over 128 states. A forward pass goes through the cover in order, keeps the cheapest cost of
 * reaching each state and records in path which bit that took. StcEmbed then starts from the
 * cheapest final state and follows path backwards, writing stego from the last element to the
 * first. Both directions must use the same block starts and columns, or the walk back would follow
 * states the forward pass never joined.
 */
#include "stegano/stc.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>

namespace stc_internal {

double ForwardPortable(const uint8_t* cover, const float* cost, std::size_t n, const uint8_t* message, std::size_t m,
                       uint8_t* path, float* states)
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    alignas(64) std::array<float, kStcStates> now;
    alignas(64) std::array<float, kStcStates> next;
    now.fill(inf);
    // The syndrome starts at zero, so only state 0 can be reached; infinity marks the others.
    now[0] = 0.0f;
    double total = 0.0;
    std::size_t i = 0;
    for (std::size_t j = 0; j < m; ++j) {
        // Block lengths differ when m does not divide n: 10 elements and 4 message bits give
        // starts 0, 2, 5 and 7. The column index k begins again at 0 in each block.
        const std::size_t end = StcBlockStart(j + 1, n, m);
        for (std::size_t k = 0; i < end; ++i, ++k) {
            const uint32_t column = StcColumn(k);
            const float c = cost[i];
            const float keep = cover[i] != 0 ? c : 0.0f; // stego bit 0
            const float flip = cover[i] != 0 ? 0.0f : c; // stego bit 1
            uint8_t* bits = path + i * (kStcStates / 8);
            for (int s = 0; s < kStcStates; ++s) {
                const float a = now[s] + keep;
                // A stego bit of 1 adds the column by XOR, which undoes itself, so state s was
                // reached from s ^ column. The first column of a block is 79, so state 0 comes
                // from state 79.
                const float b = now[s ^ column] + flip;
                // A tie takes stego bit 0, and so does a state unreachable both ways, as infinity
                // is not below infinity. Another forward pass must break ties alike to give the
                // same path.
                const bool one = b < a;
                next[s] = one ? b : a;
                // Bits are only ever set here, so path has to be zeroed beforehand.
                bits[s >> 3] = static_cast<uint8_t>(bits[s >> 3] | (uint32_t{one} << (s & 7)));
            }
            now.swap(next);
        }
        // Row j is complete: only the states whose lowest bit is message bit j go on, shifted down by one.
        const int bit = message[j] != 0 ? 1 : 0;
        float least = inf;
        for (int s = 0; s < kStcStates / 2; ++s) {
            // For message bit 1, state 5 becomes state 2; states with the other lowest bit are
            // dropped.
            next[s] = now[2 * s + bit];
            least = std::min(least, next[s]);
        }
        // Taking off the least cost keeps the floats small on long covers, where adding a small
        // cost to a large sum would lose it. The double total carries what was removed.
        for (int s = 0; s < kStcStates / 2; ++s)
            next[s] -= least;
        // After the shift the highest bit is clear until the next block sets it, so the upper half
        // cannot be reached yet.
        for (int s = kStcStates / 2; s < kStcStates; ++s)
            next[s] = inf;
        total += least;
        now.swap(next);
    }
    std::copy(now.begin(), now.end(), states);
    return total;
}

bool UsesWide()
{
#ifdef VELBRANT_STC_WIDE
    static const bool wide = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return wide;
#else
    return false;
#endif
}

bool UsesWide512()
{
#ifdef VELBRANT_STC_WIDE
    static const bool wide = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx512f") != 0;
    }();
    return wide;
#else
    return false;
#endif
}

} // namespace stc_internal

double StcEmbed(const uint8_t* cover, const float* cost, std::size_t n, const uint8_t* message, std::size_t m,
                uint8_t* stego, std::vector<uint8_t>& path)
{
    using namespace stc_internal;
    // The wide passes write every bit of the path; only the portable one sets bits into it.
    if (UsesWide512() || UsesWide())
        path.resize(n * (kStcStates / 8));
    else
        path.assign(n * (kStcStates / 8), 0);
    alignas(64) std::array<float, kStcStates> states;
#ifdef VELBRANT_STC_WIDE
    double total = UsesWide512() ? ForwardWide512(cover, cost, n, message, m, path.data(), states.data())
                   : UsesWide()  ? ForwardWide(cover, cost, n, message, m, path.data(), states.data())
                                 : ForwardPortable(cover, cost, n, message, m, path.data(), states.data());
#else
    double total = ForwardPortable(cover, cost, n, message, m, path.data(), states.data());
#endif
    // Any final state will do, because the rows past m that it stands for are cut.
    int state = static_cast<int>(std::min_element(states.begin(), states.end()) - states.begin());
    total += states[static_cast<std::size_t>(state)];
    for (std::size_t j = m; j-- > 0;) {
        // Undoes the shift at the end of row j by putting the message bit back: state 2 with bit 1
        // becomes 5 again.
        state = (state << 1) | (message[j] != 0 ? 1 : 0);
        const std::size_t start = StcBlockStart(j, n, m);
        for (std::size_t e = StcBlockStart(j + 1, n, m); e-- > start;) {
            // Both words of the element's bits are loaded before the state is known, so that the walk back
            // waits on a shift and not on a load.
            static_assert(kStcStates == 128);
            const uint8_t* bits = path.data() + e * (kStcStates / 8);
            uint32_t one = 0;
            if constexpr (std::endian::native == std::endian::little) {
                uint64_t words[2];
                std::memcpy(words, bits, sizeof words);
                // Bit 64 of the state picks the word and its low six bits the position: state 70
                // reads bit 6 of words[1].
                const uint64_t word = (state & 64) != 0 ? words[1] : words[0];
                one = static_cast<uint32_t>((word >> (state & 63)) & 1u);
            } else {
                // Reads the same bit by bytes, since a 64-bit load would order them differently
                // here.
                one = (bits[state >> 3] >> (state & 7)) & 1u;
            }
            stego[e] = static_cast<uint8_t>(one);
            // 0u - one is all ones for a 1 and zero for a 0, so the column is taken back out
            // without a branch, leaving the state before this element.
            state ^= static_cast<int>(StcColumn(e - start) & (0u - one));
        }
    }
    return total;
}
