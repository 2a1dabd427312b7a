#include "crypto/VCcrypt.h"
#include "crypto/base64.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

TEST(Base64, EncodesTheRfc4648Vectors)
{
    // RFC 4648 §10, and bytes that reach the last two alphabet characters.
    const struct
    {
        std::string bytes;
        const char* text;
    } rows[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"\xFB\xEF\xFF", "++//"},
        {std::string("\0\0\0\0", 4), "AAAAAA=="},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(Base64Encode(row.bytes), row.text);
        EXPECT_EQ(Base64DecodeLenient(row.text), row.bytes);
    }
}

TEST(Base64, RoundTripsEveryLengthAndByte)
{
    std::mt19937 rng(64);
    for (std::size_t n = 0; n < 200; ++n) {
        std::string bytes(n, '\0');
        for (auto& c : bytes)
            c = static_cast<char>(rng());
        const std::string text = Base64Encode(bytes);
        ASSERT_EQ(text.size(), (n + 2) / 3 * 4);
        ASSERT_EQ(Base64DecodeLenient(text), bytes) << n;
    }
}

TEST(Base64, AlphabetValues)
{
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int c = 0; c < 256; ++c) {
        const auto ch = static_cast<char>(c);
        const auto pos = alphabet.find(ch);
        EXPECT_EQ(Base64Value(ch), pos == std::string::npos ? -1 : static_cast<int>(pos)) << c;
    }
}

TEST(Base64, LenientReading)
{
    const struct
    {
        const char* what;
        std::string text;
        std::string bytes;
    } rows[] = {
        {"LF line breaks", "Zm9v\nYmFy\n", "foobar"},
        {"CR line breaks", "Zm9v\rYmFy", "foobar"},
        {"CR LF line breaks", "Zm\r\n9vYm\r\nFy", "foobar"},
        {"spaces and tabs", " Zm 9v\tYm Fy ", "foobar"},
        {"other punctuation and URL-safe characters", "Zm-9v_Ym*Fy.", "foobar"},
        {"text after the first =", "Zm9v=YmFy", "foo"},
        {"a group after padding", "Zg==Zm9v", "f"},
        {"a lone trailing character", "Zm9vY", "foo"},
        {"two characters with ==", "Zm9vYg==", "foob"},
        {"two characters with one =", "Zm9vYg=", "foob"},
        {"two characters without =", "Zm9vYg", "foo"},
        {"three characters with =", "Zm9vYmE=", "fooba"},
        {"three characters without =", "Zm9vYmE", "foo"},
        {"a lone character before =", "Zm9vY=", "foo"},
        {"a leading =", "=Zm9v", ""},
        {"only spaces and line breaks", " \r\n \n\t", ""},
        {"nothing", "", ""},
        {"bytes above 127 are skipped",
         "Zm\xC3\xA9"
         "9v",
         "foo"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(Base64DecodeLenient(row.text), row.bytes);
    }
}

TEST(Base64, GroupReaderOfDecryptText)
{
    // Whole groups only; "=" in third place gives one byte, in fourth place two.
    const struct
    {
        const char* text;
        std::string bytes;
    } rows[] = {
        {"Zm9v", "foo"},  {"Zg==", "f"},     {"Zm8=", "fo"}, {"Zm9vYmE=", "fooba"},
        {"Zm9vY", "foo"}, {"Zm9vYg", "foo"}, {"", ""},
    };
    for (const auto& row : rows)
        EXPECT_EQ(DecodeBase64Groups(row.text), row.bytes) << row.text;
}

} // namespace
