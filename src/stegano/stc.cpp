#include "stegano/stc.h"

#include <algorithm>
#include <array>
#include <limits>

namespace {

constexpr int kWordsPerElement = kStcStates / 64;

using States = std::array<float, kStcStates>;

} // namespace

double StcEmbed(const uint8_t* cover, const float* cost, std::size_t n, const uint8_t* message, std::size_t m,
                uint8_t* stego, std::vector<uint64_t>& path)
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    path.assign(n * kWordsPerElement, 0);
    alignas(64) States now;
    alignas(64) States next;
    now.fill(inf);
    now[0] = 0.0f;
    double total = 0.0; // what the renormalisations took off
    std::size_t i = 0;
    for (std::size_t j = 0; j < m; ++j) {
        const std::size_t end = StcBlockStart(j + 1, n, m);
        for (std::size_t k = 0; i < end; ++i, ++k) {
            const uint32_t column = StcColumn(k);
            const float c = cost[i];
            const float keep = cover[i] != 0 ? c : 0.0f; // stego bit 0
            const float flip = cover[i] != 0 ? 0.0f : c; // stego bit 1
            uint64_t* bits = path.data() + i * kWordsPerElement;
            for (int s = 0; s < kStcStates; ++s) {
                const float a = now[s] + keep;
                const float b = now[s ^ column] + flip;
                const bool one = b < a;
                next[s] = one ? b : a;
                bits[s >> 6] |= uint64_t{one} << (s & 63);
            }
            now.swap(next);
        }
        // Row j is complete: only the states whose lowest bit is message bit j go on, shifted down by one.
        const int bit = message[j] != 0 ? 1 : 0;
        float least = inf;
        for (int s = 0; s < kStcStates / 2; ++s) {
            next[s] = now[2 * s + bit];
            least = std::min(least, next[s]);
        }
        for (int s = kStcStates / 2; s < kStcStates; ++s)
            next[s] = inf;
        for (int s = 0; s < kStcStates / 2; ++s)
            next[s] -= least;
        total += least;
        now.swap(next);
    }
    int state = static_cast<int>(std::min_element(now.begin(), now.end()) - now.begin());
    total += now[static_cast<std::size_t>(state)];
    for (std::size_t j = m; j-- > 0;) {
        state = (state << 1) | (message[j] != 0 ? 1 : 0);
        const std::size_t start = StcBlockStart(j, n, m);
        for (std::size_t e = StcBlockStart(j + 1, n, m); e-- > start;) {
            const uint64_t* bits = path.data() + e * kWordsPerElement;
            const bool one = ((bits[state >> 6] >> (state & 63)) & 1u) != 0;
            stego[e] = one ? 1 : 0;
            if (one)
                state ^= static_cast<int>(StcColumn(e - start));
        }
    }
    return total;
}
