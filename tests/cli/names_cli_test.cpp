// File names: in the tool's text as given when they are plain UTF-8 text, quoted as GNU ls quotes them otherwise;
// on disk always by their own bytes.
#include "cli/report.h"
#include "clitest.h"
#include "imageio/imageio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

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

namespace {

class BytesNameCli : public TempFolderTest
{
protected:
    BytesNameCli() : TempFolderTest("velbrant-names-cli") {}
    static bool Exists(const std::string& name)
    {
        struct stat info = {};
        return ::lstat(name.c_str(), &info) == 0;
    }
    std::vector<std::string> names() const
    {
        std::vector<std::string> all;
        for (const auto& entry : std::filesystem::directory_iterator(dir))
            all.push_back(entry.path().filename().string());
        std::sort(all.begin(), all.end());
        return all;
    }
};

} // namespace

// Names are bytes from argv to open(): a name that is not UTF-8 is read, and written, as given, never as the name
// with U+FFFD in it.
TEST_F(BytesNameCli, ANameThatIsNotUtf8IsReadAndWrittenByItsOwnBytes)
{
    const std::string image = path("bad\xff"
                                   "name.png");
    Picture picture(40, 30);
    for (std::size_t i = 0; i < picture.Words().size(); ++i)
        picture.Words()[i] = static_cast<uint32_t>(i * 2654435761u) & 0x00FFFFFFu;
    ASSERT_TRUE(SavePicture(picture, QString::fromStdString(path("plain.png")), ImageFormat::Png).ok);
    std::filesystem::rename(path("plain.png"), image);

    const std::string shown = QuotedName(image);
    const CliRun capacity = Cli({"capacity", image});
    EXPECT_EQ(capacity.rc, 0) << capacity.err;
    EXPECT_EQ(capacity.out.substr(0, 7), "naive: ") << capacity.out;
    EXPECT_EQ(Cli({"analyse", image}).rc, 0);

    for (const char* suffix : {".png", ".bmp"}) {
        SCOPED_TRACE(suffix);
        const std::string out = path(std::string("o\xff") + suffix);
        const CliRun insert = Cli({"insert", "--no-password", image, out}, "under the oak");
        ASSERT_EQ(insert.rc, 0) << insert.err;
        EXPECT_EQ(insert.err, "velbrant-cli: " + QuotedName(out) + ": Message has been successfully inserted.\n" +
                                  insert.err.substr(insert.err.find('\n') + 1));
        EXPECT_TRUE(Exists(out));
        EXPECT_EQ(Cli({"extract", "--no-password", out}).out, "under the oak");

        // Without --force the name is kept; with it the file is replaced under the same bytes and keeps its mode.
        ASSERT_EQ(::chmod(out.c_str(), 0640), 0);
        const CliRun again = Cli({"insert", "--no-password", image, out}, "by the river");
        EXPECT_EQ(again.rc, 1);
        EXPECT_EQ(again.err, "velbrant-cli: " + QuotedName(out) + ": exists; pass --force to replace it\n");
        const CliRun forced = Cli({"insert", "--no-password", "--force", image, out}, "by the river");
        ASSERT_EQ(forced.rc, 0) << forced.err;
        EXPECT_EQ(Cli({"extract", "--no-password", out}).out, "by the river");
        struct stat info = {};
        ASSERT_EQ(::stat(out.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0640u);

        for (const char* command : {"covert", "clear"}) {
            const std::string made = path(std::string(command) + "\xfe" + suffix);
            const CliRun run = Cli({command, image, made});
            EXPECT_EQ(run.rc, 0) << command << ": " << run.err;
            EXPECT_TRUE(Exists(made)) << command;
        }
    }
    // Nothing else: in particular no name with U+FFFD (EF BF BD) where the user gave another byte.
    const std::vector<std::string> expected = {"bad\xff"
                                               "name.png",
                                               "clear\xfe.bmp",
                                               "clear\xfe.png",
                                               "covert\xfe.bmp",
                                               "covert\xfe.png",
                                               "o\xff.bmp",
                                               "o\xff.png"};
    std::vector<std::string> sorted = expected;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(names(), sorted);

    // A missing name says so in the tool's one wording, with the name quoted.
    const CliRun missing = Cli({"capacity", path("gone\xff.png")});
    EXPECT_EQ(missing.rc, 1);
    EXPECT_EQ(missing.err, "velbrant-cli: " + QuotedName(path("gone\xff.png")) + ": does not exist\n");
}

// --force through a symbolic link replaces the file it leads to, as a save file does for any other name.
TEST_F(BytesNameCli, ForceThroughALinkReplacesWhatItLeadsTo)
{
    Picture picture(24, 24);
    ASSERT_TRUE(SavePicture(picture, QString::fromStdString(path("in.png")), ImageFormat::Png).ok);
    const std::string target = path("target\xff.png");
    const std::string link = path("link\xff.png");
    ASSERT_EQ(Cli({"insert", "--no-password", path("in.png"), target}, "first").rc, 0);
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    const CliRun forced = Cli({"insert", "--no-password", "--force", path("in.png"), link}, "second");
    ASSERT_EQ(forced.rc, 0) << forced.err;
    struct stat info = {};
    ASSERT_EQ(::lstat(link.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_EQ(Cli({"extract", "--no-password", target}).out, "second");
}
