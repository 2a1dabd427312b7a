#pragma once

#include "crypto/VCblockciphers.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <utility>

// A keyed, invertible 128-bit block function for testing the framework on its own: a four-round
// Feistel network on two 64-bit halves with a splitmix-style round function. Not a cipher.
class ToyCipher final : public TVC_blockcipher128
{
public:
    ToyCipher() = default;
    ~ToyCipher() override
    {
        if (KeyReady())
            WipeKey();
    }

    int32_t MaxKeySize() const override { return 256; }

    void WipeKey() override
    {
        m_roundKeys.fill(0);
        TVC_blockcipher128::WipeKey();
    }

    void EncryptBlock(const void* in, void* out) const override
    {
        RequireKey();
        uint64_t l, r;
        Load(in, l, r);
        for (int i = 0; i < kRounds; ++i) {
            l ^= Mix(r ^ m_roundKeys[i]);
            std::swap(l, r);
        }
        Store(out, l, r);
    }

    void DecryptBlock(const void* in, void* out) const override
    {
        RequireKey();
        uint64_t l, r;
        Load(in, l, r);
        for (int i = kRounds - 1; i >= 0; --i) {
            std::swap(l, r);
            l ^= Mix(r ^ m_roundKeys[i]);
        }
        Store(out, l, r);
    }

    /** True while any round key is non-zero: shows whether the schedule was wiped. */
    bool HasSchedule() const
    {
        for (uint64_t k : m_roundKeys)
            if (k != 0)
                return true;
        return false;
    }

protected:
    void ExpandKey(const void* key, uint32_t sizeBits) override
    {
        // Every key bit that the size names counts, including a trailing half byte.
        const auto* p = static_cast<const uint8_t*>(key);
        uint64_t h = 0x243f6a8885a308d3u ^ sizeBits;
        for (uint32_t i = 0; i < (sizeBits + 7) / 8; ++i) {
            uint8_t b = p[i];
            if (i == sizeBits / 8)
                b &= 0xF0;
            h = Mix(h ^ b);
        }
        for (auto& k : m_roundKeys)
            k = h = Mix(h + 0x9e3779b97f4a7c15u);
    }

private:
    static constexpr int kRounds = 4;

    static uint64_t Mix(uint64_t x)
    {
        x ^= x >> 30;
        x *= 0xbf58476d1ce4e5b9u;
        x ^= x >> 27;
        x *= 0x94d049bb133111ebu;
        return x ^ (x >> 31);
    }
    static void Load(const void* in, uint64_t& l, uint64_t& r)
    {
        std::memcpy(&l, in, 8);
        std::memcpy(&r, static_cast<const uint8_t*>(in) + 8, 8);
    }
    static void Store(void* out, uint64_t l, uint64_t r)
    {
        std::memcpy(out, &l, 8);
        std::memcpy(static_cast<uint8_t*>(out) + 8, &r, 8);
    }

    std::array<uint64_t, kRounds> m_roundKeys{};
};
