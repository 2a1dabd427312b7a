#include "crypto/VCrijndael.h"

#include "crypto/VCrijndael_tables.h"
#include "crypto/byteorder.h"

#include <algorithm>
#include <cstring>

namespace {

using byteorder::LoadLe;
using byteorder::StoreLe;
using rijndael::kDec;
using rijndael::kEnc;
using rijndael::kInvMixKey;
using rijndael::kInvSbox;
using rijndael::kRcon;
using rijndael::kSbox;

inline uint32_t Byte0(uint32_t w)
{
    return w & 0xFF;
}
inline uint32_t Byte1(uint32_t w)
{
    return (w >> 8) & 0xFF;
}
inline uint32_t Byte2(uint32_t w)
{
    return (w >> 16) & 0xFF;
}
inline uint32_t Byte3(uint32_t w)
{
    return w >> 24;
}

inline uint32_t SubWord(uint32_t w)
{
    return uint32_t{kSbox[Byte0(w)]} | uint32_t{kSbox[Byte1(w)]} << 8 | uint32_t{kSbox[Byte2(w)]} << 16 |
           uint32_t{kSbox[Byte3(w)]} << 24;
}

// Columns a, b, c, d are taken at the ShiftRows offsets 0, 1, 2, 3 (to the left when
// enciphering, to the right when deciphering).
inline uint32_t EncColumn(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t k)
{
    return kEnc[0][Byte0(a)] ^ kEnc[1][Byte1(b)] ^ kEnc[2][Byte2(c)] ^ kEnc[3][Byte3(d)] ^ k;
}

inline uint32_t DecColumn(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t k)
{
    return kDec[0][Byte0(a)] ^ kDec[1][Byte1(b)] ^ kDec[2][Byte2(c)] ^ kDec[3][Byte3(d)] ^ k;
}

inline uint32_t EncLastColumn(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t k)
{
    return (uint32_t{kSbox[Byte0(a)]} | uint32_t{kSbox[Byte1(b)]} << 8 | uint32_t{kSbox[Byte2(c)]} << 16 |
            uint32_t{kSbox[Byte3(d)]} << 24) ^
           k;
}

inline uint32_t DecLastColumn(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t k)
{
    return (uint32_t{kInvSbox[Byte0(a)]} | uint32_t{kInvSbox[Byte1(b)]} << 8 | uint32_t{kInvSbox[Byte2(c)]} << 16 |
            uint32_t{kInvSbox[Byte3(d)]} << 24) ^
           k;
}

inline uint32_t InvMixColumn(uint32_t w)
{
    return kInvMixKey[0][Byte0(w)] ^ kInvMixKey[1][Byte1(w)] ^ kInvMixKey[2][Byte2(w)] ^ kInvMixKey[3][Byte3(w)];
}

// Known answers for the three AES key sizes.
constexpr TVC_blockcipher128::KnownAnswer kSelfTestVectors[] = {
    {128,
     {0x00, 0x01, 0x02, 0x03, 0x05, 0x06, 0x07, 0x08, 0x0a, 0x0b, 0x0c, 0x0d, 0x0f, 0x10, 0x11, 0x12},
     {0x50, 0x68, 0x12, 0xa4, 0x5f, 0x08, 0xc8, 0x89, 0xb9, 0x7f, 0x59, 0x80, 0x03, 0x8b, 0x83, 0x59},
     {0xd8, 0xf5, 0x32, 0x53, 0x82, 0x89, 0xef, 0x7d, 0x06, 0xb5, 0x06, 0xa4, 0xfd, 0x5b, 0xe9, 0xc9}},
    {192,
     {0xa0, 0xa1, 0xa2, 0xa3, 0xa5, 0xa6, 0xa7, 0xa8, 0xaa, 0xab, 0xac, 0xad,
      0xaf, 0xb0, 0xb1, 0xb2, 0xb4, 0xb5, 0xb6, 0xb7, 0xb9, 0xba, 0xbb, 0xbc},
     {0x4f, 0x1c, 0x76, 0x9d, 0x1e, 0x5b, 0x05, 0x52, 0xc7, 0xec, 0xa8, 0x4d, 0xea, 0x26, 0xa5, 0x49},
     {0xf3, 0x84, 0x72, 0x10, 0xd5, 0x39, 0x1e, 0x23, 0x60, 0x60, 0x8e, 0x5a, 0xcb, 0x56, 0x05, 0x81}},
    {256,
     {0x00, 0x01, 0x02, 0x03, 0x05, 0x06, 0x07, 0x08, 0x0a, 0x0b, 0x0c, 0x0d, 0x0f, 0x10, 0x11, 0x12,
      0x14, 0x15, 0x16, 0x17, 0x19, 0x1a, 0x1b, 0x1c, 0x1e, 0x1f, 0x20, 0x21, 0x23, 0x24, 0x25, 0x26},
     {0x5e, 0x25, 0xca, 0x78, 0xf0, 0xde, 0x55, 0x80, 0x25, 0x24, 0xd3, 0x8d, 0xa3, 0xfe, 0x44, 0x56},
     {0xe8, 0xb7, 0x2b, 0x4e, 0x8b, 0xe2, 0x43, 0x43, 0x8c, 0x9f, 0xff, 0x1f, 0x0e, 0x20, 0x58, 0x72}},
};

} // namespace

TVC_rijndael::TVC_rijndael()
{
    WipeKey();
}

TVC_rijndael::~TVC_rijndael()
{
    WipeKey();
}

void TVC_rijndael::WipeKey()
{
    m_rounds = 0;
    SecureWipe(m_encKeys, sizeof m_encKeys);
    SecureWipe(m_decKeys, sizeof m_decKeys);
    TVC_blockcipher128::WipeKey();
}

void TVC_rijndael::ExpandKey(const void* key, uint32_t sizeBits)
{
    // Bits of a partial byte are dropped; a short key is padded with zero bytes.
    uint8_t area[32] = {};
    const uint32_t n = std::min<uint32_t>(sizeBits / 8, sizeof area);
    if (n > 0)
        std::memcpy(area, key, n);
    const uint32_t nk = n <= 16 ? 4 : n <= 24 ? 6 : 8;
    m_rounds = nk + 6;

    // FIPS-197 §5.2
    uint32_t w[4 * (kMaxRounds + 1)];
    const uint32_t total = 4 * (m_rounds + 1);
    for (uint32_t i = 0; i < nk; ++i)
        w[i] = LoadLe(area + 4 * i);
    for (uint32_t i = nk; i < total; ++i) {
        uint32_t t = w[i - 1];
        if (i % nk == 0)
            t = SubWord(t >> 8 | t << 24) ^ kRcon[i / nk - 1];
        else if (nk > 6 && i % nk == 4)
            t = SubWord(t);
        w[i] = w[i - nk] ^ t;
    }
    for (uint32_t r = 0; r <= m_rounds; ++r) {
        for (uint32_t j = 0; j < 4; ++j) {
            m_encKeys[r][j] = w[4 * r + j];
            const bool inner = r > 0 && r < m_rounds;
            // Equivalent inverse cipher, FIPS-197 §5.3.5: InvMixColumns on the inner round keys.
            m_decKeys[r][j] = inner ? InvMixColumn(w[4 * r + j]) : w[4 * r + j];
        }
    }
    SecureWipe(w, sizeof w);
    SecureWipe(area, sizeof area);
}

void TVC_rijndael::EncryptBlock(const void* in, void* out) const
{
    RequireKey();
    const auto* src = static_cast<const uint8_t*>(in);
    const uint32_t(*rk)[kRowWords] = m_encKeys;
    uint32_t s0 = LoadLe(src) ^ rk[0][0];
    uint32_t s1 = LoadLe(src + 4) ^ rk[0][1];
    uint32_t s2 = LoadLe(src + 8) ^ rk[0][2];
    uint32_t s3 = LoadLe(src + 12) ^ rk[0][3];
    for (uint32_t r = 1; r < m_rounds; ++r) {
        const uint32_t t0 = EncColumn(s0, s1, s2, s3, rk[r][0]);
        const uint32_t t1 = EncColumn(s1, s2, s3, s0, rk[r][1]);
        const uint32_t t2 = EncColumn(s2, s3, s0, s1, rk[r][2]);
        const uint32_t t3 = EncColumn(s3, s0, s1, s2, rk[r][3]);
        s0 = t0;
        s1 = t1;
        s2 = t2;
        s3 = t3;
    }
    const uint32_t* last = rk[m_rounds];
    auto* dst = static_cast<uint8_t*>(out);
    StoreLe(dst, EncLastColumn(s0, s1, s2, s3, last[0]));
    StoreLe(dst + 4, EncLastColumn(s1, s2, s3, s0, last[1]));
    StoreLe(dst + 8, EncLastColumn(s2, s3, s0, s1, last[2]));
    StoreLe(dst + 12, EncLastColumn(s3, s0, s1, s2, last[3]));
}

void TVC_rijndael::DecryptBlock(const void* in, void* out) const
{
    RequireKey();
    const auto* src = static_cast<const uint8_t*>(in);
    const uint32_t(*rk)[kRowWords] = m_decKeys;
    uint32_t s0 = LoadLe(src) ^ rk[m_rounds][0];
    uint32_t s1 = LoadLe(src + 4) ^ rk[m_rounds][1];
    uint32_t s2 = LoadLe(src + 8) ^ rk[m_rounds][2];
    uint32_t s3 = LoadLe(src + 12) ^ rk[m_rounds][3];
    for (uint32_t r = m_rounds - 1; r > 0; --r) {
        const uint32_t t0 = DecColumn(s0, s3, s2, s1, rk[r][0]);
        const uint32_t t1 = DecColumn(s1, s0, s3, s2, rk[r][1]);
        const uint32_t t2 = DecColumn(s2, s1, s0, s3, rk[r][2]);
        const uint32_t t3 = DecColumn(s3, s2, s1, s0, rk[r][3]);
        s0 = t0;
        s1 = t1;
        s2 = t2;
        s3 = t3;
    }
    auto* dst = static_cast<uint8_t*>(out);
    StoreLe(dst, DecLastColumn(s0, s3, s2, s1, rk[0][0]));
    StoreLe(dst + 4, DecLastColumn(s1, s0, s3, s2, rk[0][1]));
    StoreLe(dst + 8, DecLastColumn(s2, s1, s0, s3, rk[0][2]));
    StoreLe(dst + 12, DecLastColumn(s3, s2, s1, s0, rk[0][3]));
}

bool TVC_rijndael::RunSelfTest()
{
    TVC_rijndael cipher;
    return CheckKnownAnswers(cipher, kSelfTestVectors);
}
