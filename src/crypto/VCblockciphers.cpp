#include "crypto/VCblockciphers.h"

#include "crypto/base64.h"

#include <cstring>
#include <iterator>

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

namespace {
using ModeStep = void (TVC_blockcipher::*)(const void*, void*, uint32_t);

enum Direction { kEncipher, kDecipher };

// A row for each TVC_ciphermode, a column for each Direction; a value outside the enumeration runs nothing.
constexpr ModeStep kModeSteps[][2] = {
    {&TVC_blockcipher::CBCEncrypt, &TVC_blockcipher::CBCDecrypt},
    {&TVC_blockcipher::CFB8Encrypt, &TVC_blockcipher::CFB8Decrypt},
    {&TVC_blockcipher::CFBBlockEncrypt, &TVC_blockcipher::CFBBlockDecrypt},
    {&TVC_blockcipher::OFBEncrypt, &TVC_blockcipher::OFBDecrypt},
    {&TVC_blockcipher::CTREncrypt, &TVC_blockcipher::CTRDecrypt},
};

void RunMode(TVC_blockcipher& cipher, Direction direction, const void* in, void* out, uint32_t count)
{
    const auto mode = static_cast<std::size_t>(static_cast<uint32_t>(cipher.CipherMode()));
    if (mode < std::size(kModeSteps))
        (cipher.*kModeSteps[mode][direction])(in, out, count);
}
} // namespace

void TVC_blockcipher::EncryptData(const void* in, void* out, uint32_t count)
{
    RunMode(*this, kEncipher, in, out, count);
}

void TVC_blockcipher::DecryptData(const void* in, void* out, uint32_t count)
{
    RunMode(*this, kDecipher, in, out, count);
}

std::string TVC_blockcipher::EncryptText(const std::string& plain)
{
    return EncipherToBase64(plain, [this](const void* in, void* out, uint32_t count) { CFB8Encrypt(in, out, count); });
}

std::string TVC_blockcipher::DecryptText(const std::string& base64)
{
    return DecipherFromBase64(base64, [this](void* data, uint32_t count) { CFB8Decrypt(data, data, count); });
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

// CB := E(CB), then out := in XOR the first length bytes of CB: every OFB block, and the final partial block of
// CBC, CFB-block and OFB alike.
inline void TVC_blockcipher128::OutputFeedback(const uint8_t* in, uint8_t* out, uint32_t length)
{
    EncryptBlock(m_chainBlock.data(), m_chainBlock.data());
    if (out != in)
        std::memmove(out, in, length);
    XorBytes(out, m_chainBlock.data(), length);
}

// K := E(CB), IncrementCounter, out := in XOR the first length bytes of K.
inline void TVC_blockcipher128::CounterStep(const uint8_t* in, uint8_t* out, uint32_t length)
{
    Block k;
    EncryptBlock(m_chainBlock.data(), k.data());
    IncrementCounter();
    if (out != in)
        std::memmove(out, in, length);
    XorBytes(out, k.data(), length);
}

template <class BlockStep, class TailStep>
inline void TVC_blockcipher128::ChainBlocks(const void* in, void* out, uint32_t count, BlockStep block, TailStep tail)
{
    RequireKey();
    auto* src = static_cast<const uint8_t*>(in);
    auto* dst = static_cast<uint8_t*>(out);
    for (uint32_t n = count / kBlockBytes; n > 0; --n) {
        block(src, dst);
        src += kBlockBytes;
        dst += kBlockBytes;
    }
    if (const uint32_t r = count % kBlockBytes)
        tail(src, dst, r);
}

template <class BlockStep>
inline void TVC_blockcipher128::ChainBlocks(const void* in, void* out, uint32_t count, BlockStep block)
{
    ChainBlocks(in, out, count, block,
                [this](const uint8_t* src, uint8_t* dst, uint32_t r) { OutputFeedback(src, dst, r); });
}

// The byte fed back into CB is the cipher byte: the output when enciphering, the input when deciphering.
template <bool Decipher> inline void TVC_blockcipher128::CFB8(const void* in, void* out, uint32_t count)
{
    RequireKey();
    auto* src = static_cast<const uint8_t*>(in);
    auto* dst = static_cast<uint8_t*>(out);
    Block k;
    for (uint32_t i = 0; i < count; ++i) {
        EncryptBlock(m_chainBlock.data(), k.data());
        const uint8_t c = Decipher ? src[i] : static_cast<uint8_t>(src[i] ^ k[0]);
        std::memmove(m_chainBlock.data(), m_chainBlock.data() + 1, kBlockBytes - 1);
        m_chainBlock[kBlockBytes - 1] = c;
        dst[i] = Decipher ? static_cast<uint8_t>(c ^ k[0]) : c;
    }
}

void TVC_blockcipher128::CBCEncrypt(const void* in, void* out, uint32_t count)
{
    ChainBlocks(in, out, count, [this](const uint8_t* src, uint8_t* dst) {
        Block t;
        std::memcpy(t.data(), src, kBlockBytes);
        XorBytes(t.data(), m_chainBlock.data(), kBlockBytes);
        EncryptBlock(t.data(), dst);
        std::memcpy(m_chainBlock.data(), dst, kBlockBytes);
    });
}

void TVC_blockcipher128::CBCDecrypt(const void* in, void* out, uint32_t count)
{
    ChainBlocks(in, out, count, [this](const uint8_t* src, uint8_t* dst) {
        Block kept;
        std::memcpy(kept.data(), src, kBlockBytes);
        DecryptBlock(kept.data(), dst);
        XorBytes(dst, m_chainBlock.data(), kBlockBytes);
        m_chainBlock = kept;
    });
}

void TVC_blockcipher128::CFB8Encrypt(const void* in, void* out, uint32_t count)
{
    CFB8<false>(in, out, count);
}

void TVC_blockcipher128::CFB8Decrypt(const void* in, void* out, uint32_t count)
{
    CFB8<true>(in, out, count);
}

void TVC_blockcipher128::CFBBlockEncrypt(const void* in, void* out, uint32_t count)
{
    ChainBlocks(in, out, count, [this](const uint8_t* src, uint8_t* dst) {
        EncryptBlock(m_chainBlock.data(), m_chainBlock.data());
        XorBytes(m_chainBlock.data(), src, kBlockBytes);
        std::memcpy(dst, m_chainBlock.data(), kBlockBytes);
    });
}

void TVC_blockcipher128::CFBBlockDecrypt(const void* in, void* out, uint32_t count)
{
    ChainBlocks(in, out, count, [this](const uint8_t* src, uint8_t* dst) {
        Block kept;
        std::memcpy(kept.data(), src, kBlockBytes);
        EncryptBlock(m_chainBlock.data(), m_chainBlock.data());
        XorBytes(m_chainBlock.data(), kept.data(), kBlockBytes);
        std::memcpy(dst, m_chainBlock.data(), kBlockBytes);
        m_chainBlock = kept;
    });
}

void TVC_blockcipher128::OFBEncrypt(const void* in, void* out, uint32_t count)
{
    ChainBlocks(in, out, count, [this](const uint8_t* src, uint8_t* dst) { OutputFeedback(src, dst, kBlockBytes); });
}

void TVC_blockcipher128::OFBDecrypt(const void* in, void* out, uint32_t count)
{
    OFBEncrypt(in, out, count);
}

void TVC_blockcipher128::CTREncrypt(const void* in, void* out, uint32_t count)
{
    ChainBlocks(
        in, out, count, [this](const uint8_t* src, uint8_t* dst) { CounterStep(src, dst, kBlockBytes); },
        [this](const uint8_t* src, uint8_t* dst, uint32_t r) { CounterStep(src, dst, r); });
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
