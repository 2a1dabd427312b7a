#include "crypto/VCserpent.h"
#include "crypto/gcrypt_oracle.h"
#include "support/bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using testbytes::FromHex;
using testbytes::RandomBytes;

Bytes Reversed(Bytes b)
{
    std::reverse(b.begin(), b.end());
    return b;
}

Bytes Encrypt(const TVC_serpent& c, const Bytes& block)
{
    Bytes out(16);
    c.EncryptBlock(block.data(), out.data());
    return out;
}

Bytes Decrypt(const TVC_serpent& c, const Bytes& block)
{
    Bytes out(16);
    c.DecryptBlock(block.data(), out.data());
    return out;
}

#if VELBRANT_HAVE_GCRYPT
int GcryptAlgo(uint32_t sizeBits)
{
    switch (sizeBits) {
    case 128:
        return GCRY_CIPHER_SERPENT128;
    case 192:
        return GCRY_CIPHER_SERPENT192;
    default:
        return GCRY_CIPHER_SERPENT256;
    }
}

// Seeds are fixed so that a failure can be replayed; the test log shows them.
std::mt19937_64 SeededRng(const char* name, uint64_t seed)
{
    testing::Test::RecordProperty(name, std::to_string(seed));
    std::cout << name << " = " << seed << '\n';
    return std::mt19937_64(seed);
}
#endif

struct KnownAnswer
{
    uint32_t sizeBits;
    const char* key;
    const char* plain;
    const char* cipher;
    bool numberForm; // hex written most significant digit first, so memory order is reversed
};

const KnownAnswer kKnownAnswers[] = {
    {128, "ff ee dd cc bb aa 99 88 77 66 55 44 33 22 11 00", "10 32 54 76 98 ba dc fe ef cd ab 89 67 45 23 01",
     "d5 ba a0 0a 4b b9 d8 a7 c9 81 c8 dc 90 d8 9d 92", false},
    {192, "88 99 aa bb cc dd ee ff ff ee dd cc bb aa 99 88 77 66 55 44 33 22 11 00",
     "10 32 54 76 98 ba dc fe ef cd ab 89 67 45 23 01", "da 86 08 42 b7 20 80 2b f4 04 a4 c7 10 34 87 9a", false},
    {256, "00 11 22 33 44 55 66 77 88 99 aa bb cc dd ee ff ff ee dd cc bb aa 99 88 77 66 55 44 33 22 11 00",
     "10 32 54 76 98 ba dc fe ef cd ab 89 67 45 23 01", "93 df 9a 3c af e3 87 bd 99 9e eb e3 93 a1 7f ca", false},
    {128, "00112233445566778899aabbccddeeff", "0123456789abcdeffedcba9876543210", "929dd890dcc881c9a7d8b94b0aa0bad5",
     true},
};

} // namespace

TEST(Serpent, KnownAnswers)
{
    TVC_serpent c;
    for (const KnownAnswer& row : kKnownAnswers) {
        SCOPED_TRACE(row.key);
        Bytes key = FromHex(row.key), plain = FromHex(row.plain), cipher = FromHex(row.cipher);
        if (row.numberForm) {
            // Bytes in written order are a different key and block altogether.
            c.SetupKey(key.data(), row.sizeBits);
            EXPECT_NE(Encrypt(c, plain), cipher);
            key = Reversed(key);
            plain = Reversed(plain);
            cipher = Reversed(cipher);
        }
        c.SetupKey(key.data(), row.sizeBits);
        EXPECT_EQ(Encrypt(c, plain), cipher);
        EXPECT_EQ(Decrypt(c, cipher), plain);
#if VELBRANT_HAVE_GCRYPT
        // The oracle agrees on byte order, so the random cross-checks below mean something.
        EXPECT_EQ(GcryptEcbEncrypt(GcryptAlgo(row.sizeBits), key, plain), cipher);
#endif
    }
}

TEST(Serpent, SelfTestPasses)
{
    EXPECT_TRUE(TVC_serpent::RunSelfTest());
}

#if VELBRANT_HAVE_GCRYPT
// A key shorter than 256 bits is its whole bytes, a single 1 bit at position sizeBits, then zeros;
// key bits past the last whole byte are ignored. Each row names the 256-bit key it must equal.
TEST(Serpent, ShortKeyEqualsItsPaddedFullKey)
{
    // Every byte has a non-zero low nibble, so a partial byte that leaks into the key shows.
    const Bytes source = FromHex("3b 9f 07 c4 51 e8 2a 6d 9d f3 1c 47 b6 05 d9 82 "
                                 "7e 24 cb 68 13 fa 5f a3 e7 3c 81 d4 29 96 4b 0f");
    struct Row
    {
        uint32_t sizeBits;
        std::size_t bytesKept;
        uint8_t markerByte; // the byte after them, holding the 1 bit
    };
    const Row rows[] = {{4, 0, 0x10},    {12, 1, 0x10},   {64, 8, 0x01},   {68, 8, 0x10},   {128, 16, 0x01},
                        {132, 16, 0x10}, {136, 17, 0x01}, {192, 24, 0x01}, {200, 25, 0x01}, {252, 31, 0x10}};
    auto rng = SeededRng("short_key_seed", 0x5e2f3a1c);
    const Bytes blocks = RandomBytes(rng, 4 * 16);
    TVC_serpent c;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.sizeBits);
        Bytes full(32, 0);
        std::copy_n(source.begin(), row.bytesKept, full.begin());
        full[row.bytesKept] = row.markerByte;
        const Bytes expected = GcryptEcbEncrypt(GCRY_CIPHER_SERPENT256, full, blocks);
        c.SetupKey(source.data(), row.sizeBits);
        Bytes got(blocks.size());
        for (std::size_t i = 0; i < blocks.size(); i += 16)
            c.EncryptBlock(blocks.data() + i, got.data() + i);
        EXPECT_EQ(got, expected);
    }
}
#endif

TEST(Serpent, SixtyFourBitKeyIsNotZeroPadded)
{
    const Bytes key = FromHex("3b 9f 07 c4 51 e8 2a 6d 9d 00 00 00 00 00 00 00");
    const Bytes block(16, 0x42);
    TVC_serpent c;
    c.SetupKey(key.data(), 64);
    const Bytes as64 = Encrypt(c, block);
    c.SetupKey(key.data(), 128);
    EXPECT_NE(as64, Encrypt(c, block)) << "the 1 bit stands at position 64, not 128";
    c.SetupKey(key.data(), 68);
    EXPECT_NE(as64, Encrypt(c, block)) << "68 bits moves the 1 bit to position 68";
}
