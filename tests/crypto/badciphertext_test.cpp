// Cipher text a user may paste by mistake: each row gives the text, the message the user sees, and shows that
// nothing came back to replace the open text and that the cipher component is keyed as before.

#include "crypto/VCrijndael.h"
#include "crypto/VCserpent.h"
#include "crypto/VCtwofish.h"
#include "crypto/message.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

namespace {

std::unique_ptr<TVC_blockcipher128> MakeCipher(int which)
{
    if (which == 0)
        return std::make_unique<TVC_rijndael>();
    if (which == 1)
        return std::make_unique<TVC_twofish>();
    return std::make_unique<TVC_serpent>();
}

std::string Probe(const TVC_blockcipher128& cipher)
{
    const std::string block = "probe block 0123";
    std::string out(16, '\0');
    cipher.EncryptBlock(block.data(), out.data());
    return out;
}

std::string Repeat(const std::string& piece, std::size_t bytes)
{
    std::string text;
    text.reserve(bytes + piece.size());
    while (text.size() < bytes)
        text += piece;
    return text;
}

struct BadCipherText
{
    const char* label;
    std::string text;
    CipherRefusal refusal;
};

TEST(BadCipherText, IsRefusedWithTheCommandsMessageAndChangesNothing)
{
    const Digest key = CalculateDigest("a diary of ticked boxes");
    std::mt19937 rng(1);
    for (int which = 0; which < 3; ++which) {
        const auto cipher = MakeCipher(which);
        SCOPED_TRACE(cipher->Algorithm());
        // 20 bytes: two blocks, 44 characters ending in one "=".
        const std::string valid = EncryptMessage(*cipher, key, "twenty bytes of text", rng).printable;
        ASSERT_EQ(valid.size(), 44u);
        const std::string noisy = Repeat("Lorem ipsum dolor sit amet, consectetur adipiscing elit. ", 10u << 20);

        const BadCipherText rows[] = {
            {"nothing", "", CipherRefusal::EmptyCipherText},
            {"a lone =", "=", CipherRefusal::EmptyCipherText},
            {"= before the data", "=" + valid, CipherRefusal::EmptyCipherText},
            {"only spaces and line breaks", " \r\n\t \n\r ", CipherRefusal::EmptyCipherText},
            {"punctuation only", "!?*#-_.,;:", CipherRefusal::EmptyCipherText},
            {"one group missing", valid.substr(0, 20) + valid.substr(24), CipherRefusal::WrongCipherTextSize},
            {"one character missing", valid.substr(1), CipherRefusal::WrongCipherTextSize},
            {"a last group without its =", valid.substr(0, 43), CipherRefusal::WrongCipherTextSize},
            {"a block of zeros", std::string(21, 'A') + "A==", CipherRefusal::NotValidAfterDecrypting},
            {"10 MB of prose", noisy, CipherRefusal::WrongCipherTextSize},
        };
        for (const BadCipherText& row : rows) {
            SCOPED_TRACE(row.label);
            cipher->SetupKey(key.data(), 64);
            const std::string before = Probe(*cipher);
            const DecryptOutcome outcome = DecryptMessage(*cipher, key, row.text);
            EXPECT_FALSE(outcome.ok);
            EXPECT_EQ(outcome.refusal, row.refusal);
            EXPECT_EQ(outcome.plain, "");
            EXPECT_EQ(Probe(*cipher), before);
        }
    }
}

// The same size of real cipher text goes through whole, and the count is in bytes.
TEST(BadCipherText, TenMegabytesOfRealCipherTextDecrypt)
{
    const Digest key = CalculateDigest("a diary of ticked boxes");
    TVC_serpent cipher;
    std::mt19937 rng(2);
    const std::string plain = Repeat("Gr\xC3\xBC\xC3\x9F"
                                     "e aus dem Park.\n",
                                     7500000);
    const EncryptOutcome encrypted = EncryptMessage(cipher, key, plain, rng);
    ASSERT_TRUE(encrypted.ok);
    ASSERT_GE(encrypted.printable.size(), 10000000u);
    const DecryptOutcome outcome = DecryptMessage(cipher, key, encrypted.printable);
    ASSERT_TRUE(outcome.ok);
    EXPECT_EQ(outcome.refusal, CipherRefusal::None);
    EXPECT_EQ(outcome.plain, plain);
}

} // namespace
