#include "crypto/VCblockciphers.h"

#include "crypto/base64.h"

#include <cstring>

namespace {
inline void XorBytes(uint8_t* a, const uint8_t* b, uint32_t k)
{
    for (uint32_t i = 0; i < k; ++i)
        a[i] ^= b[i];
}
} // namespace

void SecureWipe(void* data, std::size_t size, uint8_t value)
{
    volatile auto* p = static_cast<volatile uint8_t*>(data);
    for (std::size_t i = 0; i < size; ++i)
        p[i] = value;
}

void TVC_blockcipher::EncryptData(const void* in, void* out, uint32_t count)
{
    switch (CipherMode()) {
    case cmCBC:
        CBCEncrypt(in, out, count);
        break;
    case cmCFB8bit:
        CFB8Encrypt(in, out, count);
        break;
    case cmCFBblock:
        CFBBlockEncrypt(in, out, count);
        break;
    case cmOFB:
        OFBEncrypt(in, out, count);
        break;
    case cmCTR:
        CTREncrypt(in, out, count);
        break;
    }
}

void TVC_blockcipher::DecryptData(const void* in, void* out, uint32_t count)
{
    switch (CipherMode()) {
    case cmCBC:
        CBCDecrypt(in, out, count);
        break;
    case cmCFB8bit:
        CFB8Decrypt(in, out, count);
        break;
    case cmCFBblock:
        CFBBlockDecrypt(in, out, count);
        break;
    case cmOFB:
        OFBDecrypt(in, out, count);
        break;
    case cmCTR:
        CTRDecrypt(in, out, count);
        break;
    }
}

std::string TVC_blockcipher::EncryptText(const std::string& plain)
{
    std::string out(plain.size(), '\0');
    CFB8Encrypt(plain.data(), out.data(), static_cast<uint32_t>(out.size()));
    return Base64Encode(out);
}

std::string TVC_blockcipher::DecryptText(const std::string& base64)
{
    std::string data = DecodeBase64Groups(base64);
    CFB8Decrypt(data.data(), data.data(), static_cast<uint32_t>(data.size()));
    return data;
}

// The base block layer does nothing; TVC_blockcipher128 gives the modes their meaning.
void TVC_blockcipher::CBCEncrypt(const void*, void*, uint32_t) {}
void TVC_blockcipher::CBCDecrypt(const void*, void*, uint32_t) {}
void TVC_blockcipher::CFB8Encrypt(const void*, void*, uint32_t) {}
void TVC_blockcipher::CFB8Decrypt(const void*, void*, uint32_t) {}
void TVC_blockcipher::CFBBlockEncrypt(const void*, void*, uint32_t) {}
void TVC_blockcipher::CFBBlockDecrypt(const void*, void*, uint32_t) {}
void TVC_blockcipher::OFBEncrypt(const void*, void*, uint32_t) {}
void TVC_blockcipher::OFBDecrypt(const void*, void*, uint32_t) {}
void TVC_blockcipher::CTREncrypt(const void*, void*, uint32_t) {}
void TVC_blockcipher::CTRDecrypt(const void*, void*, uint32_t) {}

TVC_blockcipher128::TVC_blockcipher128()
{
    m_startBlock.fill(0xFF);
    m_chainBlock.fill(0xFF);
}

void TVC_blockcipher128::RequireKey() const
{
    if (!KeyReady())
        throw EVC_blockcipher("Cipher not initialized");
}

void TVC_blockcipher128::SetupKey(const void* key, uint32_t sizeBits, const void* iv)
{
    TVC_cipher::SetupKey(key, sizeBits, iv);
    ExpandKey(key, sizeBits);
    if (iv) {
        std::memcpy(m_startBlock.data(), iv, kBlockBytes);
    } else {
        m_startBlock.fill(0);
        EncryptBlock(m_startBlock.data(), m_startBlock.data());
    }
    RestartChain();
}

void TVC_blockcipher128::WipeKey()
{
    SecureWipe(m_startBlock.data(), kBlockBytes, 0xFF);
    SecureWipe(m_chainBlock.data(), kBlockBytes, 0xFF);
    TVC_cipher::WipeKey();
}

void TVC_blockcipher128::RestartChain()
{
    RequireKey();
    m_chainBlock = m_startBlock;
}

void TVC_blockcipher128::ReplaceIV(const void* iv)
{
    RequireKey();
    std::memcpy(m_startBlock.data(), iv, kBlockBytes);
    RestartChain();
}

void TVC_blockcipher128::ReadChainBlock(void* out) const
{
    RequireKey();
    std::memcpy(out, m_chainBlock.data(), kBlockBytes);
}

void TVC_blockcipher128::IncrementCounter()
{
    for (int i = kBlockBytes - 1; i >= 0; --i) {
        if (++m_chainBlock[i] != 0)
            break;
    }
}

// A final partial block is a stream step in CBC, CFB-block and OFB alike: CB := E(CB), XOR.
void TVC_blockcipher128::FinishPartial(const uint8_t* in, uint8_t* out, uint32_t r)
{
    EncryptBlock(m_chainBlock.data(), m_chainBlock.data());
    if (out != in)
        std::memmove(out, in, r);
    XorBytes(out, m_chainBlock.data(), r);
}

void TVC_blockcipher128::CBCEncrypt(const void* in, void* out, uint32_t count)
{
    RequireKey();
    auto* src = static_cast<const uint8_t*>(in);
    auto* dst = static_cast<uint8_t*>(out);
    for (uint32_t n = count / kBlockBytes; n > 0; --n) {
        Block t;
        std::memcpy(t.data(), src, kBlockBytes);
        XorBytes(t.data(), m_chainBlock.data(), kBlockBytes);
        EncryptBlock(t.data(), dst);
        std::memcpy(m_chainBlock.data(), dst, kBlockBytes);
        src += kBlockBytes;
        dst += kBlockBytes;
    }
    if (const uint32_t r = count % kBlockBytes)
        FinishPartial(src, dst, r);
}

void TVC_blockcipher128::CBCDecrypt(const void* in, void* out, uint32_t count)
{
    RequireKey();
    auto* src = static_cast<const uint8_t*>(in);
    auto* dst = static_cast<uint8_t*>(out);
    for (uint32_t n = count / kBlockBytes; n > 0; --n) {
        Block kept;
        std::memcpy(kept.data(), src, kBlockBytes);
        DecryptBlock(kept.data(), dst);
        XorBytes(dst, m_chainBlock.data(), kBlockBytes);
        m_chainBlock = kept;
        src += kBlockBytes;
        dst += kBlockBytes;
    }
    if (const uint32_t r = count % kBlockBytes)
        FinishPartial(src, dst, r);
}

void TVC_blockcipher128::CFB8Encrypt(const void* in, void* out, uint32_t count)
{
    RequireKey();
    auto* src = static_cast<const uint8_t*>(in);
    auto* dst = static_cast<uint8_t*>(out);
    Block k;
    for (uint32_t i = 0; i < count; ++i) {
        EncryptBlock(m_chainBlock.data(), k.data());
        const uint8_t c = src[i] ^ k[0];
        std::memmove(m_chainBlock.data(), m_chainBlock.data() + 1, kBlockBytes - 1);
        m_chainBlock[kBlockBytes - 1] = c;
        dst[i] = c;
    }
}

void TVC_blockcipher128::CFB8Decrypt(const void* in, void* out, uint32_t count)
{
    RequireKey();
    auto* src = static_cast<const uint8_t*>(in);
    auto* dst = static_cast<uint8_t*>(out);
    Block k;
    for (uint32_t i = 0; i < count; ++i) {
        EncryptBlock(m_chainBlock.data(), k.data());
        const uint8_t c = src[i];
        std::memmove(m_chainBlock.data(), m_chainBlock.data() + 1, kBlockBytes - 1);
        m_chainBlock[kBlockBytes - 1] = c;
        dst[i] = c ^ k[0];
    }
}

void TVC_blockcipher128::CFBBlockEncrypt(const void* in, void* out, uint32_t count)
{
    RequireKey();
    auto* src = static_cast<const uint8_t*>(in);
    auto* dst = static_cast<uint8_t*>(out);
    for (uint32_t n = count / kBlockBytes; n > 0; --n) {
        EncryptBlock(m_chainBlock.data(), m_chainBlock.data());
        XorBytes(m_chainBlock.data(), src, kBlockBytes);
        std::memcpy(dst, m_chainBlock.data(), kBlockBytes);
        src += kBlockBytes;
        dst += kBlockBytes;
    }
    if (const uint32_t r = count % kBlockBytes)
        FinishPartial(src, dst, r);
}

void TVC_blockcipher128::CFBBlockDecrypt(const void* in, void* out, uint32_t count)
{
    RequireKey();
    auto* src = static_cast<const uint8_t*>(in);
    auto* dst = static_cast<uint8_t*>(out);
    for (uint32_t n = count / kBlockBytes; n > 0; --n) {
        Block kept;
        std::memcpy(kept.data(), src, kBlockBytes);
        EncryptBlock(m_chainBlock.data(), m_chainBlock.data());
        XorBytes(m_chainBlock.data(), kept.data(), kBlockBytes);
        std::memcpy(dst, m_chainBlock.data(), kBlockBytes);
        m_chainBlock = kept;
        src += kBlockBytes;
        dst += kBlockBytes;
    }
    if (const uint32_t r = count % kBlockBytes)
        FinishPartial(src, dst, r);
}

void TVC_blockcipher128::OFBEncrypt(const void* in, void* out, uint32_t count)
{
    RequireKey();
    auto* src = static_cast<const uint8_t*>(in);
    auto* dst = static_cast<uint8_t*>(out);
    for (uint32_t n = count / kBlockBytes; n > 0; --n) {
        EncryptBlock(m_chainBlock.data(), m_chainBlock.data());
        if (dst != src)
            std::memmove(dst, src, kBlockBytes);
        XorBytes(dst, m_chainBlock.data(), kBlockBytes);
        src += kBlockBytes;
        dst += kBlockBytes;
    }
    if (const uint32_t r = count % kBlockBytes)
        FinishPartial(src, dst, r);
}

void TVC_blockcipher128::OFBDecrypt(const void* in, void* out, uint32_t count)
{
    OFBEncrypt(in, out, count);
}

void TVC_blockcipher128::CTREncrypt(const void* in, void* out, uint32_t count)
{
    RequireKey();
    auto* src = static_cast<const uint8_t*>(in);
    auto* dst = static_cast<uint8_t*>(out);
    Block k;
    for (uint32_t n = count / kBlockBytes; n > 0; --n) {
        EncryptBlock(m_chainBlock.data(), k.data());
        IncrementCounter();
        if (dst != src)
            std::memmove(dst, src, kBlockBytes);
        XorBytes(dst, k.data(), kBlockBytes);
        src += kBlockBytes;
        dst += kBlockBytes;
    }
    if (const uint32_t r = count % kBlockBytes) {
        EncryptBlock(m_chainBlock.data(), k.data());
        IncrementCounter();
        if (dst != src)
            std::memmove(dst, src, r);
        XorBytes(dst, k.data(), r);
    }
}

void TVC_blockcipher128::CTRDecrypt(const void* in, void* out, uint32_t count)
{
    CTREncrypt(in, out, count);
}

bool TVC_blockcipher128::CheckKnownAnswers(TVC_blockcipher128& cipher, std::span<const KnownAnswer> answers)
{
    bool ok = true;
    for (const KnownAnswer& v : answers) {
        uint8_t block[kBlockBytes];
        cipher.SetupKey(v.key, v.sizeBits);
        cipher.EncryptBlock(v.plain, block);
        ok = ok && std::memcmp(block, v.cipher, sizeof block) == 0;
        cipher.DecryptBlock(block, block);
        cipher.WipeKey();
        ok = ok && std::memcmp(block, v.plain, sizeof block) == 0;
    }
    return ok;
}
