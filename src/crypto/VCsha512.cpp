#include "crypto/VCsha512.h"
#include "crypto/VCsha512_rounds.h"

#include <algorithm>
#include <cstring>

namespace {

// FIPS 180-4 §5.3.5
constexpr uint64_t kInitialHash[8] = {
    0x6a09e667f3bcc908, 0xbb67ae8584caa73b, 0x3c6ef372fe94f82b, 0xa54ff53a5f1d36f1,
    0x510e527fade682d1, 0x9b05688c2b3e6c1f, 0x1f83d9abfb41bd6b, 0x5be0cd19137e2179,
};

// The stored self-test messages and their digests (FIPS 180-4 examples, SHA-512).
constexpr const char* kSelfTestText[2] = {
    "abc",
    "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
};
constexpr uint8_t kSelfTestDigest[2][64] = {
    {0xdd, 0xaf, 0x35, 0xa1, 0x93, 0x61, 0x7a, 0xba, 0xcc, 0x41, 0x73, 0x49, 0xae, 0x20, 0x41, 0x31,
     0x12, 0xe6, 0xfa, 0x4e, 0x89, 0xa9, 0x7e, 0xa2, 0x0a, 0x9e, 0xee, 0xe6, 0x4b, 0x55, 0xd3, 0x9a,
     0x21, 0x92, 0x99, 0x2a, 0x27, 0x4f, 0xc1, 0xa8, 0x36, 0xba, 0x3c, 0x23, 0xa3, 0xfe, 0xeb, 0xbd,
     0x45, 0x4d, 0x44, 0x23, 0x64, 0x3c, 0xe8, 0x0e, 0x2a, 0x9a, 0xc9, 0x4f, 0xa5, 0x4c, 0xa4, 0x9f},
    {0x8e, 0x95, 0x9b, 0x75, 0xda, 0xe3, 0x13, 0xda, 0x8c, 0xf4, 0xf7, 0x28, 0x14, 0xfc, 0x14, 0x3f,
     0x8f, 0x77, 0x79, 0xc6, 0xeb, 0x9f, 0x7f, 0xa1, 0x72, 0x99, 0xae, 0xad, 0xb6, 0x88, 0x90, 0x18,
     0x50, 0x1d, 0x28, 0x9e, 0x49, 0x00, 0xf7, 0xe4, 0x33, 0x1b, 0x99, 0xde, 0xc4, 0xb5, 0x43, 0x3a,
     0xc7, 0xd3, 0x29, 0xee, 0xb6, 0xdd, 0x26, 0x54, 0x5e, 0x96, 0xe5, 0x5b, 0x87, 0x4b, 0xe9, 0x09},
};

using namespace sha512_internal;

void CompressBlock(uint64_t* hash, const uint8_t* block)
{
    CompressBlockBody(hash, block);
}

#ifdef VELBRANT_SHA512_WIDE
bool CpuHasWide()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2");
}
#else
bool CpuHasWide()
{
    return false;
}
#endif

bool& UseWide()
{
    static bool use = CpuHasWide();
    return use;
}

void CompressOne(uint64_t* hash, const uint8_t* block)
{
#ifdef VELBRANT_SHA512_WIDE
    if (UseWide())
        return CompressBlockBmi2(hash, block);
#endif
    CompressBlock(hash, block);
}

void CompressMany(uint64_t* hash, const uint8_t* p, std::size_t count)
{
#ifdef VELBRANT_SHA512_WIDE
    if (UseWide())
        return CompressBlocksWide(hash, p, count);
#endif
    for (; count > 0; --count, p += 128)
        CompressBlock(hash, p);
}

} // namespace

namespace sha512_internal {

// For the tests, which must see both paths on a processor that has AVX2 and BMI2.
bool SelectWidePath(bool wanted)
{
    UseWide() = wanted && CpuHasWide();
    return UseWide();
}

bool WidePathInUse()
{
    return UseWide();
}

bool CpuHasWidePath()
{
    return CpuHasWide();
}

} // namespace sha512_internal

TVC_sha512base::~TVC_sha512base()
{
    // Stores into an object that is going away may be dropped by the optimiser; these may not.
    Wipe(m_hash, 8);
    Wipe(m_buffer, sizeof m_buffer);
    m_hashReady = false;
}

void TVC_sha512base::WipeState()
{
    m_bitCountHigh = 0;
    m_bitCountLow = 0;
    m_bufferIndex = 0;
    std::memset(m_hash, 0, sizeof m_hash);
    std::memset(m_buffer, 0, sizeof m_buffer);
    m_hashReady = false;
}

void TVC_sha512base::Compress()
{
    m_bufferIndex = 0;
    CompressOne(m_hash, m_buffer);
    std::memset(m_buffer, 0, sizeof m_buffer);
}

void TVC_sha512base::HashBytes(const void* data, uint32_t count)
{
    if (!m_hashReady)
        throw EVC_hash("Hash not initialized");
    const uint64_t bits = uint64_t{count} * 8;
    m_bitCountLow += bits;
    if (m_bitCountLow < bits)
        ++m_bitCountHigh;
    if (count == 0)
        return;

    auto* p = static_cast<const uint8_t*>(data);
    uint32_t left = count;
    if (m_bufferIndex > 0) {
        const uint32_t take = std::min<uint32_t>(left, sizeof m_buffer - m_bufferIndex);
        std::memcpy(m_buffer + m_bufferIndex, p, take);
        m_bufferIndex += take;
        p += take;
        left -= take;
        if (m_bufferIndex < sizeof m_buffer)
            return;
        Compress();
    }
    // Whole blocks straight from the caller's bytes: same result as going through the buffer.
    const uint32_t whole = left / sizeof m_buffer;
    if (whole > 0) {
        CompressMany(m_hash, p, whole);
        p += whole * sizeof m_buffer;
        left -= whole * sizeof m_buffer;
    }
    if (left > 0) {
        std::memcpy(m_buffer, p, left);
        m_bufferIndex = left;
    }
}

void TVC_sha512::StartHash()
{
    WipeState();
    std::memcpy(m_hash, kInitialHash, sizeof m_hash);
    m_hashReady = true;
}

void TVC_sha512::FinishHash(void* digest)
{
    if (!m_hashReady)
        throw EVC_hash("Hash not initialized");
    // FIPS 180-4 §5.1.2; the bytes after the index are zero already.
    m_buffer[m_bufferIndex] = 0x80;
    if (m_bufferIndex >= 112)
        Compress();
    StoreBigEndian(m_buffer + 112, m_bitCountHigh);
    StoreBigEndian(m_buffer + 120, m_bitCountLow);
    Compress();
    auto* out = static_cast<uint8_t*>(digest);
    for (int i = 0; i < 8; ++i)
        StoreBigEndian(out + 8 * i, m_hash[i]);
    WipeState();
}

bool TVC_sha512::RunSelfTest()
{
    TVC_sha512 hash;
    bool ok = true;
    for (int i = 0; i < 2; ++i) {
        uint8_t digest[64];
        hash.StartHash();
        hash.HashText(kSelfTestText[i]);
        hash.FinishHash(digest);
        ok = ok && std::memcmp(digest, kSelfTestDigest[i], sizeof digest) == 0;
    }
    return ok;
}

Digest CalculateDigest(std::string_view text)
{
    TVC_sha512 hash;
    Digest digest;
    hash.StartHash();
    // HashBytes counts in 32 bits; pieces give the same digest as one call.
    do {
        const auto piece = static_cast<uint32_t>(std::min<std::size_t>(text.size(), 1u << 30));
        hash.HashBytes(text.data(), piece);
        text.remove_prefix(piece);
    } while (!text.empty());
    hash.FinishHash(digest.data());
    return digest;
}
