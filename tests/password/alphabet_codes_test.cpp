#include "password/password.h"
#include "test_helpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>

TEST(PasswordAlphabet, HoldsPrintableCharactersWithoutSpaceOrEquals)
{
    std::set<char> distinct;
    for (char c : kPasswordAlphabet) {
        EXPECT_TRUE(c > ' ' && c < 0x7F) << "entry " << int(c);
        EXPECT_NE(c, '=');
        distinct.insert(c);
    }
    EXPECT_EQ(kPasswordAlphabet.size(), 74u);
    // Every letter of both cases and every digit can appear in a password; a few entries repeat.
    for (char c : std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"))
        EXPECT_TRUE(distinct.count(c)) << c;
    EXPECT_LT(distinct.size(), 74u);
    EXPECT_GT(distinct.size(), 62u);
}

TEST(PasswordAlphabet, NeverChanges)
{
    // Every password and code a user has ever used was drawn through this table.
    EXPECT_EQ(std::string(kPasswordAlphabet.begin(), kPasswordAlphabet.end()),
              "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789!#%+-?@_kR4w");
}

TEST(PasswordAlphabet, DigestBytesMapModulo74)
{
    Digest d{};
    for (std::size_t i = 0; i < d.size(); ++i)
        d[i] = static_cast<uint8_t>(i * 37 + 11);
    d[0] = 0;
    d[1] = 73;
    d[2] = 74;
    d[3] = 255;
    const std::string password = PasswordFromDigest(d);
    ASSERT_EQ(password.size(), 32u);
    EXPECT_EQ(password[0], kPasswordAlphabet[0]);
    EXPECT_EQ(password[1], kPasswordAlphabet[73]);
    EXPECT_EQ(password[2], kPasswordAlphabet[0]);
    EXPECT_EQ(password[3], kPasswordAlphabet[255 % 74]);
    for (std::size_t k = 4; k < 32; ++k)
        EXPECT_EQ(password[k], kPasswordAlphabet[d[k] % 74]) << k;

    // Bytes 32..63 play no part.
    Digest other = d;
    for (std::size_t i = 32; i < 64; ++i)
        other[i] ^= 0xFF;
    EXPECT_EQ(PasswordFromDigest(other), password);
    EXPECT_EQ(PasswordHexFromDigest(other), PasswordHexFromDigest(d));
}

TEST(PasswordAlphabet, HexIsUpperCaseMostSignificantDigitFirst)
{
    Digest d{};
    d[0] = 0x0A;
    d[1] = 0xF0;
    d[31] = 0xBC;
    d[32] = 0xFF;
    const std::string hex = PasswordHexFromDigest(d);
    ASSERT_EQ(hex.size(), 64u);
    EXPECT_EQ(hex.substr(0, 4), "0AF0");
    EXPECT_EQ(hex.substr(62), "BC");
    EXPECT_EQ(std::string(58, '0'), hex.substr(4, 58));
}

TEST(DefaultPasswordCode, IsTheAlphabetMappingOfDigestBytes0To12)
{
    for (const PasswordItem& item : kPasswordItems) {
        if (item.kind != ItemKind::CheckBox)
            continue;
        const std::string code = DefaultPasswordCode(item.name);
        const Digest d = CalculateDigest(item.name);
        ASSERT_EQ(code.size(), 13u) << item.name;
        for (std::size_t i = 0; i < 13; ++i)
            EXPECT_EQ(code[i], kPasswordAlphabet[d[i] % 74]) << item.name << " " << i;
    }
}

TEST(DefaultPasswordCode, RegressionValues)
{
    // Checked against SHA-512 from Python's hashlib mapped through the same alphabet.
    const struct
    {
        const char* name;
        const char* code;
    } cases[] = {
        {"FeelFine", "H-tFvQnb_7HZE"}, {"Cold", "x-%AGtJPh!R8f"},    {"JustCold", "-qeRT43nEBRda"},
        {"cold", "S6Y%MrO-th8jt"},     {"Charity", "#sPOXnFoeq%!T"}, {"UseCalendar", "KIpwFDANEzG#L"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DefaultPasswordCode(c.name), c.code) << c.name;
}

TEST(LookupStateValue, FollowsTheKeyRules)
{
    const StateLines state = {
        "[PasswordState]", "no equals sign here", "_Cold=1",  "_cold=0",   "Empty=",
        "Formula=a=b=c",   "=nameless",           "[Cold=x]", "Spaced =1",
    };
    const struct
    {
        const char* key;
        const char* value;
    } cases[] = {
        {"_Cold", "1"},          // first line wins
        {"_COLD", "1"},          // case ignored
        {"Empty", ""},           // an empty value
        {"Formula", "a=b=c"},    // the name ends at the first "="
        {"", "nameless"},        // a line "=x" has the empty name
        {"[PasswordState]", ""}, // section lines never match
        {"[Cold", "x]"},         // a line with "=" is a key line wherever it stands
        {"Spaced", ""},          // names are not trimmed
        {"Spaced ", "1"},        {"Missing", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LookupStateValue(state, c.key), c.value) << "key '" << c.key << "'";
    EXPECT_EQ(LookupStateValue({}, "Cold"), "");
}

TEST(GetPasswordCode, StateCodeElseDefault)
{
    const StateLines state = {"[PasswordCodes]", "cold=MyCode", "Warm=", "Cold=Later"};
    EXPECT_EQ(GetPasswordCode(state, "Cold"), "MyCode");
    EXPECT_EQ(GetPasswordCode(state, "Warm"), DefaultPasswordCode("Warm"));
    EXPECT_EQ(GetPasswordCode(state, "Hot"), DefaultPasswordCode("Hot"));
    EXPECT_EQ(GetPasswordCode({}, "Hot"), DefaultPasswordCode("Hot"));
}
