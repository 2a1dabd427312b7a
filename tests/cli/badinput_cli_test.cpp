// Every subcommand handed a missing file, a wrong option or an output it must not write: one line on standard
// error, exit 2 for wrong usage and 1 for a failure, nothing on standard output and nothing changed on disk.

#include "cli/command.h"
#include "clitest.h"
#include "imageio/imageio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

namespace fs = std::filesystem;

namespace {

#define kData VELBRANT_TEST_DATA "/"

struct BadRun
{
    std::vector<std::string> args; // "@" stands for the test folder
    int exitCode;
    std::string message; // the one line on standard error, "@" again for the folder
};

std::string Expand(std::string text, const std::string& folder)
{
    for (std::size_t at; (at = text.find('@')) != std::string::npos;)
        text.replace(at, 1, folder);
    return text;
}

std::map<std::string, std::string> Snapshot(const fs::path& root)
{
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        std::string record = std::to_string(entry.last_write_time().time_since_epoch().count()) + " ";
        if (entry.is_regular_file()) {
            std::ifstream in(entry.path(), std::ios::binary);
            record.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        entries.emplace(entry.path().string(), record);
    }
    return entries;
}

class BadCliInput : public TempFolderTest
{
protected:
    BadCliInput() : TempFolderTest("velbrant-badcli") {}

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(TempFolderTest::SetUp());
        ASSERT_TRUE(
            SavePicture(Picture(64, 64, 0x808080u), QString::fromStdString(path("in.png")), ImageFormat::Png).ok);
        write("msg.txt", "a short message\n");
        write("old.png", "the user's own file, not to be replaced\n");
        write("empty-state.txt", "");
        write("bad-calendar.txt", "[PasswordState]\n_UseCalendar=1\nCalendar=next tuesday\n");
    }
};

TEST_F(BadCliInput, EverySubcommandSaysWhyInOneLineAndChangesNothing)
{
    const std::string usage = "; see velbrant-cli ";
    const BadRun rows[] = {
        // A wrong option, for each subcommand.
        {{"selftest", "--bogus"}, 2, "velbrant-cli: unknown option --bogus" + usage + "selftest --help"},
        {{"digest", "--bogus"}, 2, "velbrant-cli: unknown option --bogus" + usage + "digest --help"},
        {{"state", "default", "--bogus"}, 2, "velbrant-cli: unknown option --bogus" + usage + "state --help"},
        {{"password", "--bogus"}, 2, "velbrant-cli: unknown option --bogus" + usage + "password --help"},
        {{"encrypt", "--cipher", "des", "@/msg.txt"},
         2,
         "velbrant-cli: unknown cipher 'des' (rijndael, twofish or serpent)" + usage + "encrypt --help"},
        {{"decrypt", "--bogus"}, 2, "velbrant-cli: unknown option --bogus" + usage + "decrypt --help"},
        {{"insert", "--bogus", "@/in.png", "@/out.png"},
         2,
         "velbrant-cli: unknown option --bogus" + usage + "insert --help"},
        {{"extract", "--bogus", "@/in.png"},
         2,
         "velbrant-cli: unknown option --bogus" + usage + "extract --help"},
        {{"covert", "--bogus", "@/in.png", "@/out.png"},
         2,
         "velbrant-cli: unknown option --bogus" + usage + "covert --help"},
        {{"clear", "--bogus", "@/in.png", "@/out.png"},
         2,
         "velbrant-cli: unknown option --bogus" + usage + "clear --help"},
        {{"capacity", "--bogus", "@/in.png"},
         2,
         "velbrant-cli: unknown option --bogus" + usage + "capacity --help"},
        {{"password", "--state"}, 2, "velbrant-cli: option --state needs a value" + usage + "password --help"},
        {{"frobnicate"}, 2, "velbrant-cli: unknown subcommand 'frobnicate'; see velbrant-cli --help"},

        // A file that is not there.
        {{"digest", "@/missing.bin"}, 1, "velbrant-cli: @/missing.bin: No such file or directory"},
        {{"password", "--state", "@/missing.txt"}, 1, "velbrant-cli: @/missing.txt: does not exist"},
        {{"encrypt", "@/missing.txt"}, 1, "velbrant-cli: @/missing.txt: No such file or directory"},
        {{"encrypt", "--state", "@/missing.txt", "@/msg.txt"},
         1,
         "velbrant-cli: @/missing.txt: does not exist"},
        {{"decrypt", "@/missing.txt"}, 1, "velbrant-cli: @/missing.txt: No such file or directory"},
        {{"insert", "--no-password", "--message", "@/msg.txt", "@/missing.png", "@/out.png"},
         1,
         "velbrant-cli: @/missing.png: the file does not exist"},
        {{"insert", "--no-password", "--message", "@/missing.txt", "@/in.png", "@/out.png"},
         1,
         "velbrant-cli: @/missing.txt: No such file or directory"},
        {{"extract", "@/missing.png"},
         1,
         "velbrant-cli: @/missing.png: the file does not exist"},
        {{"covert", "@/missing.png", "@/out.png"},
         1,
         "velbrant-cli: @/missing.png: the file does not exist"},
        {{"clear", "@/missing.png", "@/out.png"},
         1,
         "velbrant-cli: @/missing.png: the file does not exist"},
        {{"capacity", "@/missing.png"},
         1,
         "velbrant-cli: @/missing.png: the file does not exist"},

        // Pictures that end before their pixel data: refused, so that no row of old memory reaches a saved file.
        {{"insert", "--no-password", "--method", "naive", "--message", "@/msg.txt", kData "cut-8bit.bmp", "@/out.png"},
         1,
         "velbrant-cli: " kData "cut-8bit.bmp: the file is truncated or damaged"},
        {{"clear", kData "cut-rle8.bmp", "@/out.png"},
         1,
         "velbrant-cli: " kData "cut-rle8.bmp: the file is truncated or damaged"},
        {{"extract", kData "cut-scan.jpg"},
         1,
         "velbrant-cli: " kData "cut-scan.jpg: the file is truncated or damaged"},

        // State files that are no state.
        {{"password", "--state", "@/empty-state.txt"},
         1,
         "velbrant-cli: @/empty-state.txt: holds no state text: its [PasswordState] line is missing"},
        {{"password", "--state", "@/bad-calendar.txt"},
         1,
         "velbrant-cli: @/bad-calendar.txt: bad Calendar value: 'next tuesday' is not a valid "
         "floating point value"},

        // An output in a folder that does not exist, or over a file the user did not offer.
        {{"insert", "--no-password", "--message", "@/msg.txt", "@/in.png", "@/nofolder/out.png"},
         1,
         "velbrant-cli: @/nofolder/out.png: the folder \"@/nofolder\" does not exist"},
        {{"covert", "@/in.png", "@/nofolder/out.png"},
         1,
         "velbrant-cli: @/nofolder/out.png: the folder \"@/nofolder\" does not exist"},
        {{"clear", "@/in.png", "@/nofolder/out.png"},
         1,
         "velbrant-cli: @/nofolder/out.png: the folder \"@/nofolder\" does not exist"},
        {{"insert", "--no-password", "--message", "@/msg.txt", "@/in.png", "@/old.png"},
         1,
         "velbrant-cli: @/old.png: exists; pass --force to replace it"},
        {{"covert", "@/in.png", "@/old.png"}, 1, "velbrant-cli: @/old.png: exists; pass --force to replace it"},
        {{"clear", "@/in.png", "@/old.png"}, 1, "velbrant-cli: @/old.png: exists; pass --force to replace it"},
    };

    for (const BadRun& row : rows) {
        std::vector<std::string> args;
        for (const std::string& a : row.args)
            args.push_back(Expand(a, dir.string()));
        SCOPED_TRACE(testing::PrintToString(args));
        const auto before = Snapshot(dir);
        std::istringstream in;
        std::ostringstream out, err;
        CliIO io{in, out, err};
        EXPECT_EQ(RunCli(args, io), row.exitCode);
        EXPECT_EQ(err.str(), Expand(row.message, dir.string()) + "\n");
        EXPECT_EQ(out.str(), "");
        EXPECT_EQ(Snapshot(dir), before);
    }
}

} // namespace
