// The printable cipher text and the Encrypt/Decrypt core: block layout, Base64 lines, the lenient
// reader, CheckDecryptedText and the order of Decrypt's checks.

#include "crypto/VCrijndael.h"
#include "crypto/VCserpent.h"
#include "crypto/VCtwofish.h"
#include "crypto/base64.h"
#include "crypto/message.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kSeed = 1000;

Digest SomeDigest(uint8_t salt)
{
    return CalculateDigest("velbrant message test " + std::to_string(salt));
}

// The plain blocks behind a printable cipher text, deciphered block by block.
std::string PlainBlocks(const std::string& printable, const Digest& digest)
{
    TVC_rijndael c;
    c.SetupKey(digest.data(), 64);
    std::string bytes = Base64DecodeLenient(printable);
    for (std::size_t pos = 0; pos + 16 <= bytes.size(); pos += 16)
        c.DecryptBlock(bytes.data() + pos, bytes.data() + pos);
    return bytes;
}

std::vector<std::string> Lines(const std::string& printable)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t cr = printable.find('\r', start);
        lines.push_back(printable.substr(start, cr - start));
        if (cr == std::string::npos)
            return lines;
        start = cr + 1;
    }
}

std::string Replace(std::string s, const std::string& from, const std::string& to)
{
    for (std::size_t pos = 0; (pos = s.find(from, pos)) != std::string::npos; pos += to.size())
        s.replace(pos, from.size(), to);
    return s;
}

TEST(SplitToLines, CutsIntoPiecesJoinedByCr)
{
    const struct
    {
        std::size_t length;
        std::vector<std::size_t> pieces;
    } rows[] = {{0, {0}}, {1, {1}}, {80, {80}}, {81, {80, 1}}, {160, {80, 80}}, {161, {80, 80, 1}}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.length);
        std::string text;
        for (std::size_t i = 0; i < row.length; ++i)
            text += static_cast<char>('A' + i % 26);
        const std::string split = SplitToLines(text, 80);
        std::vector<std::size_t> sizes;
        for (const std::string& line : Lines(split))
            sizes.push_back(line.size());
        EXPECT_EQ(sizes, row.pieces);
        EXPECT_EQ(Replace(split, "\r", ""), text);
    }
    EXPECT_EQ(SplitToLines("abcdefg", 3), "abc\rdef\rg");
    EXPECT_EQ(SplitToLines("abc", 0), "abc"); // no width, no cut
}

TEST(CheckDecryptedText, AcceptsTextAndStopsAtTheFirstZero)
{
    const struct
    {
        const char* what;
        std::string bytes;
        std::string result;
    } rows[] = {
        {"plain text", "hello", "hello"},
        {"empty", "", ""},
        {"stops at zero", std::string("abc\0def", 7), "abc"},
        {"zero first", std::string("\0abc", 4), ""},
        {"after the zero nothing is examined", std::string("ab\0\x01\x02", 5), "ab"},
        {"tab, LF and CR are text", "a\tb\nc\rd", "a\tb\nc\rd"},
        {"bytes 127 to 255 are text", "\x7F\x80\xC3\xA9\xFF", "\x7F\x80\xC3\xA9\xFF"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(CheckDecryptedText(row.bytes), row.result);
    }
    std::string all;
    for (int b = 32; b < 256; ++b)
        all += static_cast<char>(b);
    EXPECT_EQ(CheckDecryptedText(all), all);
}

TEST(CheckDecryptedText, EveryOtherControlByteRejectsTheWhole)
{
    for (int b = 1; b < 32; ++b) {
        if (b == 9 || b == 10 || b == 13)
            continue;
        SCOPED_TRACE(b);
        const char c = static_cast<char>(b);
        EXPECT_EQ(CheckDecryptedText(std::string("text") + c), "");
        EXPECT_EQ(CheckDecryptedText(std::string(1, c) + "text" + '\0'), "");
    }
}

// Block count, terminator, pad bytes and the printable form for the lengths that matter.
TEST(EncryptMessage, BlockLayoutAndPrintableForm)
{
    const struct
    {
        std::size_t length;
        std::size_t blocks;
        std::size_t base64;
        std::size_t lines;
        std::size_t lastLine;
        const char* ending;
    } rows[] = {
        {1, 1, 24, 1, 24, "=="}, {15, 1, 24, 1, 24, "=="}, {16, 1, 24, 1, 24, "=="}, {17, 2, 44, 1, 44, "="},
        {20, 2, 44, 1, 44, "="}, {48, 3, 64, 1, 64, ""},   {60, 4, 88, 2, 8, "=="},  {1000, 63, 1344, 17, 64, ""},
    };
    const Digest digest = SomeDigest(1);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.length);
        std::string text;
        for (std::size_t i = 0; i < row.length; ++i)
            text += static_cast<char>('a' + i % 26);
        TVC_rijndael cipher;
        std::mt19937 rng(kSeed);
        const EncryptOutcome out = EncryptMessage(cipher, digest, text, rng);
        ASSERT_TRUE(out.ok);
        EXPECT_EQ(out.refusal, CipherRefusal::None);

        const std::vector<std::string> lines = Lines(out.printable);
        EXPECT_EQ(lines.size(), row.lines);
        for (std::size_t i = 0; i + 1 < lines.size(); ++i)
            EXPECT_EQ(lines[i].size(), 80u);
        EXPECT_EQ(lines.back().size(), row.lastLine);
        const std::string base64 = Replace(out.printable, "\r", "");
        EXPECT_EQ(base64.size(), row.base64);
        EXPECT_EQ(base64.find('\n'), std::string::npos);
        const std::string ending = row.ending;
        EXPECT_EQ(base64.substr(base64.size() - ending.size()), ending);
        EXPECT_NE(base64[base64.size() - ending.size() - 1], '=');

        // Message, one terminator unless the message fills its last block, then pad bytes drawn
        // in order from the generator that was passed in.
        const std::string plain = PlainBlocks(out.printable, digest);
        ASSERT_EQ(plain.size(), 16 * row.blocks);
        std::string expected = text;
        std::mt19937 same(kSeed);
        if (row.length % 16 != 0)
            expected += '\0';
        while (expected.size() < plain.size())
            expected += static_cast<char>(same() & 0xFF);
        EXPECT_EQ(plain, expected);
        EXPECT_EQ(rng(), same()) << "one draw per pad byte, no more";
    }
}

TEST(EncryptMessage, EmptyTextChangesNothing)
{
    TVC_rijndael cipher;
    std::mt19937 rng(kSeed);
    const EncryptOutcome out = EncryptMessage(cipher, SomeDigest(1), "", rng);
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.refusal, CipherRefusal::EmptyPlainText);
    EXPECT_EQ(out.printable, "");
    EXPECT_FALSE(cipher.KeyReady());
    EXPECT_EQ(rng(), std::mt19937(kSeed)());
}

TEST(EncryptMessage, EqualBlocksGiveEqualCipherBlocks)
{
    // One block at a time under one key: no chaining, no IV.
    TVC_rijndael cipher;
    std::mt19937 rng(kSeed);
    const std::string half = "sixteen bytes ok";
    const std::string cipherBytes =
        Base64DecodeLenient(EncryptMessage(cipher, SomeDigest(2), half + half + "tail", rng).printable);
    ASSERT_EQ(cipherBytes.size(), 48u);
    EXPECT_EQ(cipherBytes.substr(0, 16), cipherBytes.substr(16, 16));
    EXPECT_NE(cipherBytes.substr(0, 16), cipherBytes.substr(32, 16));

    // Only a block that holds pad bytes depends on the generator.
    std::mt19937 other(kSeed + 1);
    const std::string again =
        Base64DecodeLenient(EncryptMessage(cipher, SomeDigest(2), half + half + "tail", other).printable);
    EXPECT_EQ(again.substr(0, 32), cipherBytes.substr(0, 32));
    EXPECT_NE(again.substr(32), cipherBytes.substr(32));
}

TEST(DecryptMessage, ChecksInOrderWithTheirMessages)
{
    const Digest digest = SomeDigest(3);
    TVC_rijndael cipher;
    std::mt19937 rng(kSeed);
    const std::string valid = EncryptMessage(cipher, digest, std::string(40, 'v'), rng).printable; // 3 blocks
    const std::string base64 = Replace(valid, "\r", "");
    std::mt19937 rng2(kSeed);
    const std::string formFeed = EncryptMessage(cipher, digest, "page\fbreak", rng2).printable;
    const std::string escape = EncryptMessage(cipher, digest, "\x1b[0m", rng2).printable;

    const struct
    {
        const char* what;
        std::string printable;
        CipherRefusal refusal;
        bool keyed; // SetupKey ran: the empty check comes before it, the size check after it
    } rows[] = {
        {"empty page", "", CipherRefusal::EmptyCipherText, false},
        {"only spaces and line breaks", "  \r\n \r \n\t", CipherRefusal::EmptyCipherText, false},
        {"begins with =", "=" + base64, CipherRefusal::EmptyCipherText, false},
        {"one group removed", base64.substr(4), CipherRefusal::WrongCipherTextSize, true},
        {"one byte short", base64.substr(0, base64.size() - 4) + "AAA=", CipherRefusal::WrongCipherTextSize, true},
        {"form feed in the text", formFeed, CipherRefusal::NotValidAfterDecrypting, true},
        {"escape in the text", escape, CipherRefusal::NotValidAfterDecrypting, true},
        {"valid", valid, CipherRefusal::None, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        TVC_rijndael fresh;
        const DecryptOutcome out = DecryptMessage(fresh, digest, row.printable);
        EXPECT_EQ(out.refusal, row.refusal);
        const bool success = row.refusal == CipherRefusal::None;
        EXPECT_EQ(out.ok, success);
        EXPECT_EQ(out.plain, success ? std::string(40, 'v') : "");
        EXPECT_EQ(fresh.KeyReady(), row.keyed);
    }
}

TEST(DecryptMessage, ReadsLineBreaksOfAnyStyle)
{
    const Digest digest = SomeDigest(4);
    TVC_rijndael cipher;
    std::mt19937 rng(kSeed);
    const std::string text(300, 'x');
    const std::string printable = EncryptMessage(cipher, digest, text, rng).printable;
    ASSERT_NE(printable.find('\r'), std::string::npos);
    const std::string variants[] = {
        printable,
        Replace(printable, "\r", ""),
        Replace(printable, "\r", "\n"),
        Replace(printable, "\r", "\r\n"),
        Replace(printable, "\r", " \r\n  ") + "\n\n",
        "  " + Replace(printable, "A", " A"),
    };
    for (const std::string& v : variants) {
        const DecryptOutcome out = DecryptMessage(cipher, digest, v);
        EXPECT_TRUE(out.ok);
        EXPECT_EQ(out.refusal, CipherRefusal::None);
        EXPECT_EQ(out.plain, text);
    }
}

// Random texts of every kind of byte but zero, on all three ciphers; the count is in bytes.
TEST(DecryptMessage, RoundTripsRandomTexts)
{
    std::cout << "[ seed     ] mt19937 seed " << kSeed << '\n';
    std::mt19937 rng(kSeed);
    const std::string kept = "\t\n\r";
    std::vector<std::unique_ptr<TVC_blockcipher128>> ciphers;
    ciphers.push_back(std::make_unique<TVC_rijndael>());
    ciphers.push_back(std::make_unique<TVC_twofish>());
    ciphers.push_back(std::make_unique<TVC_serpent>());
    for (auto& cipher : ciphers) {
        for (int trial = 0; trial < 60; ++trial) {
            const std::size_t n = 1 + rng() % (trial < 40 ? 40 : 700);
            std::string text;
            for (std::size_t i = 0; i < n; ++i) {
                const uint32_t r = rng() % 227;
                text += r < 3 ? kept[r] : static_cast<char>(32 + (r - 3));
            }
            SCOPED_TRACE(cipher->Algorithm() + " " + std::to_string(n));
            const Digest digest = SomeDigest(static_cast<uint8_t>(trial));
            const EncryptOutcome enc = EncryptMessage(*cipher, digest, text, rng);
            ASSERT_TRUE(enc.ok);
            const DecryptOutcome dec = DecryptMessage(*cipher, digest, enc.printable);
            ASSERT_TRUE(dec.ok);
            EXPECT_EQ(dec.plain, text);
            EXPECT_EQ(dec.refusal, CipherRefusal::None);
        }
    }
    // A two-byte character counts two.
    TVC_rijndael cipher;
    const std::string text = "Gr\xC3\xBC\xC3\x9F"
                             "e";
    const DecryptOutcome dec =
        DecryptMessage(cipher, SomeDigest(0), EncryptMessage(cipher, SomeDigest(0), text, rng).printable);
    EXPECT_EQ(dec.plain, text);
    EXPECT_EQ(dec.plain.size(), 7u);
}

// A wrong key or cipher never fails in another way: either the validity message, or some text
// that passes the check and is reported by its byte count.
TEST(DecryptMessage, WrongKeyOrCipherGivesTheValidityMessageOrSomeText)
{
    std::mt19937 rng(kSeed + 7);
    TVC_rijndael rijndael;
    TVC_twofish twofish;
    int invalid = 0;
    for (int trial = 0; trial < 300; ++trial) {
        const std::string text = "message number " + std::to_string(trial) + std::string(trial % 50, '.');
        const EncryptOutcome enc = EncryptMessage(rijndael, SomeDigest(5), text, rng);
        for (const auto& [cipher, digest] : {std::pair<TVC_blockcipher128*, Digest>{&rijndael, SomeDigest(6)},
                                             std::pair<TVC_blockcipher128*, Digest>{&twofish, SomeDigest(5)}}) {
            const DecryptOutcome dec = DecryptMessage(*cipher, digest, enc.printable);
            if (!dec.ok) {
                EXPECT_EQ(dec.refusal, CipherRefusal::NotValidAfterDecrypting);
                EXPECT_EQ(dec.plain, "");
                ++invalid;
            } else {
                EXPECT_FALSE(dec.plain.empty());
                EXPECT_EQ(CheckDecryptedText(dec.plain), dec.plain);
                EXPECT_EQ(dec.refusal, CipherRefusal::None);
            }
        }
    }
    EXPECT_GT(invalid, 450); // almost always, out of 600
}

TEST(PrintableCipherText, IsBase64InLinesOfEighty)
{
    std::string bytes;
    for (int i = 0; i < 1008; ++i)
        bytes += static_cast<char>(i * 7);
    const std::string printable = PrintableCipherText(bytes);
    EXPECT_EQ(printable, SplitToLines(Base64Encode(bytes), 80));
    EXPECT_EQ(Base64DecodeLenient(printable), bytes);
}

} // namespace

TEST(CipherBytesToHide, TakesOnlyWholeCipherBlocksInPrintableForm)
{
    std::mt19937 rng(77);
    std::string cipher(48, '\0');
    for (char& c : cipher)
        c = static_cast<char>(rng());
    const std::string printable = PrintableCipherText(cipher);
    std::string withLf = printable;
    std::replace(withLf.begin(), withLf.end(), '\r', '\n');
    const struct
    {
        const char* name;
        std::string text;
        bool ok;
        std::string bytes;
    } cases[] = {
        {"as Encrypt writes it", printable, true, cipher},
        {"line feeds, spaces and a tab", " " + withLf + "\t\n", true, cipher},
        {"one block", PrintableCipherText(cipher.substr(0, 16)), true, cipher.substr(0, 16)},
        {"plain words", "this is not cipher text at all!", false, ""},
        {"letters that read as 18 bytes", "thisisnotciphertextatall", false, ""},
        {"a group short of whole blocks", printable.substr(4), false, ""},
        {"whole blocks in a sentence", "Note: " + printable, false, ""},
        {"nothing at all", "", true, ""},
        {"only white space", " \r\n ", true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CipherBytesOutcome outcome = CipherBytesToHide(c.text);
        EXPECT_EQ(outcome.ok, c.ok);
        EXPECT_TRUE(outcome.bytes == c.bytes);
    }
}
