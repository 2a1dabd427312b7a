// Printable cipher text as a user may paste it: the lenient reader and the Decrypt command of all three ciphers.

#include "crypto/VCrijndael.h"
#include "crypto/VCserpent.h"
#include "crypto/VCtwofish.h"
#include "crypto/base64.h"
#include "crypto/message.h"
#include "fuzzcommon.h"

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>

namespace {

void CheckDecrypt(TVC_blockcipher128& cipher, std::string_view text, const std::string& cipherBytes)
{
    const DecryptOutcome outcome = DecryptMessage(cipher, fuzz::CipherKey(), text);
    if (cipherBytes.empty()) {
        FUZZ_CHECK(!outcome.ok && outcome.refusal == CipherRefusal::EmptyCipherText);
        return;
    }
    if (cipherBytes.size() % 16 != 0) {
        FUZZ_CHECK(!outcome.ok && outcome.refusal == CipherRefusal::WrongCipherTextSize);
        return;
    }
    if (!outcome.ok) {
        FUZZ_CHECK(outcome.refusal == CipherRefusal::NotValidAfterDecrypting && outcome.plain.empty());
        return;
    }
    FUZZ_CHECK(!outcome.plain.empty() && outcome.plain.size() <= cipherBytes.size());
    FUZZ_CHECK(CheckDecryptedText(outcome.plain) == outcome.plain);
    FUZZ_CHECK(outcome.refusal == CipherRefusal::None);

    // Whatever Decrypt accepts, Encrypt must give back as the same text.
    std::mt19937 rng;
    const EncryptOutcome again = EncryptMessage(cipher, fuzz::CipherKey(), outcome.plain, rng);
    FUZZ_CHECK(again.ok);
    const DecryptOutcome back = DecryptMessage(cipher, fuzz::CipherKey(), again.printable);
    FUZZ_CHECK(back.ok && back.plain == outcome.plain);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string cipherBytes = Base64DecodeLenient(text);
    FUZZ_CHECK(cipherBytes.size() <= size / 4 * 3 + 2);
    // The printable form of any bytes must read back as those bytes.
    const std::string printable = PrintableCipherText(cipherBytes);
    FUZZ_CHECK(Base64DecodeLenient(printable) == cipherBytes);
    FUZZ_CHECK(!fuzz::Contains(printable, '\n'));

    // Long-lived, as the window's cipher components are: every run keys them anew.
    static TVC_rijndael rijndael;
    static TVC_twofish twofish;
    static TVC_serpent serpent;
    CheckDecrypt(rijndael, text, cipherBytes);
    CheckDecrypt(twofish, text, cipherBytes);
    CheckDecrypt(serpent, text, cipherBytes);
    return 0;
}
