#include "crypto/VCtwofish.h"
#include "crypto/gcrypt_oracle.h"
#include "support/bytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iostream>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using testbytes::FromHex;
using testbytes::RandomBytes;

constexpr uint64_t kSeed = 0x2f15'8a3c'09d4'e771;

std::mt19937_64 SeededRng(const std::string& what)
{
    std::cout << "[ seed     ] Twofish " << what << ": mt19937_64 seed 0x" << std::hex << kSeed << std::dec << '\n';
    ::testing::Test::RecordProperty("seed", std::to_string(kSeed));
    return std::mt19937_64(kSeed);
}

Bytes Encrypt(const TVC_twofish& c, const Bytes& plain)
{
    Bytes out(plain.size());
    for (std::size_t i = 0; i < plain.size(); i += 16)
        c.EncryptBlock(plain.data() + i, out.data() + i);
    return out;
}

Bytes Decrypt(const TVC_twofish& c, const Bytes& cipherText)
{
    Bytes out(cipherText.size());
    for (std::size_t i = 0; i < cipherText.size(); i += 16)
        c.DecryptBlock(cipherText.data() + i, out.data() + i);
    return out;
}

struct KnownAnswer
{
    uint32_t sizeBits;
    const char* key;
    const char* plain;
    const char* cipher;
};

TEST(Twofish, KnownAnswers)
{
    // Hexadecimal bytes in memory order; words are read little-endian from them. From the Twofish
    // AES submission: ecb_tbl.txt (the first rows of each key length, each key made of the
    // previous plain texts) and ecb_ival.txt (the 0123... keys).
    const KnownAnswer rows[] = {
        {128, "00000000000000000000000000000000", "00000000000000000000000000000000",
         "9f589f5cf6122c32b6bfec2f2ae8c35a"},
        {128, "9f589f5cf6122c32b6bfec2f2ae8c35a", "d491db16e7b1c39e86cb086b789f5419",
         "019f9809de1711858faac3a3ba20fbc3"},
        {128, "d491db16e7b1c39e86cb086b789f5419", "019f9809de1711858faac3a3ba20fbc3",
         "6363977de839486297e661c6c9d668eb"},
        {192, "000000000000000000000000000000000000000000000000", "00000000000000000000000000000000",
         "efa71f788965bd4453f860178fc19101"},
        {192, "efa71f788965bd4453f860178fc191010000000000000000", "88b2b2706b105e36b446bb6d731a1e88",
         "39da69d6ba4997d585b6dc073ca341b2"},
        {192, "88b2b2706b105e36b446bb6d731a1e88efa71f788965bd44", "39da69d6ba4997d585b6dc073ca341b2",
         "182b02d81497ea45f9daacdc29193a65"},
        {192, "0123456789abcdeffedcba98765432100011223344556677", "00000000000000000000000000000000",
         "cfd1d2e5a9be9cdf501f13b892bd2248"},
        {256, "0000000000000000000000000000000000000000000000000000000000000000", "00000000000000000000000000000000",
         "57ff739d4dc92c1bd7fc01700cc8216f"},
        {256, "d43bb7556ea32e46f2a282b7d45b4e0d57ff739d4dc92c1bd7fc01700cc8216f", "90afe91bb288544f2c32dc239b2635e6",
         "6cb4561c40bf0a9705931cb6d408e7fa"},
        {256, "0123456789abcdeffedcba987654321000112233445566778899aabbccddeeff", "00000000000000000000000000000000",
         "37527be0052334b89f0cfccae87cfa20"},
    };
    TVC_twofish cipher;
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.key) + " / " + row.plain);
        const Bytes key = FromHex(row.key);
        ASSERT_EQ(key.size() * 8, row.sizeBits);
        cipher.SetupKey(key.data(), row.sizeBits);
        EXPECT_EQ(Encrypt(cipher, FromHex(row.plain)), FromHex(row.cipher));
        EXPECT_EQ(Decrypt(cipher, FromHex(row.cipher)), FromHex(row.plain));
    }
}

TEST(Twofish, IteratedSelfTestPasses)
{
    EXPECT_TRUE(TVC_twofish::RunSelfTest());
}

struct KeyRule
{
    uint32_t sizeBits;
    std::size_t bytesRead; // leading bytes of the caller's key that count
    uint32_t asBits;       // the Twofish key length they are padded to with zero bytes
};

// Sizes below a Twofish key length are padded with zero bytes; the length is chosen by the size
// in bits, and a trailing half byte is dropped. The key buffer always holds 32 random bytes, so
// any byte read beyond the size shows.
TEST(Twofish, ShortAndOddKeySizesFollowThePaddingRule)
{
    const KeyRule rules[] = {
        {4, 0, 128},    {8, 1, 128},    {60, 7, 128},   {64, 8, 128},   {68, 8, 128},
        {124, 15, 128}, {128, 16, 128}, {132, 16, 192}, {136, 17, 192}, {188, 23, 192},
        {192, 24, 192}, {196, 24, 256}, {200, 25, 256}, {252, 31, 256}, {256, 32, 256},
    };
    std::mt19937_64 rng = SeededRng("key rules");
    TVC_twofish cipher;
    TVC_twofish reference;
    for (const auto& rule : rules) {
        SCOPED_TRACE("key size " + std::to_string(rule.sizeBits));
        const Bytes key = RandomBytes(rng, 32);
        const Bytes plain = RandomBytes(rng, 4 * 16);
        Bytes padded(key.begin(), key.begin() + static_cast<std::ptrdiff_t>(rule.bytesRead));
        padded.resize(rule.asBits / 8, 0);
        cipher.SetupKey(key.data(), rule.sizeBits);
        reference.SetupKey(padded.data(), rule.asBits);
        EXPECT_EQ(Encrypt(cipher, plain), Encrypt(reference, plain));
#if VELBRANT_HAVE_GCRYPT
        if (rule.asBits != 192) {
            const int algo = rule.asBits == 128 ? GCRY_CIPHER_TWOFISH128 : GCRY_CIPHER_TWOFISH;
            EXPECT_EQ(Encrypt(cipher, plain), GcryptEcbEncrypt(algo, padded, plain));
        }
#endif
    }
}

TEST(Twofish, AnObjectKeyedBeforeOthersAreMadeStillEncryptsRightly)
{
    const Bytes zeroKey(16, 0);
    const Bytes zeroBlock(16, 0);
    const Bytes expected = FromHex("9f589f5cf6122c32b6bfec2f2ae8c35a");
    TVC_twofish first;
    first.SetupKey(zeroKey.data(), 128);
    {
        TVC_twofish second;
        const Bytes other = FromHex("0123456789abcdeffedcba9876543210");
        second.SetupKey(other.data(), 128);
        EXPECT_NE(Encrypt(second, zeroBlock), expected);
        EXPECT_EQ(Encrypt(first, zeroBlock), expected);
    }
    EXPECT_EQ(Encrypt(first, zeroBlock), expected);
}

} // namespace
