#include "files/utf8.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace {

using namespace std::string_literals;

// The edges of each length in RFC 3629's table, and one step past each.
TEST(Utf8, StrictTextTable)
{
    const struct
    {
        std::string text;
        bool utf8;
    } cases[] = {
        {"", true},
        {"plain ASCII\r\n\t~", true},
        {"\x7F", true},
        {"\xC2\x80", true},         // U+0080, the least two-byte form
        {"\xDF\xBF", true},         // U+07FF
        {"\xE0\xA0\x80", true},     // U+0800
        {"\xED\x9F\xBF", true},     // U+D7FF, just below the surrogates
        {"\xEE\x80\x80", true},     // U+E000, just above them
        {"\xEF\xBF\xBF", true},     // U+FFFF
        {"\xF0\x90\x80\x80", true}, // U+10000
        {"\xF4\x8F\xBF\xBF", true}, // U+10FFFF, the last code point
        {"Gr\u00FC\u00DFe", true},
        {"\xEF\xBB\xBFwith a mark", true},
        {"a\0b"s, false}, // NUL
        {"\0"s, false},
        {"\x80", false}, // a continuation byte alone
        {"\xBF", false},
        {"\xC0\x80", false},         // overlong NUL
        {"\xC1\xBF", false},         // overlong U+007F
        {"\xE0\x9F\xBF", false},     // overlong U+07FF
        {"\xF0\x8F\xBF\xBF", false}, // overlong U+FFFF
        {"\xED\xA0\x80", false},     // U+D800
        {"\xED\xBF\xBF", false},     // U+DFFF
        {"\xF4\x90\x80\x80", false}, // U+110000
        {"\xF5\x80\x80\x80", false},
        {"\xFF", false},
        {"\xC3", false}, // cut at the end
        {"\xE2\x82", false},
        {"\xF0\x9F\x98", false},
        {"\xC3\x41", false}, // a lead byte followed by "A", no continuation
        {"\xE2\x82\x41", false},
        {"ok \xC3\xA9 then \xA9", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        EXPECT_EQ(IsUtf8Text(c.text), c.utf8);
    }
}

TEST(Utf8, SequenceLengthAtEachStart)
{
    const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\x80\xED\xA0\x80";
    const struct
    {
        std::size_t at;
        std::size_t length;
    } cases[] = {{0, 1}, {1, 2}, {2, 0}, {3, 3}, {6, 4}, {10, 0}, {11, 0}, {13, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.at);
        EXPECT_EQ(Utf8SequenceLength(text, c.at), c.length);
    }
    // The sequence is judged by the bytes that are there, not by those past a cut view.
    EXPECT_EQ(Utf8SequenceLength(std::string_view(text).substr(0, 5), 3), 0u);
}

} // namespace
