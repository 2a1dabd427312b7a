#include "crypto/VCserpent.h"

#include "crypto/VCserpent_sbox.h"

#include <bit>
#include <cstring>

namespace {

// Key-schedule constant: the fractional part of the golden ratio (Serpent AES submission, key schedule).
constexpr uint32_t kPhi = 0x9e3779b9;

using Words = std::array<std::array<uint32_t, 4>, 33>;

// Byte i of a block or key is bits 8i..8i+7 of Serpent's number, on any host.
inline uint32_t LoadLe(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

inline void StoreLe(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

struct State
{
    uint32_t x0, x1, x2, x3;

    void Mix(const std::array<uint32_t, 4>& k)
    {
        x0 ^= k[0];
        x1 ^= k[1];
        x2 ^= k[2];
        x3 ^= k[3];
    }

    void Linear()
    {
        x0 = std::rotl(x0, 13);
        x2 = std::rotl(x2, 3);
        x1 ^= x0 ^ x2;
        x3 ^= x2 ^ (x0 << 3);
        x1 = std::rotl(x1, 1);
        x3 = std::rotl(x3, 7);
        x0 ^= x1 ^ x3;
        x2 ^= x3 ^ (x1 << 7);
        x0 = std::rotl(x0, 5);
        x2 = std::rotl(x2, 22);
    }

    void InvLinear()
    {
        x2 = std::rotr(x2, 22);
        x0 = std::rotr(x0, 5);
        x2 ^= x3 ^ (x1 << 7);
        x0 ^= x1 ^ x3;
        x3 = std::rotr(x3, 7);
        x1 = std::rotr(x1, 1);
        x3 ^= x2 ^ (x0 << 3);
        x1 ^= x0 ^ x2;
        x2 = std::rotr(x2, 3);
        x0 = std::rotr(x0, 13);
    }

    template <int Box> void Sbox() { serpent::kCircuit[Box](x0, x1, x2, x3); }
    template <int Box> void InvSbox() { serpent::kInvCircuit[Box](x0, x1, x2, x3); }

    // Round r of a pass uses S-box r; the linear step follows every round but the cipher's last.
    template <int Box> void Round(const std::array<uint32_t, 4>& k)
    {
        Mix(k);
        Sbox<Box>();
        Linear();
    }

    template <int Box> void InvRound(const std::array<uint32_t, 4>& k)
    {
        InvLinear();
        InvSbox<Box>();
        Mix(k);
    }
};

struct Vector
{
    uint32_t sizeBits;
    uint8_t key[32];
    uint8_t plain[16];
    uint8_t cipher[16];
};

// Known answers in memory byte order, one per standard key size.
constexpr Vector kSelfTestVectors[] = {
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
    SecureWipe(m_roundKeys.data(), sizeof(m_roundKeys), 0);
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
    for (int i = 0; i < 33; ++i) {
        auto& k = m_roundKeys[i];
        const uint32_t* src = w + 8 + 4 * i;
        k = {src[0], src[1], src[2], src[3]};
        serpent::kCircuit[(35 - i) % 8](k[0], k[1], k[2], k[3]);
    }
    SecureWipe(w, sizeof(w));
    SecureWipe(prekey, sizeof(prekey));
}

void TVC_serpent::EncryptBlock(const void* in, void* out) const
{
    RequireKey();
    const auto* src = static_cast<const uint8_t*>(in);
    State s{LoadLe(src), LoadLe(src + 4), LoadLe(src + 8), LoadLe(src + 12)};
    const Words& k = m_roundKeys;
    for (int r = 0;; r += 8) {
        s.Round<0>(k[r]);
        s.Round<1>(k[r + 1]);
        s.Round<2>(k[r + 2]);
        s.Round<3>(k[r + 3]);
        s.Round<4>(k[r + 4]);
        s.Round<5>(k[r + 5]);
        s.Round<6>(k[r + 6]);
        s.Mix(k[r + 7]);
        s.Sbox<7>();
        if (r == 24)
            break;
        s.Linear();
    }
    s.Mix(k[32]);
    auto* dst = static_cast<uint8_t*>(out);
    StoreLe(dst, s.x0);
    StoreLe(dst + 4, s.x1);
    StoreLe(dst + 8, s.x2);
    StoreLe(dst + 12, s.x3);
}

void TVC_serpent::DecryptBlock(const void* in, void* out) const
{
    RequireKey();
    const auto* src = static_cast<const uint8_t*>(in);
    State s{LoadLe(src), LoadLe(src + 4), LoadLe(src + 8), LoadLe(src + 12)};
    const Words& k = m_roundKeys;
    s.Mix(k[32]);
    for (int r = 24;; r -= 8) {
        s.InvSbox<7>();
        s.Mix(k[r + 7]);
        s.InvRound<6>(k[r + 6]);
        s.InvRound<5>(k[r + 5]);
        s.InvRound<4>(k[r + 4]);
        s.InvRound<3>(k[r + 3]);
        s.InvRound<2>(k[r + 2]);
        s.InvRound<1>(k[r + 1]);
        s.InvRound<0>(k[r]);
        if (r == 0)
            break;
        s.InvLinear();
    }
    auto* dst = static_cast<uint8_t*>(out);
    StoreLe(dst, s.x0);
    StoreLe(dst + 4, s.x1);
    StoreLe(dst + 8, s.x2);
    StoreLe(dst + 12, s.x3);
}

bool TVC_serpent::RunSelfTest()
{
    TVC_serpent cipher;
    bool ok = true;
    for (const Vector& v : kSelfTestVectors) {
        uint8_t block[16];
        cipher.SetupKey(v.key, v.sizeBits);
        cipher.EncryptBlock(v.plain, block);
        ok = ok && std::memcmp(block, v.cipher, sizeof(block)) == 0;
        cipher.DecryptBlock(block, block);
        cipher.WipeKey();
        ok = ok && std::memcmp(block, v.plain, sizeof(block)) == 0;
    }
    return ok;
}
