#include "crypto/message.h"

#include "crypto/base64.h"

#include <algorithm>
#include <cstdint>

namespace {
constexpr std::size_t kBlock = TVC_blockcipher128::kBlockBytes;
constexpr std::size_t kLineLength = 80;
constexpr uint32_t kKeyBits = 64;
} // namespace

std::string SplitToLines(std::string_view text, std::size_t n)
{
    // A zero width would never finish; nothing sensible to cut, so the text stays whole.
    if (n == 0 || text.size() <= n)
        return std::string(text);
    std::string out;
    out.reserve(text.size() + text.size() / n);
    for (std::size_t pos = 0; pos < text.size(); pos += n) {
        if (pos > 0)
            out.push_back('\r');
        out.append(text.substr(pos, n));
    }
    return out;
}

std::string CheckDecryptedText(std::string_view bytes)
{
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<uint8_t>(bytes[i]);
        if (b == 0)
            return std::string(bytes.substr(0, i));
        if (b < 32 && b != 9 && b != 10 && b != 13)
            return {};
    }
    return std::string(bytes);
}

std::string PrintableCipherText(std::string_view cipherBytes)
{
    return SplitToLines(Base64Encode(cipherBytes), kLineLength);
}

CipherBytesOutcome CipherBytesToHide(std::string_view printable)
{
    CipherBytesOutcome outcome;
    outcome.bytes = Base64DecodeLenient(printable);
    if (outcome.bytes.empty()) {
        outcome.ok = true;
        return outcome;
    }
    // Words typed on the page read leniently as some bytes too; cipher text is only the alphabet in lines.
    const bool onlyCipherCharacters = std::all_of(printable.begin(), printable.end(), [](char c) {
        return Base64Value(c) >= 0 || c == '=' || c == ' ' || c == '\t' || c == '\r' || c == '\n';
    });
    outcome.ok = onlyCipherCharacters && outcome.bytes.size() % kBlock == 0;
    if (!outcome.ok)
        outcome.bytes.clear();
    return outcome;
}

EncryptOutcome EncryptMessage(TVC_blockcipher128& cipher, const Digest& digest, std::string_view plain,
                              std::mt19937& rng)
{
    EncryptOutcome outcome;
    if (plain.empty()) {
        outcome.refusal = CipherRefusal::EmptyPlainText;
        return outcome;
    }
    cipher.SetupKey(digest.data(), kKeyBits);

    const std::size_t length = plain.size();
    const std::size_t blocks = (length + kBlock - 1) / kBlock;
    std::string cipherBytes(blocks * kBlock, '\0');
    TVC_blockcipher128::Block block;
    for (std::size_t k = 0; k < blocks; ++k) {
        for (std::size_t j = 0; j < kBlock; ++j) {
            const std::size_t i = k * kBlock + j;
            if (i < length)
                block[j] = static_cast<uint8_t>(plain[i]);
            else if (i == length)
                block[j] = 0; // the terminator; a length that fills its last block has none
            else
                block[j] = static_cast<uint8_t>(rng() & 0xFF);
        }
        cipher.EncryptBlock(block.data(), cipherBytes.data() + k * kBlock);
    }
    SecureWipe(block.data(), block.size());

    outcome.ok = true;
    outcome.printable = PrintableCipherText(cipherBytes);
    return outcome;
}

DecryptOutcome DecryptMessage(TVC_blockcipher128& cipher, const Digest& digest, std::string_view printable)
{
    DecryptOutcome outcome;
    const std::string cipherBytes = Base64DecodeLenient(printable);
    if (cipherBytes.empty()) {
        outcome.refusal = CipherRefusal::EmptyCipherText;
        return outcome;
    }
    // The key is set up before the size is judged, as the window does: a wrong size leaves it keyed.
    cipher.SetupKey(digest.data(), kKeyBits);
    if (cipherBytes.size() % kBlock != 0) {
        outcome.refusal = CipherRefusal::WrongCipherTextSize;
        return outcome;
    }

    std::string plainBytes(cipherBytes.size(), '\0');
    for (std::size_t pos = 0; pos < cipherBytes.size(); pos += kBlock)
        cipher.DecryptBlock(cipherBytes.data() + pos, plainBytes.data() + pos);
    std::string text = CheckDecryptedText(plainBytes);
    SecureWipe(plainBytes.data(), plainBytes.size());

    if (text.empty()) {
        outcome.refusal = CipherRefusal::NotValidAfterDecrypting;
        return outcome;
    }
    outcome.ok = true;
    outcome.plain = std::move(text);
    return outcome;
}
