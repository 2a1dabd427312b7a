#include "crypto/VCsha512.h"
#include "support/bytes.h"

#include <gtest/gtest.h>
#if VELBRANT_HAVE_OPENSSL
#include <openssl/evp.h>
#endif

#include <cstdint>
#include <functional>
#include <iostream>
#include <random>
#include <string>
#include <vector>

// Defined beside the compression functions; not part of the header's interface.
namespace sha512_internal {
bool SelectWidePath(bool wanted);
bool WidePathInUse();
bool CpuHasWidePath();
} // namespace sha512_internal

namespace {

constexpr uint32_t kSeed = 512;

// Runs body once on the portable path and, where the processor allows it, once on the AVX2 path,
// then leaves the choice made at start-up in place again.
void OnEveryPath(const std::function<void()>& body)
{
    using namespace sha512_internal;
    const bool initial = WidePathInUse();
    for (const bool wide : {false, true}) {
        if (SelectWidePath(wide) != wide) {
            std::cout << "[ skipped  ] this processor lacks AVX2 or BMI2: wide path not run\n";
            continue;
        }
        SCOPED_TRACE(wide ? "AVX2 path" : "portable path");
        body();
    }
    SelectWidePath(initial);
}

std::string Hex(const Digest& d)
{
    return testbytes::ToHex(d.data(), d.size());
}

#if VELBRANT_HAVE_OPENSSL
std::string OpenSslHex(const std::string& message)
{
    uint8_t out[64];
    unsigned int len = 0;
    EXPECT_EQ(EVP_Digest(message.data(), message.size(), out, &len, EVP_sha512(), nullptr), 1);
    return testbytes::ToHex(out, len);
}

std::string RandomMessage(std::mt19937& rng, std::size_t n)
{
    std::string s(n, '\0');
    for (auto& c : s)
        c = static_cast<char>(rng());
    return s;
}
#endif

// Feeds the message in pieces whose sizes cycle through the given list.
std::string PiecewiseHex(const std::string& message, const std::vector<std::size_t>& sizes)
{
    TVC_sha512 hash;
    hash.StartHash();
    std::size_t pos = 0;
    for (std::size_t k = 0; pos < message.size(); ++k) {
        const std::size_t n = std::min(sizes[k % sizes.size()], message.size() - pos);
        hash.HashBytes(message.data() + pos, static_cast<uint32_t>(n));
        pos += n;
    }
    Digest d;
    hash.FinishHash(d.data());
    return Hex(d);
}

std::string HashNotInitialized(const std::function<void()>& f)
{
    try {
        f();
    } catch (const EVC_hash& e) {
        return e.what();
    }
    return "<nothing thrown>";
}

// FIPS 180-2 Appendix C.1 and the empty message.
const char* const kAbcDigest = "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
                               "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f";
const char* const kEmptyDigest = "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce"
                                 "47d0d13c5d85f2b0ff8318d2877eec2f63b931bd47417a81a538327af927da3e";

TEST(Sha512, PublishedVectors)
{
    // FIPS 180-2 Appendix C (SHA-512 examples) and the empty message.
    const struct
    {
        std::string message;
        const char* digest;
    } rows[] = {
        {"abc", kAbcDigest},
        {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqr"
         "stu",
         "8e959b75dae313da8cf4f72814fc143f8f7779c6eb9f7fa17299aeadb6889018"
         "501d289e4900f7e4331b99dec4b5433ac7d329eeb6dd26545e96e55b874be909"},
        {"", kEmptyDigest},
        {std::string(1000000, 'a'), "e718483d0ce769644e2e42c7bc15b4638e1f98b13b2044285632a803afa973eb"
                                    "de0ff244877ea60a4cb0432ce577c31beb009c5c2c49aa2e4eadb217ad8cc09b"},
    };
    OnEveryPath([&] {
        for (const auto& row : rows) {
            SCOPED_TRACE(row.message.substr(0, 20));
            EXPECT_EQ(Hex(CalculateDigest(row.message)), row.digest);
            EXPECT_EQ(PiecewiseHex(row.message, {1, 127, 3, 256}), row.digest);
        }
    });
}

TEST(Sha512, SelfTestPasses)
{
    EXPECT_TRUE(TVC_sha512::RunSelfTest());
}

#if VELBRANT_HAVE_OPENSSL
// Every length up to 300 bytes (both padding cases, one to three blocks), whole and in odd pieces.
TEST(Sha512, MatchesOpenSslForEveryShortLength)
{
    std::cout << "[ seed     ] mt19937 seed " << kSeed << '\n';
    OnEveryPath([] {
        std::mt19937 rng(kSeed);
        for (std::size_t n = 0; n <= 300; ++n) {
            SCOPED_TRACE(n);
            const std::string m = RandomMessage(rng, n);
            const std::string expected = OpenSslHex(m);
            ASSERT_EQ(Hex(CalculateDigest(m)), expected);
            ASSERT_EQ(PiecewiseHex(m, {1, 3, 5, 7, 11, 13, 17, 0}), expected);
            ASSERT_EQ(PiecewiseHex(m, {131, 1}), expected);
        }
    });
}

// Around the block and padding boundaries, every place to cut the message in two.
TEST(Sha512, EverySplitAroundBlockBoundaries)
{
    OnEveryPath([] {
        std::mt19937 rng(kSeed + 1);
        for (const std::size_t n : {111, 112, 127, 128, 129, 239, 240, 256}) {
            const std::string m = RandomMessage(rng, n);
            const std::string expected = OpenSslHex(m);
            for (std::size_t cut = 0; cut <= n; ++cut) {
                SCOPED_TRACE(std::to_string(n) + " bytes cut at " + std::to_string(cut));
                ASSERT_EQ(PiecewiseHex(m, {cut, n - cut}), expected);
            }
        }
    });
}

// Runs of 2 to 9 whole blocks in one call take the two-block path: odd and even counts, the first
// pair and the pairs after it, a block left over. Also from unaligned addresses, after a partly
// filled buffer, and cut so that each call brings a different number of whole blocks.
TEST(Sha512, MultiBlockRunsMatchOpenSsl)
{
    OnEveryPath([] {
        std::mt19937 rng(kSeed + 2);
        for (std::size_t blocks = 2; blocks <= 9; ++blocks) {
            for (const std::size_t extra : {0, 1, 111, 112, 127}) {
                const std::size_t n = 128 * blocks + extra;
                SCOPED_TRACE(std::to_string(blocks) + " blocks and " + std::to_string(extra) + " bytes");
                const std::string m = RandomMessage(rng, n);
                const std::string expected = OpenSslHex(m);
                ASSERT_EQ(Hex(CalculateDigest(m)), expected);
                for (std::size_t shift = 1; shift < 8; shift += 3) {
                    const std::string padded = std::string(shift, 'x') + m;
                    ASSERT_EQ(Hex(CalculateDigest(std::string_view(padded).substr(shift))), expected);
                }
                ASSERT_EQ(PiecewiseHex(m, {1, n}), expected);
                ASSERT_EQ(PiecewiseHex(m, {128, 384, 256, 640}), expected);
                ASSERT_EQ(PiecewiseHex(m, {300, 77}), expected);
                ASSERT_EQ(PiecewiseHex(m, {128 * blocks - 128, n}), expected);
            }
        }
        // Many pairs in one call, a block left over, and a tail.
        const std::string big = RandomMessage(rng, 128 * 1001 + 37);
        ASSERT_EQ(Hex(CalculateDigest(big)), OpenSslHex(big));
        ASSERT_EQ(PiecewiseHex(big, {5000, 128 * 333}), OpenSslHex(big));
    });
}
#endif

// Both paths give the same digests, and the wide one is taken wherever the processor allows it.
TEST(Sha512, WidePathIsChosenWhereAvailable)
{
    using namespace sha512_internal;
    EXPECT_EQ(WidePathInUse(), CpuHasWidePath());
#if defined(__x86_64__)
    __builtin_cpu_init();
    EXPECT_EQ(CpuHasWidePath(), __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2"));
#endif
    EXPECT_FALSE(SelectWidePath(false));
    EXPECT_FALSE(WidePathInUse());
    EXPECT_EQ(SelectWidePath(true), CpuHasWidePath());
    EXPECT_EQ(WidePathInUse(), CpuHasWidePath());
}

// The bit count is a 128-bit number: its low half wraps into the high half.
TEST(Sha512, BitCountCarriesIntoTheHighHalf)
{
    class Probe : public TVC_sha512base
    {
    public:
        void StartHash() override { m_hashReady = true; }
        void SetLow(uint64_t low) { m_bitCountLow = low; }
        uint64_t High() const { return m_bitCountHigh; }
        uint64_t Low() const { return m_bitCountLow; }
    };
    Probe p;
    p.StartHash();
    p.SetLow(~uint64_t{0} - 15);
    const char bytes[3] = {1, 2, 3};
    p.HashBytes(bytes, 1); // 8 more bits: one short of the wrap
    EXPECT_EQ(p.High(), 0u);
    EXPECT_EQ(p.Low(), ~uint64_t{0} - 7);
    p.HashBytes(bytes, 1); // lands exactly on 2^64
    EXPECT_EQ(p.High(), 1u);
    EXPECT_EQ(p.Low(), 0u);
    p.SetLow(~uint64_t{0});
    p.HashBytes(bytes, 3);
    EXPECT_EQ(p.High(), 2u);
    EXPECT_EQ(p.Low(), 23u);
}

TEST(Sha512, MisuseRaisesHashNotInitialized)
{
    TVC_sha512 hash;
    EXPECT_FALSE(hash.HashReady());
    Digest d;
    d.fill(0xAA);
    const char byte = 'x';

    EXPECT_EQ(HashNotInitialized([&] { hash.HashBytes(&byte, 1); }), "Hash not initialized");
    EXPECT_EQ(HashNotInitialized([&] { hash.FinishHash(d.data()); }), "Hash not initialized");

    hash.StartHash();
    EXPECT_TRUE(hash.HashReady());
    hash.HashText("abc");
    hash.FinishHash(d.data());
    EXPECT_FALSE(hash.HashReady());
    EXPECT_EQ(Hex(d), Hex(CalculateDigest("abc")));

    // Finishing twice, or feeding after the finish, needs a new StartHash; nothing is written.
    const Digest before = d;
    EXPECT_EQ(HashNotInitialized([&] { hash.FinishHash(d.data()); }), "Hash not initialized");
    EXPECT_EQ(HashNotInitialized([&] { hash.HashBytes(&byte, 1); }), "Hash not initialized");
    EXPECT_EQ(d, before);

    // A failed feed left no trace: the next message hashes as if the object were new.
    hash.StartHash();
    hash.FinishHash(d.data());
    EXPECT_EQ(Hex(d), kEmptyDigest);
}

TEST(Sha512, StartHashDiscardsWhatWasFed)
{
    TVC_sha512 hash;
    Digest d;
    hash.StartHash();
    hash.HashText(std::string(200, 'q')); // leaves a partly filled buffer and a bit count behind
    hash.StartHash();
    hash.HashText("abc");
    hash.FinishHash(d.data());
    EXPECT_EQ(Hex(d), kAbcDigest);
}

#if VELBRANT_HAVE_OPENSSL
TEST(Sha512, TextsAreHashedAsTheirBytes)
{
    // Zero bytes inside count; a two-byte character is two bytes.
    const std::string texts[] = {std::string("a\0b", 3),
                                 "Gr\xC3\xBC\xC3\x9F"
                                 "e",
                                 std::string(1, '\0')};
    for (const std::string& t : texts) {
        TVC_sha512 hash;
        Digest d;
        hash.StartHash();
        hash.HashText(t);
        hash.FinishHash(d.data());
        EXPECT_EQ(Hex(d), OpenSslHex(t));
        EXPECT_EQ(Hex(CalculateDigest(t)), OpenSslHex(t));
    }
    EXPECT_NE(CalculateDigest(std::string("a\0", 2)), CalculateDigest("a"));
}
#endif

TEST(Sha512, ClassValuesIgnoreWrites)
{
    TVC_sha512 hash;
    hash.SetId(1);
    hash.SetAlgorithm("MD5");
    hash.SetHashSize(128);
    EXPECT_EQ(hash.Id(), 30);
    EXPECT_EQ(hash.Algorithm(), "SHA512");
    EXPECT_EQ(hash.HashSize(), 512);
}

} // namespace
