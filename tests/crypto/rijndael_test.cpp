#include "crypto/VCrijndael.h"
#include "support/bytes.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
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

} // namespace
