// The bytes behind the printable cipher text, checked against libgcrypt: each plain block goes
// through the cipher on its own (ECB) under the 64-bit key as the cipher extends it.
#if VELBRANT_HAVE_GCRYPT

#include "crypto/VCrijndael.h"
#include "crypto/VCserpent.h"
#include "crypto/VCtwofish.h"
#include "crypto/base64.h"
#include "crypto/gcrypt_oracle.h"
#include "crypto/message.h"

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

struct Oracle
{
    const char* name;
    std::function<std::unique_ptr<TVC_blockcipher128>()> make;
    int algo;
    // The key libgcrypt needs for the same schedule as our 8 key bytes.
    std::function<Bytes(const Bytes&)> equivalentKey;
};

Bytes ZeroPadded(const Bytes& key8, std::size_t size)
{
    Bytes k = key8;
    k.resize(size, 0);
    return k;
}

const Oracle kOracles[] = {
    {"Rijndael", [] { return std::make_unique<TVC_rijndael>(); }, GCRY_CIPHER_AES128,
     [](const Bytes& k) { return ZeroPadded(k, 16); }},
    {"Twofish", [] { return std::make_unique<TVC_twofish>(); }, GCRY_CIPHER_TWOFISH128,
     [](const Bytes& k) { return ZeroPadded(k, 16); }},
    // Serpent's short-key rule: a single 1 bit after the key, then zeros up to 256 bits.
    {"Serpent", [] { return std::make_unique<TVC_serpent>(); }, GCRY_CIPHER_SERPENT256,
     [](const Bytes& k) {
         Bytes full = k;
         full.push_back(0x01);
         full.resize(32, 0);
         return full;
     }},
};

TEST(MessageOracle, CipherBytesAreLibgcryptEcbOfThePlainBlocks)
{
    constexpr uint32_t kSeed = 4242;
    std::cout << "[ seed     ] mt19937 seed " << kSeed << '\n';
    std::mt19937 textRng(kSeed);
    for (const Oracle& oracle : kOracles) {
        auto cipher = oracle.make();
        for (int trial = 0; trial < 40; ++trial) {
            const std::size_t n = 1 + textRng() % 200;
            std::string text;
            for (std::size_t i = 0; i < n; ++i)
                text += static_cast<char>(32 + textRng() % 224);
            const Digest digest = CalculateDigest("oracle " + std::to_string(trial));
            SCOPED_TRACE(std::string(oracle.name) + ", " + std::to_string(n) + " bytes");

            const uint32_t padSeed = textRng();
            std::mt19937 padRng(padSeed);
            const EncryptOutcome out = EncryptMessage(*cipher, digest, text, padRng);
            ASSERT_TRUE(out.ok);
            const std::string decoded = Base64DecodeLenient(out.printable);
            const Bytes cipherBytes(decoded.begin(), decoded.end());

            // The same blocks rebuilt: message, terminator, pad bytes from an identical generator.
            Bytes plain(text.begin(), text.end());
            if (n % 16 != 0)
                plain.push_back(0);
            std::mt19937 same(padSeed);
            while (plain.size() % 16 != 0)
                plain.push_back(static_cast<uint8_t>(same() & 0xFF));

            const Bytes key8(digest.begin(), digest.begin() + 8);
            EXPECT_EQ(cipherBytes, GcryptEcbEncrypt(oracle.algo, oracle.equivalentKey(key8), plain));
        }
    }
}

} // namespace
#endif
