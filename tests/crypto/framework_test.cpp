// The block-cipher framework: key-size rule, chain set-up, the five modes and the text helpers.
// The typed tests run over a toy block function and over the three real ciphers, so a fault in
// the framework shows apart from any cipher, and each cipher keeps the framework's contract.

#include "crypto/VCrijndael.h"
#include "crypto/VCserpent.h"
#include "crypto/VCtwofish.h"
#include "crypto/base64.h"
#include "crypto/gcrypt_oracle.h"
#include "support/bytes.h"
#include "toy_cipher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iostream>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using Block = TVC_blockcipher128::Block;
using ModeFn = void (TVC_blockcipher::*)(const void*, void*, uint32_t);

constexpr uint32_t kSeed = 20240611;

std::mt19937& Rng()
{
    static std::mt19937 rng = [] {
        std::cout << "[ seed     ] framework tests: mt19937 seed " << kSeed << '\n';
        return std::mt19937(kSeed);
    }();
    return rng;
}

Bytes RandomBytes(std::size_t n)
{
    return testbytes::RandomBytes(Rng(), n);
}

Block RandomBlock()
{
    Block b;
    for (auto& x : b)
        x = static_cast<uint8_t>(Rng()());
    return b;
}

Block Filled(uint8_t v)
{
    Block b;
    b.fill(v);
    return b;
}

// The counter as a big-endian number, plus one.
Block PlusOne(Block b)
{
    for (int i = 15; i >= 0 && ++b[i] == 0; --i) {
    }
    return b;
}

Block ChainOf(const TVC_blockcipher128& c)
{
    Block b;
    c.ReadChainBlock(b.data());
    return b;
}

Block EncryptOne(const TVC_blockcipher128& c, const Block& in)
{
    Block out;
    c.EncryptBlock(in.data(), out.data());
    return out;
}

template <class E> std::string ThrownMessage(const std::function<void()>& f)
{
    try {
        f();
    } catch (const E& e) {
        return e.what();
    } catch (...) {
        return "<another exception>";
    }
    return "<nothing thrown>";
}

Bytes Through(TVC_blockcipher& c, ModeFn fn, const Bytes& in)
{
    Bytes out(in.size(), 0);
    (c.*fn)(in.data(), out.data(), static_cast<uint32_t>(in.size()));
    return out;
}

Bytes ThroughInPlace(TVC_blockcipher& c, ModeFn fn, Bytes data)
{
    (c.*fn)(data.data(), data.data(), static_cast<uint32_t>(data.size()));
    return data;
}

struct Mode
{
    const char* name;
    TVC_ciphermode mode;
    ModeFn encrypt;
    ModeFn decrypt;
    bool partialIsStreamStep; // a final partial block is in XOR E(CB), with CB := E(CB)
};

const Mode kModes[] = {
    {"CBC", cmCBC, &TVC_blockcipher::CBCEncrypt, &TVC_blockcipher::CBCDecrypt, true},
    {"CFB8", cmCFB8bit, &TVC_blockcipher::CFB8Encrypt, &TVC_blockcipher::CFB8Decrypt, false},
    {"CFBblock", cmCFBblock, &TVC_blockcipher::CFBBlockEncrypt, &TVC_blockcipher::CFBBlockDecrypt, true},
    {"OFB", cmOFB, &TVC_blockcipher::OFBEncrypt, &TVC_blockcipher::OFBDecrypt, true},
    {"CTR", cmCTR, &TVC_blockcipher::CTREncrypt, &TVC_blockcipher::CTRDecrypt, false},
};

// The class values each cipher answers with; the toy leaves Id and Algorithm to the base.
template <class C> struct Expected;
template <> struct Expected<ToyCipher>
{
    static constexpr int32_t id = -1;
    static constexpr const char* algorithm = "";
};
template <> struct Expected<TVC_rijndael>
{
    static constexpr int32_t id = 9;
    static constexpr const char* algorithm = "Rijndael";
};
template <> struct Expected<TVC_twofish>
{
    static constexpr int32_t id = 6;
    static constexpr const char* algorithm = "Twofish";
};
template <> struct Expected<TVC_serpent>
{
    static constexpr int32_t id = 26;
    static constexpr const char* algorithm = "Serpent";
};

template <class C> class Framework : public testing::Test
{
protected:
    // Keyed with a random 64-bit key and a random IV, as most tests want it.
    void SetUp() override
    {
        key = RandomBytes(32);
        iv = RandomBlock();
        cipher.SetupKey(key.data(), 64, iv.data());
    }

    C cipher;
    Bytes key;
    Block iv;
};

using Ciphers = testing::Types<ToyCipher, TVC_rijndael, TVC_twofish, TVC_serpent>;
TYPED_TEST_SUITE(Framework, Ciphers);

TYPED_TEST(Framework, KeySizeRule)
{
    struct Row
    {
        uint32_t bits;
        bool accepted;
    };
    // Multiples of 4 bits pass, not only of 8; the upper bound is compared unsigned.
    const Row rows[] = {{0, false}, {6, false}, {260, false}, {0xFFFFFFFC, false}, {257, false},
                        {4, true},  {12, true}, {64, true},   {128, true},         {256, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.bits);
        TypeParam fresh;
        if (row.accepted) {
            fresh.SetupKey(this->key.data(), row.bits);
            EXPECT_TRUE(fresh.KeyReady());
        } else {
            EXPECT_EQ(ThrownMessage<EVC_cipher>([&] { fresh.SetupKey(this->key.data(), row.bits); }),
                      "Invalid key size");
            EXPECT_FALSE(fresh.KeyReady());
        }
        // A rejected size on a keyed object leaves it wiped, not holding the old key.
        if (!row.accepted) {
            EXPECT_THROW(this->cipher.SetupKey(this->key.data(), row.bits), EVC_cipher);
            EXPECT_FALSE(this->cipher.KeyReady());
            EXPECT_EQ(this->cipher.StartBlock(), Filled(0xFF));
            EXPECT_EQ(this->cipher.ChainBlock(), Filled(0xFF));
            this->cipher.SetupKey(this->key.data(), 64, this->iv.data());
        }
    }
}

TYPED_TEST(Framework, ChainSetUpWithAndWithoutIv)
{
    auto& c = this->cipher;
    EXPECT_EQ(c.StartBlock(), this->iv);
    EXPECT_EQ(c.ChainBlock(), this->iv);

    c.SetupKey(this->key.data(), 64);
    const Block encryptedZero = EncryptOne(c, Filled(0));
    EXPECT_EQ(c.StartBlock(), encryptedZero);
    EXPECT_EQ(c.ChainBlock(), encryptedZero);

    // ReadChainBlock gives the running value; RestartChain and ReplaceIV rewind it.
    const Bytes data = RandomBytes(32);
    Through(c, &TVC_blockcipher::CBCEncrypt, data);
    const Block running = ChainOf(c);
    EXPECT_EQ(running, c.ChainBlock());
    EXPECT_NE(running, encryptedZero);
    c.RestartChain();
    EXPECT_EQ(ChainOf(c), encryptedZero);
    const Block other = RandomBlock();
    c.ReplaceIV(other.data());
    EXPECT_EQ(c.StartBlock(), other);
    EXPECT_EQ(ChainOf(c), other);
}

TYPED_TEST(Framework, UnkeyedObjectRefusesEveryChainOperation)
{
    TypeParam fresh;
    EXPECT_FALSE(fresh.KeyReady());
    EXPECT_EQ(fresh.StartBlock(), Filled(0xFF));
    EXPECT_EQ(fresh.ChainBlock(), Filled(0xFF));

    // WipeKey brings a keyed object back to the same state.
    this->cipher.WipeKey();
    for (TypeParam* c : {&fresh, &this->cipher}) {
        EXPECT_EQ(c->ChainBlock(), Filled(0xFF));
        Bytes in(33, 0x11);
        Bytes out(33, 0x5A);
        std::vector<std::pair<std::string, std::function<void()>>> calls = {
            {"RestartChain", [&] { c->RestartChain(); }},
            {"ReplaceIV", [&] { c->ReplaceIV(in.data()); }},
            {"ReadChainBlock", [&] { c->ReadChainBlock(out.data()); }},
            {"EncryptBlock", [&] { c->EncryptBlock(in.data(), out.data()); }},
            {"DecryptBlock", [&] { c->DecryptBlock(in.data(), out.data()); }},
            {"EncryptData", [&] { c->EncryptData(in.data(), out.data(), 33); }},
            {"DecryptData", [&] { c->DecryptData(in.data(), out.data(), 33); }},
            {"EncryptText", [&] { c->EncryptText("abc"); }},
            {"DecryptText", [&] { c->DecryptText("YWJj"); }},
        };
        for (const Mode& m : kModes) {
            for (const uint32_t n : {0u, 33u}) {
                calls.emplace_back(std::string(m.name) + " encrypt " + std::to_string(n),
                                   [&, m, n] { (c->*m.encrypt)(in.data(), out.data(), n); });
                calls.emplace_back(std::string(m.name) + " decrypt " + std::to_string(n),
                                   [&, m, n] { (c->*m.decrypt)(in.data(), out.data(), n); });
            }
        }
        for (const auto& [what, call] : calls) {
            SCOPED_TRACE(what);
            EXPECT_EQ(ThrownMessage<EVC_blockcipher>(call), "Cipher not initialized");
            EXPECT_EQ(out, Bytes(33, 0x5A));
            EXPECT_EQ(c->ChainBlock(), Filled(0xFF));
        }
    }
}

TYPED_TEST(Framework, CountZeroChangesNothing)
{
    auto& c = this->cipher;
    Through(c, &TVC_blockcipher::CFBBlockEncrypt, RandomBytes(20));
    const Block before = c.ChainBlock();
    Bytes in(16, 0x11);
    Bytes out(16, 0x5A);
    for (const Mode& m : kModes) {
        SCOPED_TRACE(m.name);
        (c.*m.encrypt)(in.data(), out.data(), 0);
        (c.*m.decrypt)(in.data(), out.data(), 0);
        EXPECT_EQ(c.ChainBlock(), before);
        EXPECT_EQ(out, Bytes(16, 0x5A));
    }
}

// For each mode and length: out of place equals in place, decryption inverts encryption, no
// padding is added, and both sides end on the same ChainBlock.
TYPED_TEST(Framework, ModesInvertAndWorkInPlace)
{
    auto& c = this->cipher;
    for (const Mode& m : kModes) {
        for (const std::size_t n : {0, 1, 15, 16, 20, 33, 48}) {
            SCOPED_TRACE(std::string(m.name) + " over " + std::to_string(n) + " bytes");
            const Bytes plain = RandomBytes(n);
            c.RestartChain();
            const Bytes cipherText = Through(c, m.encrypt, plain);
            const Block encryptChain = c.ChainBlock();
            ASSERT_EQ(cipherText.size(), n);
            if (n >= 4) {
                EXPECT_NE(cipherText, plain);
            }

            c.RestartChain();
            EXPECT_EQ(ThroughInPlace(c, m.encrypt, plain), cipherText);
            EXPECT_EQ(c.ChainBlock(), encryptChain);

            c.RestartChain();
            EXPECT_EQ(Through(c, m.decrypt, cipherText), plain);
            EXPECT_EQ(c.ChainBlock(), encryptChain);

            c.RestartChain();
            EXPECT_EQ(ThroughInPlace(c, m.decrypt, cipherText), plain);
            EXPECT_EQ(c.ChainBlock(), encryptChain);

            if (n == 0) {
                EXPECT_EQ(encryptChain, this->iv);
            }
        }
    }
}

// No mode restarts the chain: split at block boundaries, two calls give what one call gives; split
// after a partial block, both sides still continue from the same value and invert each other.
TYPED_TEST(Framework, ConsecutiveCallsContinueTheChain)
{
    auto& c = this->cipher;
    const Bytes plain = RandomBytes(48);
    for (const Mode& m : kModes) {
        c.RestartChain();
        const Bytes whole = Through(c, m.encrypt, plain);
        std::vector<std::size_t> aligned = {16, 32};
        if (m.mode == cmCFB8bit)
            aligned.insert(aligned.end(), {1, 5, 47}); // byte-wise: every split is aligned
        for (const std::size_t split : aligned) {
            SCOPED_TRACE(std::string(m.name) + " split at " + std::to_string(split));
            c.RestartChain();
            Bytes first = Through(c, m.encrypt, Bytes(plain.begin(), plain.begin() + split));
            const Bytes second = Through(c, m.encrypt, Bytes(plain.begin() + split, plain.end()));
            first.insert(first.end(), second.begin(), second.end());
            EXPECT_EQ(first, whole);
        }
        for (const std::size_t split : {4, 20, 37}) {
            SCOPED_TRACE(std::string(m.name) + " split after a partial block at " + std::to_string(split));
            const Bytes head(plain.begin(), plain.begin() + split);
            const Bytes tail(plain.begin() + split, plain.end());
            c.RestartChain();
            const Bytes c1 = Through(c, m.encrypt, head);
            const Bytes c2 = Through(c, m.encrypt, tail);
            const Block encryptChain = c.ChainBlock();
            c.RestartChain();
            EXPECT_EQ(Through(c, m.decrypt, c1), head);
            EXPECT_EQ(Through(c, m.decrypt, c2), tail);
            EXPECT_EQ(c.ChainBlock(), encryptChain);
        }
    }
}

// A final partial block in CBC, CFB-block and OFB is a stream step: CB := E(CB), out := in XOR
// the first r bytes of it, and CB keeps that keystream block on both sides. CTR uses E(counter)
// and steps the counter.
TYPED_TEST(Framework, FinalPartialBlock)
{
    auto& c = this->cipher;
    const Bytes plain = RandomBytes(20);
    const Bytes head(plain.begin(), plain.begin() + 16);
    for (const Mode& m : kModes) {
        if (m.mode == cmCFB8bit)
            continue;
        SCOPED_TRACE(m.name);
        c.RestartChain();
        Through(c, m.encrypt, head);
        const Block afterFull = c.ChainBlock();
        const Block keystream = EncryptOne(c, afterFull);

        const Block expectedChain = m.partialIsStreamStep ? keystream : PlusOne(afterFull);
        c.RestartChain();
        const Bytes out = Through(c, m.encrypt, plain);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(out[16 + i], plain[16 + i] ^ keystream[i]) << "byte " << 16 + i;
        EXPECT_EQ(c.ChainBlock(), expectedChain);
        c.RestartChain();
        EXPECT_EQ(Through(c, m.decrypt, out), plain);
        EXPECT_EQ(c.ChainBlock(), expectedChain);
    }
}

// The first full block of each mode, from its definition.
TYPED_TEST(Framework, FirstBlockFollowsTheModeDefinition)
{
    auto& c = this->cipher;
    const Bytes plainBytes = RandomBytes(16);
    Block plain;
    std::copy(plainBytes.begin(), plainBytes.end(), plain.begin());
    const Block e = EncryptOne(c, this->iv);
    Block xored;
    for (int i = 0; i < 16; ++i)
        xored[i] = plain[i] ^ this->iv[i];
    const Block cbc = EncryptOne(c, xored);
    Block stream;
    for (int i = 0; i < 16; ++i)
        stream[i] = plain[i] ^ e[i];

    c.RestartChain();
    EXPECT_EQ(Through(c, &TVC_blockcipher::CBCEncrypt, plainBytes), Bytes(cbc.begin(), cbc.end()));
    EXPECT_EQ(c.ChainBlock(), cbc);
    c.RestartChain();
    EXPECT_EQ(Through(c, &TVC_blockcipher::CFBBlockEncrypt, plainBytes), Bytes(stream.begin(), stream.end()));
    EXPECT_EQ(c.ChainBlock(), stream);
    c.RestartChain();
    EXPECT_EQ(Through(c, &TVC_blockcipher::OFBEncrypt, plainBytes), Bytes(stream.begin(), stream.end()));
    EXPECT_EQ(c.ChainBlock(), e);
    c.RestartChain();
    EXPECT_EQ(Through(c, &TVC_blockcipher::CTREncrypt, plainBytes), Bytes(stream.begin(), stream.end()));
    c.RestartChain();
    const Bytes cfb8 = Through(c, &TVC_blockcipher::CFB8Encrypt, Bytes(plainBytes.begin(), plainBytes.begin() + 1));
    EXPECT_EQ(cfb8[0], plain[0] ^ e[0]);
    // The chain moved one byte towards the front and took the cipher byte at the back.
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(c.ChainBlock()[i], this->iv[i + 1]);
    EXPECT_EQ(c.ChainBlock()[15], cfb8[0]);
}

TYPED_TEST(Framework, CounterCarriesAndWraps)
{
    struct Row
    {
        Block before;
        Block after;
    };
    Block carryBefore = Filled(0), carryAfter = Filled(0);
    carryBefore[15] = 0xFF;
    carryAfter[14] = 0x01;
    Block longBefore = Filled(0x33), longAfter = Filled(0x33);
    longBefore[12] = 0x7F;
    longBefore[13] = longBefore[14] = longBefore[15] = 0xFF;
    longAfter[12] = 0x80;
    longAfter[13] = longAfter[14] = longAfter[15] = 0x00;
    Block one = Filled(0);
    one[15] = 1;
    const Row rows[] = {
        {carryBefore, carryAfter}, {Filled(0xFF), Filled(0)}, {longBefore, longAfter}, {Filled(0), one}};

    auto& c = this->cipher;
    for (const Row& row : rows) {
        c.ReplaceIV(row.before.data());
        c.IncrementCounter();
        EXPECT_EQ(c.ChainBlock(), row.after);
        // The same through the mode: one block takes E(counter) and steps the counter once.
        c.RestartChain();
        const Bytes zeros(16, 0);
        const Bytes out = Through(c, &TVC_blockcipher::CTREncrypt, zeros);
        EXPECT_EQ(c.ChainBlock(), row.after);
        const Block e = EncryptOne(c, row.before);
        EXPECT_EQ(out, Bytes(e.begin(), e.end()));
    }
    // Two full blocks and a partial one step it three times.
    c.ReplaceIV(Filled(0).data());
    Through(c, &TVC_blockcipher::CTREncrypt, RandomBytes(33));
    Block three = Filled(0);
    three[15] = 3;
    EXPECT_EQ(c.ChainBlock(), three);
}

TYPED_TEST(Framework, DataOperationsFollowCipherMode)
{
    auto& c = this->cipher;
    EXPECT_EQ(TypeParam().CipherMode(), cmCBC);
    const Bytes plain = RandomBytes(37);
    for (const Mode& m : kModes) {
        SCOPED_TRACE(m.name);
        c.SetCipherMode(m.mode);
        EXPECT_EQ(c.CipherMode(), m.mode);
        c.RestartChain();
        const Bytes expected = Through(c, m.encrypt, plain);
        c.RestartChain();
        Bytes out(plain.size());
        c.EncryptData(plain.data(), out.data(), static_cast<uint32_t>(plain.size()));
        EXPECT_EQ(out, expected);
        c.RestartChain();
        c.DecryptData(expected.data(), out.data(), static_cast<uint32_t>(out.size()));
        EXPECT_EQ(out, plain);
    }
}

// EncryptText is 8-bit CFB into Base64 whatever CipherMode says; DecryptText reverses it.
TYPED_TEST(Framework, TextOperationsUseCfb8)
{
    auto& c = this->cipher;
    c.SetCipherMode(cmCTR);
    const Bytes random = RandomBytes(100);
    const std::string texts[] = {"", "a", "seventeen bytes!!",
                                 "Gr\xC3\xBC\xC3\x9F"
                                 "e \xE4\xB8\x96",
                                 std::string(random.begin(), random.end())};
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.size());
        c.RestartChain();
        const Bytes cfb8 = Through(c, &TVC_blockcipher::CFB8Encrypt, Bytes(text.begin(), text.end()));
        c.RestartChain();
        const std::string printable = c.EncryptText(text);
        EXPECT_EQ(printable, Base64Encode(std::string(cfb8.begin(), cfb8.end())));
        c.RestartChain();
        EXPECT_EQ(c.DecryptText(printable), text);
    }
}

TYPED_TEST(Framework, ClassValuesIgnoreWrites)
{
    TypeParam c;
    c.SetId(1234);
    c.SetAlgorithm("other");
    c.SetMaxKeySize(8);
    c.SetBlockSize(64);
    EXPECT_EQ(c.Id(), Expected<TypeParam>::id);
    EXPECT_EQ(c.Algorithm(), Expected<TypeParam>::algorithm);
    EXPECT_EQ(c.MaxKeySize(), 256);
    EXPECT_EQ(c.BlockSize(), 128);
    // The size rule reads the class's bound, not the value written.
    EXPECT_NO_THROW(c.SetupKey(Filled(1).data(), 128));
}

// Every key size the rule accepts gives a block function that inverts and works in place.
TYPED_TEST(Framework, EveryKeySizeInvertsAndWorksInPlace)
{
    for (uint32_t bits = 4; bits <= 256; bits += 4) {
        SCOPED_TRACE(bits);
        const Bytes key = RandomBytes(32);
        TypeParam c;
        c.SetupKey(key.data(), bits);
        for (int i = 0; i < 16; ++i) {
            const Block plain = RandomBlock();
            const Block sealed = EncryptOne(c, plain);
            EXPECT_NE(sealed, plain);
            Block inPlace = plain;
            c.EncryptBlock(inPlace.data(), inPlace.data());
            EXPECT_EQ(inPlace, sealed);

            Block back;
            c.DecryptBlock(sealed.data(), back.data());
            EXPECT_EQ(back, plain);
            c.DecryptBlock(inPlace.data(), inPlace.data());
            EXPECT_EQ(inPlace, plain);
        }
    }
}

// Every way into the wiped state: KeyReady false, both blocks 0xFF, and the block functions
// refuse to run without touching their output.
TYPED_TEST(Framework, EveryWayIntoTheWipedStateRefusesBlocks)
{
    const Bytes key(40, 0x5A);
    struct Way
    {
        std::string name;
        std::function<void(TypeParam&)> reach;
    };
    std::vector<Way> ways = {
        {"fresh object", [](TypeParam&) {}},
        {"WipeKey after a key",
         [&](TypeParam& c) {
             c.SetupKey(key.data(), 64);
             c.WipeKey();
         }},
        {"WipeKey after a key and a chained run",
         [&](TypeParam& c) {
             c.SetupKey(key.data(), 128);
             uint8_t data[40] = {};
             c.CBCEncrypt(data, data, sizeof data);
             c.WipeKey();
         }},
    };
    for (const uint32_t good : {64u, 256u}) {
        for (const uint32_t bad : {0u, 6u, 260u}) {
            ways.push_back({"re-key from " + std::to_string(good) + " bits with " + std::to_string(bad),
                            [&, good, bad](TypeParam& c) {
                                c.SetupKey(key.data(), good);
                                EXPECT_EQ(ThrownMessage<EVC_cipher>([&] { c.SetupKey(key.data(), bad); }),
                                          "Invalid key size");
                            }});
        }
    }
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        TypeParam c;
        way.reach(c);
        EXPECT_FALSE(c.KeyReady());
        EXPECT_EQ(c.StartBlock(), Filled(0xFF));
        EXPECT_EQ(c.ChainBlock(), Filled(0xFF));
        using BlockFn = void (TypeParam::*)(const void*, void*) const;
        for (BlockFn fn :
             {static_cast<BlockFn>(&TypeParam::EncryptBlock), static_cast<BlockFn>(&TypeParam::DecryptBlock)}) {
            const Block in = Filled(0x11);
            Block out = Filled(0xA5);
            EXPECT_EQ(ThrownMessage<EVC_blockcipher>([&] { (c.*fn)(in.data(), out.data()); }),
                      "Cipher not initialized");
            EXPECT_EQ(out, Filled(0xA5));
        }
    }
}

// Without an IV the chain starts from the zero block encrypted, with one from the IV, at any key size.
TYPED_TEST(Framework, StartBlockIsTheEncryptedZeroBlockOrTheIv)
{
    struct Row
    {
        const char* key;
        uint32_t bits;
        const char* iv; // empty: none given
    };
    const Row rows[] = {
        {"00 11 22 33 44 55 66 77", 64, ""},
        {"00 11 22 33 44 55 66 77", 64, "f0 e1 d2 c3 b4 a5 96 87 78 69 5a 4b 3c 2d 1e 0f"},
        {"0f 1e 2d 3c 4b 5a 69 78 87 96 a5 b4 c3 d2 e1 f0 00 11 22 33 44 55 66 77 88 99 aa bb cc dd ee ff", 64, ""},
        {"0f 1e 2d 3c 4b 5a 69 78 87 96 a5 b4 c3 d2 e1 f0 00 11 22 33 44 55 66 77 88 99 aa bb cc dd ee ff", 256, ""},
        {"0f 1e 2d 3c 4b 5a 69 78 87 96 a5 b4 c3 d2 e1 f0 00 11 22 33 44 55 66 77 88 99 aa bb cc dd ee ff", 256,
         "f0 e1 d2 c3 b4 a5 96 87 78 69 5a 4b 3c 2d 1e 0f"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.bits) + " bits, iv " + row.iv);
        const Bytes key = testbytes::FromHex(row.key);
        const Bytes ivBytes = testbytes::FromHex(row.iv);
        TypeParam c;
        c.SetupKey(key.data(), row.bits, ivBytes.empty() ? nullptr : ivBytes.data());
        Block expected;
        if (ivBytes.empty()) {
            expected = EncryptOne(c, Filled(0));
        } else {
            std::copy(ivBytes.begin(), ivBytes.end(), expected.begin());
        }
        EXPECT_EQ(c.StartBlock(), expected);
        EXPECT_EQ(c.ChainBlock(), expected);
    }
}

#if VELBRANT_HAVE_GCRYPT
// libgcrypt's ECB is the independent oracle for each real cipher's block function and key rule:
// every row names the key size we key with and the libgcrypt algorithm and key it must equal. The
// key buffer always holds 32 random bytes, so a byte read beyond the size shows.
struct OracleRow
{
    uint32_t sizeBits;
    int algo;
    int pairs;
};

template <class C> struct Oracle;

template <> struct Oracle<TVC_rijndael>
{
    // A key is AES under its whole bytes followed by zero bytes up to the AES key length.
    static Bytes KeyFor(const Bytes& key, uint32_t sizeBits, int algo)
    {
        Bytes out(key.begin(), key.begin() + sizeBits / 8);
        out.resize(algo == GCRY_CIPHER_AES128 ? 16 : algo == GCRY_CIPHER_AES192 ? 24 : 32, 0);
        return out;
    }
    static std::vector<OracleRow> Rows()
    {
        return {
            // The program's own key: 8 digest bytes, then 8 zero bytes.
            {64, GCRY_CIPHER_AES128, 10000},
            {128, GCRY_CIPHER_AES128, 10000},
            {192, GCRY_CIPHER_AES192, 10000},
            {256, GCRY_CIPHER_AES256, 10000},
            // Below 8 bits no whole byte is left: the all-zero key.
            {4, GCRY_CIPHER_AES128, 50},
            {12, GCRY_CIPHER_AES128, 200},
            // Only whole bytes count: 68 bits is the 64-bit cipher.
            {68, GCRY_CIPHER_AES128, 1000},
            {132, GCRY_CIPHER_AES128, 1000},
            {136, GCRY_CIPHER_AES192, 1000},
            {188, GCRY_CIPHER_AES192, 200},
            {196, GCRY_CIPHER_AES192, 200},
            {200, GCRY_CIPHER_AES256, 1000},
            {252, GCRY_CIPHER_AES256, 200},
        };
    }
};

template <> struct Oracle<TVC_twofish>
{
    // Whole bytes, zero-padded to the Twofish key length; libgcrypt takes 128 and 256 bits only,
    // the 192-bit lengths rest on the published vectors, the self-test and nettle.
    static Bytes KeyFor(const Bytes& key, uint32_t sizeBits, int algo)
    {
        Bytes out(key.begin(), key.begin() + sizeBits / 8);
        out.resize(algo == GCRY_CIPHER_TWOFISH128 ? 16 : 32, 0);
        return out;
    }
    static std::vector<OracleRow> Rows()
    {
        return {
            {64, GCRY_CIPHER_TWOFISH128, 10000}, {128, GCRY_CIPHER_TWOFISH128, 10000},
            {256, GCRY_CIPHER_TWOFISH, 10000},   {4, GCRY_CIPHER_TWOFISH128, 50},
            {8, GCRY_CIPHER_TWOFISH128, 200},    {60, GCRY_CIPHER_TWOFISH128, 200},
            {68, GCRY_CIPHER_TWOFISH128, 1000},  {124, GCRY_CIPHER_TWOFISH128, 200},
            {196, GCRY_CIPHER_TWOFISH, 200},     {200, GCRY_CIPHER_TWOFISH, 1000},
            {252, GCRY_CIPHER_TWOFISH, 200},
        };
    }
};

template <> struct Oracle<TVC_serpent>
{
    // The standard lengths go to libgcrypt as they are; any other size is its whole bytes, a
    // single 1 bit at position sizeBits, then zeros, as a 256-bit key.
    static Bytes KeyFor(const Bytes& key, uint32_t sizeBits, int algo)
    {
        if (algo != GCRY_CIPHER_SERPENT256 || sizeBits == 256)
            return Bytes(key.begin(), key.begin() + sizeBits / 8);
        Bytes out(32, 0);
        std::copy_n(key.begin(), sizeBits / 8, out.begin());
        out[sizeBits / 8] = static_cast<uint8_t>(1u << (sizeBits % 8));
        return out;
    }
    static std::vector<OracleRow> Rows()
    {
        return {
            {128, GCRY_CIPHER_SERPENT128, 10000}, {192, GCRY_CIPHER_SERPENT192, 10000},
            {256, GCRY_CIPHER_SERPENT256, 10000}, {64, GCRY_CIPHER_SERPENT256, 10000},
            {4, GCRY_CIPHER_SERPENT256, 50},      {12, GCRY_CIPHER_SERPENT256, 200},
            {68, GCRY_CIPHER_SERPENT256, 1000},   {136, GCRY_CIPHER_SERPENT256, 1000},
            {200, GCRY_CIPHER_SERPENT256, 1000},  {252, GCRY_CIPHER_SERPENT256, 200},
        };
    }
};

template <class C> class CipherOracle : public testing::Test
{
};

using RealCiphers = testing::Types<TVC_rijndael, TVC_twofish, TVC_serpent>;
TYPED_TEST_SUITE(CipherOracle, RealCiphers);

// Decryption is checked against the oracle's cipher text.
TYPED_TEST(CipherOracle, BlocksMatchLibgcryptOnRandomKeysAndBlocks)
{
    constexpr uint64_t kOracleSeed = 0x7665'6c62'7261'6e74;
    for (const OracleRow& row : Oracle<TypeParam>::Rows()) {
        SCOPED_TRACE(std::to_string(row.sizeBits) + " bits");
        std::mt19937_64 rng(kOracleSeed + row.sizeBits);
        TypeParam c;
        int encryptMismatches = 0;
        int decryptMismatches = 0;
        std::string first;
        for (int i = 0; i < row.pairs; ++i) {
            const Bytes key = testbytes::RandomBytes(rng, 32);
            const Bytes plain = testbytes::RandomBytes(rng, 16);
            const Bytes oracleKey = Oracle<TypeParam>::KeyFor(key, row.sizeBits, row.algo);
            const Bytes expected = GcryptEcbEncrypt(row.algo, oracleKey, plain);
            c.SetupKey(key.data(), row.sizeBits);
            Bytes out(16);
            c.EncryptBlock(plain.data(), out.data());
            const bool encBad = out != expected;
            c.DecryptBlock(expected.data(), out.data());
            const bool decBad = out != plain;
            encryptMismatches += encBad;
            decryptMismatches += decBad;
            if ((encBad || decBad) && first.empty())
                first = "pair " + std::to_string(i) + ", key " + testbytes::ToHex(key.data(), key.size()) + ", plain " +
                        testbytes::ToHex(plain.data(), plain.size());
        }
        EXPECT_EQ(encryptMismatches, 0) << "of " << row.pairs << " pairs; first bad " << first << " (seed 0x"
                                        << std::hex << kOracleSeed << " + bits)";
        EXPECT_EQ(decryptMismatches, 0) << "of " << row.pairs << " pairs; first bad " << first;
    }
}
#endif

TEST(FrameworkToy, RejectedSecondKeyWipesTheOldSchedule)
{
    ToyCipher c;
    const Block key = RandomBlock();
    c.SetupKey(key.data(), 128);
    ASSERT_TRUE(c.HasSchedule());
    EXPECT_THROW(c.SetupKey(key.data(), 6), EVC_cipher);
    EXPECT_FALSE(c.HasSchedule());
    EXPECT_FALSE(c.KeyReady());
    EXPECT_EQ(c.StartBlock(), Filled(0xFF));
}

#if VELBRANT_HAVE_GCRYPT
// libgcrypt's AES-128 modes are the independent oracle for the standard parts of ours: every
// full-block mode, and the final partial block of CFB, OFB and CTR (a stream step there too).
TEST(FrameworkOracle, RijndaelModesMatchLibgcrypt)
{
    InitGcrypt();
    struct Row
    {
        const char* name;
        int gcryMode;
        ModeFn encrypt;
        bool wholeBlocksOnly;
    };
    const Row rows[] = {
        {"CBC", GCRY_CIPHER_MODE_CBC, &TVC_blockcipher::CBCEncrypt, true},
        {"CFB8", GCRY_CIPHER_MODE_CFB8, &TVC_blockcipher::CFB8Encrypt, false},
        {"CFBblock", GCRY_CIPHER_MODE_CFB, &TVC_blockcipher::CFBBlockEncrypt, false},
        {"OFB", GCRY_CIPHER_MODE_OFB, &TVC_blockcipher::OFBEncrypt, false},
        {"CTR", GCRY_CIPHER_MODE_CTR, &TVC_blockcipher::CTREncrypt, false},
    };
    TVC_rijndael ours;
    for (const Row& row : rows) {
        for (int trial = 0; trial < 20; ++trial) {
            const std::size_t n = row.wholeBlocksOnly ? 16 * (trial % 5) : static_cast<std::size_t>(trial * 7);
            SCOPED_TRACE(std::string(row.name) + " over " + std::to_string(n) + " bytes");
            const Bytes key = RandomBytes(16);
            const Block iv = RandomBlock();
            const Bytes plain = RandomBytes(n);

            gcry_cipher_hd_t h = nullptr;
            ASSERT_EQ(gcry_cipher_open(&h, GCRY_CIPHER_AES128, row.gcryMode, 0), 0u);
            ASSERT_EQ(gcry_cipher_setkey(h, key.data(), key.size()), 0u);
            const gcry_error_t ivError = row.gcryMode == GCRY_CIPHER_MODE_CTR
                                             ? gcry_cipher_setctr(h, iv.data(), iv.size())
                                             : gcry_cipher_setiv(h, iv.data(), iv.size());
            ASSERT_EQ(ivError, 0u);
            Bytes expected(n);
            const gcry_error_t error = n > 0 ? gcry_cipher_encrypt(h, expected.data(), n, plain.data(), n) : 0;
            ASSERT_EQ(error, 0u);
            gcry_cipher_close(h);

            ours.SetupKey(key.data(), 128, iv.data());
            EXPECT_EQ(Through(ours, row.encrypt, plain), expected);
        }
    }
}
#endif

} // namespace
