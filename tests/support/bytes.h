#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Byte helpers the crypto tests share: vectors written in hex, and seeded random bytes.
namespace testbytes {

using Bytes = std::vector<uint8_t>;

// Pairs of hex digits, either case; spaces between them are skipped.
inline Bytes FromHex(std::string_view hex)
{
    auto value = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
    Bytes out;
    int high = -1;
    for (const char c : hex) {
        if (c == ' ')
            continue;
        if (high < 0) {
            high = value(c);
        } else {
            out.push_back(static_cast<uint8_t>(high << 4 | value(c)));
            high = -1;
        }
    }
    return out;
}

// Lower-case hex, two digits a byte.
inline std::string ToHex(const uint8_t* p, std::size_t n)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < n; ++i) {
        out += digits[p[i] >> 4];
        out += digits[p[i] & 15];
    }
    return out;
}

// n bytes, each the low byte of one draw, so that a printed seed gives the same bytes again.
template <class Rng> Bytes RandomBytes(Rng& rng, std::size_t n)
{
    Bytes out(n);
    for (auto& b : out)
        b = static_cast<uint8_t>(rng());
    return out;
}

} // namespace testbytes
