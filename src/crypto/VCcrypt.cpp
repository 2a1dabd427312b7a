#include "crypto/VCcrypt.h"

#include "crypto/base64.h"

void TVC_hash::HashText(std::string_view text)
{
    HashBytes(text.data(), static_cast<uint32_t>(text.size()));
}

void TVC_cipher::SetupKey(const void* key, uint32_t sizeBits, const void* iv)
{
    (void)key;
    (void)iv;
    if (m_keyReady)
        WipeKey();
    // The rule is on multiples of 4 bits, not of 8: a 12-bit key passes.
    const auto maxBits = static_cast<uint32_t>(MaxKeySize());
    if (sizeBits == 0 || sizeBits % 4 != 0 || sizeBits > maxBits) {
        m_keyReady = false;
        throw EVC_cipher("Invalid key size");
    }
    m_keyReady = true;
}

void TVC_cipher::WipeKey()
{
    m_keyReady = false;
}

void TVC_cipher::EncryptData(const void* in, void* out, uint32_t count)
{
    (void)in;
    (void)out;
    (void)count;
}

void TVC_cipher::DecryptData(const void* in, void* out, uint32_t count)
{
    (void)in;
    (void)out;
    (void)count;
}

std::string TVC_cipher::EncryptText(const std::string& plain)
{
    return EncipherToBase64(plain, [this](const void* in, void* out, uint32_t count) { EncryptData(in, out, count); });
}

std::string TVC_cipher::DecryptText(const std::string& base64)
{
    return DecipherFromBase64(base64, [this](void* data, uint32_t count) { DecryptData(data, data, count); });
}

std::string DecodeBase64Groups(std::string_view text)
{
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i + 4 <= text.size(); i += 4) {
        int v[4] = {0, 0, 0, 0};
        for (int k = 0; k < 4; ++k) {
            const int d = Base64Value(text[i + k]);
            v[k] = d < 0 ? 0 : d;
        }
        const uint32_t group = (static_cast<uint32_t>(v[0]) << 18) | (static_cast<uint32_t>(v[1]) << 12) |
                               (static_cast<uint32_t>(v[2]) << 6) | static_cast<uint32_t>(v[3]);
        out.push_back(static_cast<char>(group >> 16));
        if (text[i + 2] == '=')
            continue;
        out.push_back(static_cast<char>((group >> 8) & 0xFF));
        if (text[i + 3] == '=')
            continue;
        out.push_back(static_cast<char>(group & 0xFF));
    }
    return out;
}
