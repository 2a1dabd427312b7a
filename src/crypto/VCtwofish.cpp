#include "crypto/VCtwofish.h"

#include "crypto/VCtwofish_tables.h"
#include "crypto/byteorder.h"

#include <bit>
#include <cstring>

using namespace twofish_tables;

namespace {

constexpr uint8_t Multiply(uint8_t a, uint8_t b, unsigned poly)
{
    unsigned x = a;
    unsigned product = 0;
    for (; b != 0; b >>= 1) {
        if (b & 1)
            product ^= x;
        x <<= 1;
        if (x & 0x100)
            x ^= poly;
    }
    return static_cast<uint8_t>(product);
}

// For each column j and byte x: MDS column j times the final q permutation of position j at x.
// They do not depend on the key, so one set serves every object of the process.
struct MdsTables
{
    uint32_t t[4][256];

    MdsTables()
    {
        for (int j = 0; j < 4; ++j) {
            const uint8_t* q = kQFinal[j] ? kQ1 : kQ0;
            for (int x = 0; x < 256; ++x) {
                uint32_t w = 0;
                for (int i = 0; i < 4; ++i)
                    w |= static_cast<uint32_t>(Multiply(kMds[i][j], q[x], kMdsPoly)) << (8 * i);
                t[j][x] = w;
            }
        }
    }
};

// Built by the first construction (function-local statics are initialised once, even across threads).
const MdsTables& Mds()
{
    static const MdsTables tables;
    return tables;
}

inline uint8_t Byte(uint32_t w, int i)
{
    return static_cast<uint8_t>(w >> (8 * i));
}

using byteorder::LoadLe;
using byteorder::StoreLe;

// The stages of h at byte position j before the MDS table: key words l[k-1] .. l[0], each
// after its q permutation.
inline uint8_t HChain(int j, uint8_t x, const uint32_t* l, int k)
{
    for (int i = k - 1; i >= 0; --i)
        x = static_cast<uint8_t>((kHStageQ[i][j] ? kQ1 : kQ0)[x] ^ Byte(l[i], j));
    return x;
}

// h with all four input bytes equal to x, as the subkey generator uses it.
uint32_t HSplat(const MdsTables& mds, uint8_t x, const uint32_t* l, int k)
{
    uint32_t r = 0;
    for (int j = 0; j < 4; ++j)
        r ^= mds.t[j][HChain(j, x, l, k)];
    return r;
}

} // namespace

TVC_twofish::TVC_twofish()
{
    (void)Mds();
    WipeKey();
}

TVC_twofish::~TVC_twofish()
{
    WipeKey();
}

void TVC_twofish::WipeKey()
{
    SecureWipe(m_subkeys, sizeof m_subkeys, 0xFF);
    SecureWipe(m_sbox, sizeof m_sbox, 0xFF);
    TVC_blockcipher128::WipeKey();
}

void TVC_twofish::ExpandKey(const void* key, uint32_t sizeBits)
{
    uint8_t area[32] = {};
    const uint32_t n = sizeBits / 8;
    if (n > 0)
        std::memcpy(area, key, n);
    // The length follows the size in bits, not the bytes read: 132 bits make a 192-bit key.
    const int bits = sizeBits <= 128 ? 128 : sizeBits <= 192 ? 192 : 256;
    const int k = bits / 64;

    uint32_t even[4] = {};
    uint32_t odd[4] = {};
    uint32_t sboxKey[4] = {};
    for (int i = 0; i < k; ++i) {
        even[i] = LoadLe(area + 8 * i);
        odd[i] = LoadLe(area + 8 * i + 4);
        uint32_t s = 0;
        for (int r = 0; r < 4; ++r) {
            uint8_t b = 0;
            for (int c = 0; c < 8; ++c)
                b ^= Multiply(kRs[r][c], area[8 * i + c], kRsPoly);
            s |= static_cast<uint32_t>(b) << (8 * r);
        }
        sboxKey[k - 1 - i] = s;
    }

    const MdsTables& mds = Mds();
    for (int i = 0; i < 20; ++i) {
        const uint32_t a = HSplat(mds, static_cast<uint8_t>(2 * i), even, k);
        const uint32_t b = std::rotl(HSplat(mds, static_cast<uint8_t>(2 * i + 1), odd, k), 8);
        m_subkeys[2 * i] = a + b;
        m_subkeys[2 * i + 1] = std::rotl(a + 2 * b, 9);
    }
    for (int j = 0; j < 4; ++j) {
        for (int x = 0; x < 256; ++x)
            m_sbox[j][x] = mds.t[j][HChain(j, static_cast<uint8_t>(x), sboxKey, k)];
    }

    SecureWipe(area, sizeof area);
    SecureWipe(even, sizeof even);
    SecureWipe(odd, sizeof odd);
    SecureWipe(sboxKey, sizeof sboxKey);
}

// Eight look-ups per round: g(x), and g(ROL(x, 8)) without the rotation.
#define TF_G0(x) (s0[Byte(x, 0)] ^ s1[Byte(x, 1)] ^ s2[Byte(x, 2)] ^ s3[Byte(x, 3)])
#define TF_G1(x) (s0[Byte(x, 3)] ^ s1[Byte(x, 0)] ^ s2[Byte(x, 1)] ^ s3[Byte(x, 2)])
// g(ROR(v, 1)) with the bytes taken straight from v: the rotation at the end of an encryption round
// then runs beside the next round's look-ups instead of before them.
#define TF_G0R(v)                                                                                                      \
    (s0[Byte((v) >> 1, 0)] ^ s1[Byte((v) >> 9, 0)] ^ s2[Byte((v) >> 17, 0)] ^ s3[Byte(std::rotl(v, 7), 0)])

// x feeds G0 (the word itself, or its form before the last rotation for TF_G0R); cv keeps c before
// its rotation for the next round.
#define TF_ENC_ROUND(G0, x, b, c, cv, d, r)                                                                            \
    do {                                                                                                               \
        const uint32_t t0 = G0(x);                                                                                     \
        const uint32_t t1 = TF_G1(b);                                                                                  \
        cv = c ^ (t0 + t1 + k[2 * (r) + 8]);                                                                           \
        c = std::rotr(cv, 1);                                                                                          \
        d = std::rotl(d, 1) ^ (t0 + 2 * t1 + k[2 * (r) + 9]);                                                          \
    } while (0)

#define TF_DEC_ROUND(a, b, c, d, r)                                                                                    \
    do {                                                                                                               \
        const uint32_t t0 = TF_G0(a);                                                                                  \
        const uint32_t t1 = TF_G1(b);                                                                                  \
        c = std::rotl(c, 1) ^ (t0 + t1 + k[2 * (r) + 8]);                                                              \
        d = std::rotr(d ^ (t0 + 2 * t1 + k[2 * (r) + 9]), 1);                                                          \
    } while (0)

void TVC_twofish::EncryptBlock(const void* in, void* out) const
{
    if (!KeyReady())
        RequireKey();
    const uint32_t* k = m_subkeys;
    const uint32_t* s0 = m_sbox[0];
    const uint32_t* s1 = m_sbox[1];
    const uint32_t* s2 = m_sbox[2];
    const uint32_t* s3 = m_sbox[3];
    const auto* src = static_cast<const uint8_t*>(in);
    uint32_t a = LoadLe(src) ^ k[0];
    uint32_t b = LoadLe(src + 4) ^ k[1];
    uint32_t c = LoadLe(src + 8) ^ k[2];
    uint32_t d = LoadLe(src + 12) ^ k[3];
    uint32_t av;
    uint32_t cv;

    // Each pair of rounds swaps the roles of the halves instead of moving the words.
    TF_ENC_ROUND(TF_G0, a, b, c, cv, d, 0);
    TF_ENC_ROUND(TF_G0R, cv, d, a, av, b, 1);
    TF_ENC_ROUND(TF_G0R, av, b, c, cv, d, 2);
    TF_ENC_ROUND(TF_G0R, cv, d, a, av, b, 3);
    TF_ENC_ROUND(TF_G0R, av, b, c, cv, d, 4);
    TF_ENC_ROUND(TF_G0R, cv, d, a, av, b, 5);
    TF_ENC_ROUND(TF_G0R, av, b, c, cv, d, 6);
    TF_ENC_ROUND(TF_G0R, cv, d, a, av, b, 7);
    TF_ENC_ROUND(TF_G0R, av, b, c, cv, d, 8);
    TF_ENC_ROUND(TF_G0R, cv, d, a, av, b, 9);
    TF_ENC_ROUND(TF_G0R, av, b, c, cv, d, 10);
    TF_ENC_ROUND(TF_G0R, cv, d, a, av, b, 11);
    TF_ENC_ROUND(TF_G0R, av, b, c, cv, d, 12);
    TF_ENC_ROUND(TF_G0R, cv, d, a, av, b, 13);
    TF_ENC_ROUND(TF_G0R, av, b, c, cv, d, 14);
    TF_ENC_ROUND(TF_G0R, cv, d, a, av, b, 15);

    auto* dst = static_cast<uint8_t*>(out);
    StoreLe(dst, c ^ k[4]);
    StoreLe(dst + 4, d ^ k[5]);
    StoreLe(dst + 8, a ^ k[6]);
    StoreLe(dst + 12, b ^ k[7]);
}

void TVC_twofish::DecryptBlock(const void* in, void* out) const
{
    if (!KeyReady())
        RequireKey();
    const uint32_t* k = m_subkeys;
    const uint32_t* s0 = m_sbox[0];
    const uint32_t* s1 = m_sbox[1];
    const uint32_t* s2 = m_sbox[2];
    const uint32_t* s3 = m_sbox[3];
    const auto* src = static_cast<const uint8_t*>(in);
    uint32_t c = LoadLe(src) ^ k[4];
    uint32_t d = LoadLe(src + 4) ^ k[5];
    uint32_t a = LoadLe(src + 8) ^ k[6];
    uint32_t b = LoadLe(src + 12) ^ k[7];

    TF_DEC_ROUND(c, d, a, b, 15);
    TF_DEC_ROUND(a, b, c, d, 14);
    TF_DEC_ROUND(c, d, a, b, 13);
    TF_DEC_ROUND(a, b, c, d, 12);
    TF_DEC_ROUND(c, d, a, b, 11);
    TF_DEC_ROUND(a, b, c, d, 10);
    TF_DEC_ROUND(c, d, a, b, 9);
    TF_DEC_ROUND(a, b, c, d, 8);
    TF_DEC_ROUND(c, d, a, b, 7);
    TF_DEC_ROUND(a, b, c, d, 6);
    TF_DEC_ROUND(c, d, a, b, 5);
    TF_DEC_ROUND(a, b, c, d, 4);
    TF_DEC_ROUND(c, d, a, b, 3);
    TF_DEC_ROUND(a, b, c, d, 2);
    TF_DEC_ROUND(c, d, a, b, 1);
    TF_DEC_ROUND(a, b, c, d, 0);

    auto* dst = static_cast<uint8_t*>(out);
    StoreLe(dst, a ^ k[0]);
    StoreLe(dst + 4, b ^ k[1]);
    StoreLe(dst + 8, c ^ k[2]);
    StoreLe(dst + 12, d ^ k[3]);
}

#undef TF_DEC_ROUND
#undef TF_ENC_ROUND
#undef TF_G0R
#undef TF_G1
#undef TF_G0

bool TVC_twofish::RunSelfTest()
{
    // Final blocks of the designers' iterated test (49 steps) for 128-, 192- and 256-bit keys.
    static constexpr uint8_t kExpected[3][16] = {
        {0x5D, 0x9D, 0x4E, 0xEF, 0xFA, 0x91, 0x51, 0x57, 0x55, 0x24, 0xF1, 0x15, 0x81, 0x5A, 0x12, 0xE0},
        {0xE7, 0x54, 0x49, 0x21, 0x2B, 0xEE, 0xF9, 0xF4, 0xA3, 0x90, 0xBD, 0x86, 0x0A, 0x64, 0x09, 0x41},
        {0x37, 0xFE, 0x26, 0xFF, 0x1C, 0xF6, 0x61, 0x75, 0xF5, 0xDD, 0xF4, 0xC3, 0x3B, 0x97, 0xA2, 0x05},
    };
    TVC_twofish cipher;
    bool ok = true;
    for (int len = 0; len < 3; ++len) {
        const uint32_t bits = 128 + 64 * static_cast<uint32_t>(len);
        uint8_t keyArea[32] = {};
        uint8_t block[16] = {};
        for (int step = 0; step < 49; ++step) {
            cipher.SetupKey(keyArea, bits);
            // The next key is this plain text followed by the leading bytes of this key.
            if (bits == 192)
                std::memcpy(keyArea + 16, keyArea, 8);
            else if (bits == 256)
                std::memcpy(keyArea + 16, keyArea, 16);
            std::memcpy(keyArea, block, 16);
            cipher.EncryptBlock(block, block);
            cipher.WipeKey();
        }
        ok = ok && std::memcmp(block, kExpected[len], 16) == 0;
    }
    return ok;
}
