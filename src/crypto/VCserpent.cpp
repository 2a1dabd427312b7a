#include "crypto/VCserpent.h"

#include "crypto/VCserpent_sbox.h"
#include "crypto/byteorder.h"

#include <bit>
#include <cstring>

namespace {

// Key-schedule constant: the fractional part of the golden ratio (Serpent AES submission, key schedule).
constexpr uint32_t kPhi = 0x9e3779b9;

using byteorder::LoadLe;
using byteorder::StoreLe;

using Words = std::array<uint32_t, 4>;

struct State
{
    uint32_t x0, x1, x2, x3;

    static State Load(const void* block)
    {
        const auto* p = static_cast<const uint8_t*>(block);
        return {LoadLe(p), LoadLe(p + 4), LoadLe(p + 8), LoadLe(p + 12)};
    }

    void Store(void* block) const
    {
        auto* p = static_cast<uint8_t*>(block);
        StoreLe(p, x0);
        StoreLe(p + 4, x1);
        StoreLe(p + 8, x2);
        StoreLe(p + 12, x3);
    }

    void Mix(const Words& k)
    {
        x0 ^= k[0];
        x1 ^= k[1];
        x2 ^= k[2];
        x3 ^= k[3];
    }

    // The linear transformation followed by the next round key, given as EncryptKey() made it:
    // words 0 and 2 are mixed in before their last rotation, next to operands ready early.
    void LinearMix(const Words& e)
    {
        x0 = std::rotl(x0, 13);
        x2 = std::rotl(x2, 3);
        const uint32_t y1 = std::rotl(x1 ^ x0 ^ x2, 1);
        const uint32_t y3 = std::rotl(x3 ^ x2 ^ (x0 << 3), 7);
        x0 = std::rotl(x0 ^ e[0] ^ y1 ^ y3, 5);
        x2 = std::rotl(x2 ^ e[2] ^ y3 ^ (y1 << 7), 22);
        x1 = y1 ^ e[1];
        x3 = y3 ^ e[3];
    }

    // A round key followed by the inverse linear transformation. The transformation is linear, so
    // the key's share is a constant per word, injected where DecryptKey() says.
    void MixInvLinear(const Words& d)
    {
        const uint32_t y2 = std::rotr(x2, 22) ^ (x3 ^ (x1 << 7) ^ d[2]);
        const uint32_t y0 = std::rotr(x0, 5) ^ (x1 ^ x3 ^ d[0]);
        x3 = std::rotr(x3, 7) ^ d[3] ^ y2 ^ (y0 << 3);
        x1 = std::rotr(x1, 1) ^ d[1] ^ y0 ^ y2;
        x2 = std::rotr(y2, 3);
        x0 = std::rotr(y0, 13);
    }

    template <int Box> void Sbox() { serpent::kSboxCore[Box](x0, x1, x2, x3); }
    template <int Box> void InvSbox() { serpent::kInvSboxCore[Box](x0, x1, x2, x3); }

    Words ToWords() const { return {x0, x1, x2, x3}; }
};

Words Xor(Words a, const Words& b)
{
    for (int j = 0; j < 4; ++j)
        a[j] ^= b[j];
    return a;
}

Words Ones(uint8_t mask)
{
    using serpent::MaskWord;
    return {MaskWord(mask, 0), MaskWord(mask, 1), MaskWord(mask, 2), MaskWord(mask, 3)};
}

Words Linear(const Words& v)
{
    State s{v[0], v[1], v[2], v[3]};
    s.LinearMix({});
    return s.ToWords();
}

Words EncryptKey(const Words& k)
{
    return {std::rotr(k[0], 5), k[1], std::rotr(k[2], 22), k[3]};
}

Words DecryptKey(const Words& k)
{
    return {std::rotr(k[0], 5) ^ k[1] ^ k[3], std::rotr(k[1], 1), std::rotr(k[2], 22) ^ k[3] ^ (k[1] << 7),
            std::rotr(k[3], 7)};
}

// Known answers in memory byte order, one per standard key size.
constexpr TVC_blockcipher128::KnownAnswer kSelfTestVectors[] = {
    {128,
     {0xff, 0xee, 0xdd, 0xcc, 0xbb, 0xaa, 0x99, 0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11, 0x00},
     {0x10, 0x32, 0x54, 0x76, 0x98, 0xba, 0xdc, 0xfe, 0xef, 0xcd, 0xab, 0x89, 0x67, 0x45, 0x23, 0x01},
     {0xd5, 0xba, 0xa0, 0x0a, 0x4b, 0xb9, 0xd8, 0xa7, 0xc9, 0x81, 0xc8, 0xdc, 0x90, 0xd8, 0x9d, 0x92}},
    {192,
     {0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff, 0xff, 0xee, 0xdd, 0xcc,
      0xbb, 0xaa, 0x99, 0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11, 0x00},
     {0x10, 0x32, 0x54, 0x76, 0x98, 0xba, 0xdc, 0xfe, 0xef, 0xcd, 0xab, 0x89, 0x67, 0x45, 0x23, 0x01},
     {0xda, 0x86, 0x08, 0x42, 0xb7, 0x20, 0x80, 0x2b, 0xf4, 0x04, 0xa4, 0xc7, 0x10, 0x34, 0x87, 0x9a}},
    {256,
     {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff,
      0xff, 0xee, 0xdd, 0xcc, 0xbb, 0xaa, 0x99, 0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11, 0x00},
     {0x10, 0x32, 0x54, 0x76, 0x98, 0xba, 0xdc, 0xfe, 0xef, 0xcd, 0xab, 0x89, 0x67, 0x45, 0x23, 0x01},
     {0x93, 0xdf, 0x9a, 0x3c, 0xaf, 0xe3, 0x87, 0xbd, 0x99, 0x9e, 0xeb, 0xe3, 0x93, 0xa1, 0x7f, 0xca}},
};

} // namespace

TVC_serpent::TVC_serpent()
{
    WipeKey();
}

TVC_serpent::~TVC_serpent()
{
    WipeKey();
}

void TVC_serpent::WipeKey()
{
    SecureWipe(m_encryptKeys.data(), sizeof(m_encryptKeys), 0);
    SecureWipe(m_decryptKeys.data(), sizeof(m_decryptKeys), 0);
    TVC_blockcipher128::WipeKey();
}

void TVC_serpent::ExpandKey(const void* key, uint32_t sizeBits)
{
    // w[j] is the submission's w(j - 8): eight prekey words, then the 132 schedule words.
    uint32_t w[140] = {};
    uint8_t prekey[32] = {};
    std::memcpy(prekey, key, sizeBits / 8);
    for (int j = 0; j < 8; ++j)
        w[j] = LoadLe(prekey + 4 * j);
    // A short key gets one 1 bit right after its size, zeros above. Only whole bytes are key bits,
    // so the bits between the last whole byte and the size stay zero.
    if (sizeBits < 256) {
        uint32_t& word = w[sizeBits / 32];
        const uint32_t bit = 1u << (sizeBits % 32);
        word = (word & (bit - 1)) | bit;
    }
    for (uint32_t i = 0; i < 132; ++i) {
        const uint32_t j = i + 8;
        w[j] = std::rotl(w[j - 8] ^ w[j - 5] ^ w[j - 3] ^ w[j - 1] ^ kPhi ^ i, 11);
    }
    RoundKeys k;
    for (int i = 0; i < 33; ++i) {
        const uint32_t* src = w + 8 + 4 * i;
        k[i] = {src[0], src[1], src[2], src[3]};
        serpent::Sbox((35 - i) % 8, k[i][0], k[i][1], k[i][2], k[i][3]);
    }

    // The core circuits leave out some complements at their inputs and outputs; the keys take them
    // on instead. An output complement reaches the next key through the linear transformation,
    // which maps it to a constant because the transformation is linear.
    const auto& sNot = serpent::kSboxNot;
    m_encryptKeys[0] = Xor(k[0], Ones(sNot[0].in));
    for (int r = 1; r < 32; ++r)
        m_encryptKeys[r] = EncryptKey(Xor(Xor(k[r], Ones(sNot[r % 8].in)), Linear(Ones(sNot[(r - 1) % 8].out))));
    m_encryptKeys[32] = Xor(k[32], Ones(sNot[7].out));

    const auto& iNot = serpent::kInvSboxNot;
    m_decryptKeys[32] = Xor(k[32], Ones(iNot[7].in));
    for (int r = 1; r < 32; ++r)
        m_decryptKeys[r] = DecryptKey(Xor(Xor(k[r], Ones(iNot[r % 8].out)), Linear(Ones(iNot[(r - 1) % 8].in))));
    m_decryptKeys[0] = Xor(k[0], Ones(iNot[0].out));

    SecureWipe(k.data(), sizeof(k));
    SecureWipe(w, sizeof(w));
    SecureWipe(prekey, sizeof(prekey));
}

void TVC_serpent::EncryptBlock(const void* in, void* out) const
{
    if (!KeyReady())
        RequireKey();
    State s = State::Load(in);
    const RoundKeys& e = m_encryptKeys;
    s.Mix(e[0]);
    // Fully unrolled, the round keys become fixed offsets and the passes overlap.
#pragma GCC unroll 4
    for (int r = 0; r < 32; r += 8) {
        s.Sbox<0>();
        s.LinearMix(e[r + 1]);
        s.Sbox<1>();
        s.LinearMix(e[r + 2]);
        s.Sbox<2>();
        s.LinearMix(e[r + 3]);
        s.Sbox<3>();
        s.LinearMix(e[r + 4]);
        s.Sbox<4>();
        s.LinearMix(e[r + 5]);
        s.Sbox<5>();
        s.LinearMix(e[r + 6]);
        s.Sbox<6>();
        s.LinearMix(e[r + 7]);
        s.Sbox<7>();
        if (r == 24)
            break;
        s.LinearMix(e[r + 8]);
    }
    s.Mix(e[32]);
    s.Store(out);
}

void TVC_serpent::DecryptBlock(const void* in, void* out) const
{
    if (!KeyReady())
        RequireKey();
    State s = State::Load(in);
    const RoundKeys& d = m_decryptKeys;
    s.Mix(d[32]);
#pragma GCC unroll 4
    for (int r = 24; r >= 0; r -= 8) {
        s.InvSbox<7>();
        s.MixInvLinear(d[r + 7]);
        s.InvSbox<6>();
        s.MixInvLinear(d[r + 6]);
        s.InvSbox<5>();
        s.MixInvLinear(d[r + 5]);
        s.InvSbox<4>();
        s.MixInvLinear(d[r + 4]);
        s.InvSbox<3>();
        s.MixInvLinear(d[r + 3]);
        s.InvSbox<2>();
        s.MixInvLinear(d[r + 2]);
        s.InvSbox<1>();
        s.MixInvLinear(d[r + 1]);
        s.InvSbox<0>();
        if (r == 0)
            break;
        s.MixInvLinear(d[r]);
    }
    s.Mix(d[0]);
    s.Store(out);
}

bool TVC_serpent::RunSelfTest()
{
    TVC_serpent cipher;
    return CheckKnownAnswers(cipher, kSelfTestVectors);
}
