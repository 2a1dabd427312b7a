// File names in the tool's text: as given when they are plain UTF-8 text, quoted as GNU ls quotes them otherwise.
#include "cli/report.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {
// What bash makes of the text as a word: the quoting must give the very bytes back.
std::string AsBashReadsIt(const std::string& quoted)
{
    // popen's own shell may not know $'...': bash gets the text through the environment and reads it itself.
    ::setenv("VELBRANT_TEST_QUOTED", quoted.c_str(), 1);
    FILE* shell = ::popen("bash -c 'eval \"printf %s $VELBRANT_TEST_QUOTED\"'", "r");
    if (shell == nullptr)
        return "(no shell)";
    std::string out;
    char buffer[256];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, shell)) > 0;)
        out.append(buffer, n);
    ::pclose(shell);
    return out;
}
} // namespace

TEST(QuotedName, ControlCharactersAndBytesThatAreNotUtf8AreQuotedAsGnuLsQuotesThem)
{
    // The expected texts are what `ls --quoting-style=shell-escape` prints under a UTF-8 locale, but for "it's\n",
    // where ls puts a needless '' first.
    const struct
    {
        std::string name;
        std::string quoted;
    } rows[] = {
        {"photo.png", "photo.png"},
        {"plain name.png", "plain name.png"},
        {"it's.png", "it's.png"},
        {"Grüße.png", "Grüße.png"},
        {"bad\xffname.png", "'bad'$'\\377''name.png'"},
        {"\xff", "''$'\\377'"},
        {"new\nline.png", "'new'$'\\n''line.png'"},
        {"tab\there.png", "'tab'$'\\t''here.png'"},
        {"esc\x1b[31mred.png", "'esc'$'\\033''[31mred.png'"},
        {"a\x7f"
         "b",
         "'a'$'\\177''b'"},
        {"it's\n", "'it'\\''s'$'\\n'"},
        {"c1\xc2\x9b.png", "'c1'$'\\302\\233''.png'"},
        {"\xc3(", "''$'\\303''('"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(QuotedName(row.name), row.quoted);
        if (row.quoted != row.name) { // a plain name is shown as it is, not quoted for a shell
            EXPECT_EQ(AsBashReadsIt(QuotedName(row.name)), row.name);
        }
    }
    EXPECT_EQ(ShownName("-"), "standard input");
    EXPECT_EQ(ShownName("a\nb"), "'a'$'\\n''b'");
}
