#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// What the crypto benchmarks feed their ciphers: 1 MiB of data, keys and start blocks from one fixed pattern.
inline constexpr std::size_t kDataBytes = 1 << 20;

inline std::vector<uint8_t> Pattern(std::size_t size, uint8_t salt)
{
    std::vector<uint8_t> v(size);
    for (std::size_t i = 0; i < size; ++i)
        v[i] = static_cast<uint8_t>(i * 167 + salt);
    return v;
}
