#include "crypto/VCrijndael.h"
#include "crypto/gcrypt_oracle.h"
#include "support/bytes.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iostream>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using testbytes::FromHex;
using testbytes::RandomBytes;
using Block = TVC_blockcipher128::Block;

constexpr uint64_t kSeed = 0x7665'6c62'7261'6e74; // "velbrant"

Block ToBlock(const Bytes& b)
{
    Block out{};
    std::memcpy(out.data(), b.data(), out.size());
    return out;
}

std::mt19937_64 SeededRng(const std::string& what)
{
    std::cout << "[ seed     ] " << what << ": mt19937_64 seed 0x" << std::hex << kSeed << std::dec << '\n';
    ::testing::Test::RecordProperty("seed", std::to_string(kSeed));
    return std::mt19937_64(kSeed);
}

struct KnownAnswer
{
    uint32_t sizeBits;
    const char* key;
    const char* plain;
    const char* cipher;
};

TEST(Rijndael, KnownAnswers)
{
    // Hexadecimal bytes in memory order. The first three rows are the stored self-test vectors,
    // the last is FIPS-197 Appendix C.1.
    const KnownAnswer rows[] = {
        {128, "00 01 02 03 05 06 07 08 0a 0b 0c 0d 0f 10 11 12", "50 68 12 a4 5f 08 c8 89 b9 7f 59 80 03 8b 83 59",
         "d8 f5 32 53 82 89 ef 7d 06 b5 06 a4 fd 5b e9 c9"},
        {192, "a0 a1 a2 a3 a5 a6 a7 a8 aa ab ac ad af b0 b1 b2 b4 b5 b6 b7 b9 ba bb bc",
         "4f 1c 76 9d 1e 5b 05 52 c7 ec a8 4d ea 26 a5 49", "f3 84 72 10 d5 39 1e 23 60 60 8e 5a cb 56 05 81"},
        {256, "00 01 02 03 05 06 07 08 0a 0b 0c 0d 0f 10 11 12 14 15 16 17 19 1a 1b 1c 1e 1f 20 21 23 24 25 26",
         "5e 25 ca 78 f0 de 55 80 25 24 d3 8d a3 fe 44 56", "e8 b7 2b 4e 8b e2 43 43 8c 9f ff 1f 0e 20 58 72"},
        {128, "00 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f", "00 11 22 33 44 55 66 77 88 99 aa bb cc dd ee ff",
         "69 c4 e0 d8 6a 7b 04 30 d8 cd b7 80 70 b4 c5 5a"},
    };
    for (const KnownAnswer& row : rows) {
        SCOPED_TRACE(row.key);
        const Bytes key = FromHex(row.key);
        ASSERT_EQ(key.size() * 8, row.sizeBits);
        const Block plain = ToBlock(FromHex(row.plain));
        const Block cipher = ToBlock(FromHex(row.cipher));
        TVC_rijndael c;
        c.SetupKey(key.data(), row.sizeBits);
        Block out{};
        c.EncryptBlock(plain.data(), out.data());
        EXPECT_EQ(out, cipher);
        c.DecryptBlock(cipher.data(), out.data());
        EXPECT_EQ(out, plain);
    }
}

TEST(Rijndael, SelfTestPasses)
{
    EXPECT_TRUE(TVC_rijndael::RunSelfTest());
}

// A key of sizeBits bits is AES under the first usedBytes key bytes followed by zero bytes up to
// the AES key length of algo.
struct KeyRule
{
    uint32_t sizeBits;
    std::size_t usedBytes;
    int algo;
    int pairs;
};

std::size_t AesKeyBytes(int algo)
{
    return algo == GCRY_CIPHER_AES128 ? 16 : algo == GCRY_CIPHER_AES192 ? 24 : 32;
}

void PrintTo(const KeyRule& r, std::ostream* os)
{
    *os << r.sizeBits << " bits";
}

class RijndaelKeyRule : public ::testing::TestWithParam<KeyRule>
{
};

// Each pair has its own random 32-byte key buffer, so bytes beyond the key size are random and
// must not leak into the schedule. Decryption is checked against the oracle's cipher text.
TEST_P(RijndaelKeyRule, MatchesLibgcrypt)
{
    const KeyRule rule = GetParam();
    std::mt19937_64 rng = SeededRng("key rule " + std::to_string(rule.sizeBits) + " bits");
    TVC_rijndael c;
    int encryptMismatches = 0;
    int decryptMismatches = 0;
    int firstBad = -1;
    for (int i = 0; i < rule.pairs; ++i) {
        const Bytes key = RandomBytes(rng, 32);
        const Bytes plain = RandomBytes(rng, 16);
        Bytes oracleKey(key.begin(), key.begin() + static_cast<std::ptrdiff_t>(rule.usedBytes));
        oracleKey.resize(AesKeyBytes(rule.algo), 0);
        const Bytes expected = GcryptEcbEncrypt(rule.algo, oracleKey, plain);

        c.SetupKey(key.data(), rule.sizeBits);
        Bytes out(16);
        c.EncryptBlock(plain.data(), out.data());
        const bool encBad = out != expected;
        c.DecryptBlock(expected.data(), out.data());
        const bool decBad = out != plain;
        encryptMismatches += encBad;
        decryptMismatches += decBad;
        if ((encBad || decBad) && firstBad < 0)
            firstBad = i;
    }
    EXPECT_EQ(encryptMismatches, 0) << "of " << rule.pairs << " pairs; first bad pair " << firstBad;
    EXPECT_EQ(decryptMismatches, 0) << "of " << rule.pairs << " pairs; first bad pair " << firstBad;
}

const KeyRule kKeyRules[] = {
    // The program's own key: 8 digest bytes, then 8 zero bytes.
    KeyRule{64, 8, GCRY_CIPHER_AES128, 10000},
    KeyRule{128, 16, GCRY_CIPHER_AES128, 10000},
    KeyRule{192, 24, GCRY_CIPHER_AES192, 10000},
    KeyRule{256, 32, GCRY_CIPHER_AES256, 10000},
    // Below 8 bits no whole byte is left: the all-zero key.
    KeyRule{4, 0, GCRY_CIPHER_AES128, 50},
    KeyRule{12, 1, GCRY_CIPHER_AES128, 200},
    // Only whole bytes count: 68 bits is the 64-bit cipher.
    KeyRule{68, 8, GCRY_CIPHER_AES128, 1000},
    KeyRule{132, 16, GCRY_CIPHER_AES128, 1000},
    KeyRule{136, 17, GCRY_CIPHER_AES192, 1000},
    KeyRule{188, 23, GCRY_CIPHER_AES192, 200},
    KeyRule{196, 24, GCRY_CIPHER_AES192, 200},
    KeyRule{200, 25, GCRY_CIPHER_AES256, 1000},
    KeyRule{252, 31, GCRY_CIPHER_AES256, 200},
};

INSTANTIATE_TEST_SUITE_P(Rijndael, RijndaelKeyRule, ::testing::ValuesIn(kKeyRules),
                         [](const ::testing::TestParamInfo<KeyRule>& info) {
                             return "bits" + std::to_string(info.param.sizeBits);
                         });

TEST(Rijndael, EveryKeySizeInvertsAndWorksInPlace)
{
    std::mt19937_64 rng = SeededRng("round trip");
    for (uint32_t bits = 4; bits <= 256; bits += 4) {
        SCOPED_TRACE(bits);
        const Bytes key = RandomBytes(rng, 32);
        TVC_rijndael c;
        c.SetupKey(key.data(), bits);
        for (int i = 0; i < 16; ++i) {
            const Block plain = ToBlock(RandomBytes(rng, 16));
            Block cipher{};
            c.EncryptBlock(plain.data(), cipher.data());
            EXPECT_NE(cipher, plain);
            Block inPlace = plain;
            c.EncryptBlock(inPlace.data(), inPlace.data());
            EXPECT_EQ(inPlace, cipher);

            Block back{};
            c.DecryptBlock(cipher.data(), back.data());
            EXPECT_EQ(back, plain);
            c.DecryptBlock(inPlace.data(), inPlace.data());
            EXPECT_EQ(inPlace, plain);
        }
    }
}

TEST(Rijndael, RekeyLeavesNoTraceOfLongerKey)
{
    std::mt19937_64 rng = SeededRng("rekey");
    const Bytes longKey = RandomBytes(rng, 32);
    const Bytes key = RandomBytes(rng, 32);
    const Block plain = ToBlock(RandomBytes(rng, 16));

    TVC_rijndael fresh;
    fresh.SetupKey(key.data(), 64);
    Block expected{};
    fresh.EncryptBlock(plain.data(), expected.data());

    TVC_rijndael reused;
    reused.SetupKey(longKey.data(), 256);
    reused.SetupKey(key.data(), 64);
    Block out{};
    reused.EncryptBlock(plain.data(), out.data());
    EXPECT_EQ(out, expected);
    reused.DecryptBlock(expected.data(), out.data());
    EXPECT_EQ(out, plain);
    EXPECT_EQ(reused.StartBlock(), fresh.StartBlock());
}

TEST(Rijndael, SetupKeyStartBlock)
{
    std::mt19937_64 rng = SeededRng("start block");
    const Bytes key = RandomBytes(rng, 32);
    const Block iv = ToBlock(RandomBytes(rng, 16));
    TVC_rijndael c;

    c.SetupKey(key.data(), 64);
    const Block zero{};
    Block encryptedZero{};
    c.EncryptBlock(zero.data(), encryptedZero.data());
    EXPECT_EQ(c.StartBlock(), encryptedZero);
    EXPECT_EQ(c.ChainBlock(), encryptedZero);

    c.SetupKey(key.data(), 64, iv.data());
    EXPECT_EQ(c.StartBlock(), iv);
    EXPECT_EQ(c.ChainBlock(), iv);
}

// Every way into the wiped state: KeyReady false, both blocks 0xFF, and the block functions
// refuse to run without touching their output.
TEST(Rijndael, WipedStateRefusesBlocks)
{
    const Bytes key(32, 0x5A);
    struct Way
    {
        const char* name;
        std::function<void(TVC_rijndael&)> reach;
    };
    const Way ways[] = {
        {"fresh object", [](TVC_rijndael&) {}},
        {"WipeKey after a key and a chained run",
         [&](TVC_rijndael& c) {
             c.SetupKey(key.data(), 128);
             uint8_t data[40] = {};
             c.CBCEncrypt(data, data, sizeof data);
             c.WipeKey();
         }},
        {"re-key with a rejected size",
         [&](TVC_rijndael& c) {
             c.SetupKey(key.data(), 64);
             EXPECT_THROW(c.SetupKey(key.data(), 260), EVC_cipher);
         }},
    };
    Block allFF;
    allFF.fill(0xFF);
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        TVC_rijndael c;
        way.reach(c);
        EXPECT_FALSE(c.KeyReady());
        EXPECT_EQ(c.StartBlock(), allFF);
        EXPECT_EQ(c.ChainBlock(), allFF);

        using BlockFn = void (TVC_rijndael::*)(const void*, void*) const;
        for (BlockFn fn : {&TVC_rijndael::EncryptBlock, &TVC_rijndael::DecryptBlock}) {
            Block in;
            in.fill(0x11);
            Block out;
            out.fill(0xA5);
            const Block untouched = out;
            try {
                (c.*fn)(in.data(), out.data());
                ADD_FAILURE() << "no exception";
            } catch (const EVC_blockcipher& e) {
                EXPECT_STREQ(e.what(), "Cipher not initialized");
            }
            EXPECT_EQ(out, untouched);
        }
    }
}

} // namespace
