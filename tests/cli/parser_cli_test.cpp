// How the command line is read, the same for every subcommand: both spellings of a value, "--" and "-", help and
// version everywhere, and usage errors as one line with exit 2.

#include "cli/command.h"
#include "clitest.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

const char kWalkState[] = "[PasswordState]\n_Cold=1\nCommonPhrase=meadow walk\n";

class ParserCli : public TempFolderTest
{
protected:
    ParserCli() : TempFolderTest("velbrant-parser") {}
};

std::vector<std::string> Expand(std::vector<std::string> args, const std::string& folder)
{
    for (std::string& a : args) {
        for (std::size_t at; (at = a.find('@')) != std::string::npos;)
            a.replace(at, 1, folder);
    }
    return args;
}

} // namespace

TEST_F(ParserCli, EachSpellingOfTheSameCommandGivesTheSameRun)
{
    write("walk.txt", kWalkState);
    write("text.txt", "meadow\n");
    // Every row holds spellings of one command; all must give what the first gives, and the first must succeed.
    const std::vector<std::vector<std::vector<std::string>>> rows = {
        {{"password", "--state", "@/walk.txt"},
         {"password", "--state=@/walk.txt"},
         {"password", "--state", "@/missing.txt", "--state", "@/walk.txt"},
         {"password", "--state=@/walk.txt", "--"},
         {"-q", "password", "--state", "@/walk.txt"},
         {"password", "--quiet", "--state", "@/walk.txt"},
         {"--", "password", "--state", "@/walk.txt"}},
        {{"password", "--date-separator", "/"}, {"password", "--date-separator=/"}},
        {{"digest", "@/text.txt"}, {"digest", "--", "@/text.txt"}, {"digest", "-q", "@/text.txt"}},
        {{"covert", "--planes", "", "@/text.txt", "@/out.png"}, {"covert", "--planes=", "@/text.txt", "@/out.png"}},
    };
    for (const auto& row : rows) {
        const CliRun first = Cli(Expand(row.front(), dir.string()));
        SCOPED_TRACE(testing::PrintToString(row.front()));
        if (row.front().front() != "covert") {
            EXPECT_EQ(first.rc, 0) << first.err;
        }
        for (const auto& spelling : row) {
            SCOPED_TRACE(testing::PrintToString(spelling));
            const CliRun r = Cli(Expand(spelling, dir.string()));
            EXPECT_EQ(r.rc, first.rc);
            EXPECT_EQ(r.out, first.out);
            EXPECT_EQ(r.err, first.err);
        }
    }
}

TEST_F(ParserCli, CipherGivenWithEqualsSignIsTheOneUsed)
{
    const CliRun encrypted = Cli({"encrypt", "--cipher=serpent"}, "a text for serpent");
    ASSERT_EQ(encrypted.rc, 0) << encrypted.err;
    const CliRun serpent = Cli({"decrypt", "--cipher", "serpent"}, encrypted.out);
    EXPECT_EQ(serpent.rc, 0) << serpent.err;
    EXPECT_EQ(serpent.out, "a text for serpent");
    const CliRun rijndael = Cli({"decrypt"}, encrypted.out);
    EXPECT_EQ(rijndael.rc, 1);
    EXPECT_NE(rijndael.out, "a text for serpent");
}

TEST_F(ParserCli, DoubleDashMakesAnOptionLikeNameAFileAndDashIsStandardInput)
{
    write("--help", "a file called --help\n");
    write("-", "a file called -\n");
    const fs::path before = fs::current_path();
    fs::current_path(dir);
    const CliRun named = Cli({"digest", "--", "--help"});
    const CliRun dash = Cli({"digest", "-"}, "from standard input\n");
    const CliRun dashFile = Cli({"digest", "./-"});
    fs::current_path(before);

    EXPECT_EQ(named.rc, 0) << named.err;
    EXPECT_EQ(named.out, Cli({"digest"}, "a file called --help\n").out);
    EXPECT_EQ(dash.out, Cli({"digest"}, "from standard input\n").out);
    EXPECT_EQ(dashFile.out, Cli({"digest"}, "a file called -\n").out);
    EXPECT_NE(named.out, dash.out);
}

TEST(ParserCliHelp, EveryPlaceAsksForHelpTheSameWays)
{
    const CliRun overview = Cli({"--help"});
    EXPECT_EQ(overview.rc, 0);
    EXPECT_EQ(overview.err, "");
    EXPECT_EQ(overview.out.rfind("Usage: velbrant-cli ", 0), 0u) << overview.out;
    for (const auto& args : std::vector<std::vector<std::string>>{{"-h"}, {"help"}, {"-q", "--help"}})
        EXPECT_EQ(Cli(args).out, overview.out) << args.front();

    for (Command* c : Commands()) {
        SCOPED_TRACE(c->name());
        EXPECT_EQ(c->help().rfind("Usage: velbrant-cli " + c->name(), 0), 0u) << c->help();
        // Help wins over a bad argument anywhere before "--", as GNU tools do.
        for (const auto& args : std::vector<std::vector<std::string>>{
                 {c->name(), "--help"}, {c->name(), "-h"}, {"help", c->name()}, {c->name(), "x", "y", "z", "-h"}}) {
            const CliRun r = Cli(args);
            EXPECT_EQ(r.rc, 0) << testing::PrintToString(args);
            EXPECT_EQ(r.out, c->help()) << testing::PrintToString(args);
            EXPECT_EQ(r.err, "") << testing::PrintToString(args);
        }
    }
}

TEST(ParserCliHelp, VersionComesFromTheBuildWhereverItIsAsked)
{
    for (const auto& args : std::vector<std::vector<std::string>>{{"--version"}, {"-V"}, {"-q", "-V"}}) {
        const CliRun r = Cli(args);
        EXPECT_EQ(r.rc, 0) << args.back();
        EXPECT_EQ(r.out, "velbrant-cli " VELBRANT_VERSION "\n");
        EXPECT_EQ(r.err, "");
    }
}

TEST(ParserCliErrors, WrongUsageIsOneLineNamingTheCulpritAndExitTwo)
{
    const std::string see = "; see velbrant-cli ";
    const struct
    {
        std::vector<std::string> args;
        std::string message;
    } rows[] = {
        {{"--bogus"}, "velbrant-cli: unknown option --bogus" + see + "--help"},
        {{"-x", "digest"}, "velbrant-cli: unknown option -x" + see + "--help"},
        {{"help", "frobnicate"}, "velbrant-cli: unknown subcommand 'frobnicate'" + see + "--help"},
        {{"digest", "-x"}, "velbrant-cli: unknown option -x" + see + "digest --help"},
        {{"digest", "a", "--bogus=1"}, "velbrant-cli: unknown option --bogus" + see + "digest --help"},
        {{"encrypt", "--cipher"}, "velbrant-cli: option --cipher needs a value" + see + "encrypt --help"},
        {{"encrypt", "--cipher="},
         "velbrant-cli: unknown cipher '' (rijndael, twofish or serpent)" + see + "encrypt --help"},
        {{"password", "--state"}, "velbrant-cli: option --state needs a value" + see + "password --help"},
        {{"insert", "--no-password", "in.png", "out.png", "--message"},
         "velbrant-cli: option --message needs a value" + see + "insert --help"},
        {{"extract", "--no-password=maybe", "in.png"},
         "velbrant-cli: option --no-password takes no value" + see + "extract --help"},
        // A flag given a value by "=", before the subcommand or after it, built-in flags included.
        {{"-q=1", "digest"}, "velbrant-cli: option -q takes no value" + see + "--help"},
        {{"--quiet=yes", "digest"}, "velbrant-cli: option --quiet takes no value" + see + "--help"},
        {{"-V=1"}, "velbrant-cli: option -V takes no value" + see + "--help"},
        {{"--version=x"}, "velbrant-cli: option --version takes no value" + see + "--help"},
        {{"-h="}, "velbrant-cli: option -h takes no value" + see + "--help"},
        {{"-qV=1"}, "velbrant-cli: option -V takes no value" + see + "--help"},
        {{"--bogus=1", "digest"}, "velbrant-cli: unknown option --bogus" + see + "--help"},
        {{"-x=1", "digest"}, "velbrant-cli: unknown option -x" + see + "--help"},
        {{"digest", "--quiet=1"}, "velbrant-cli: option --quiet takes no value" + see + "digest --help"},
        {{"digest", "-q=1"}, "velbrant-cli: option -q takes no value" + see + "digest --help"},
        {{"capacity", "-h=1", "a.png"}, "velbrant-cli: option -h takes no value" + see + "capacity --help"},
        {{"extract", "--help=", "a.png"}, "velbrant-cli: option --help takes no value" + see + "extract --help"},
        {{"digest", "-x=1"}, "velbrant-cli: unknown option -x" + see + "digest --help"},
    };
    for (const auto& row : rows) {
        const CliRun r = Cli(row.args);
        SCOPED_TRACE(testing::PrintToString(row.args));
        EXPECT_EQ(r.rc, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, row.message + "\n");
    }
}

TEST(ParserCliErrors, AValueSpeltLikeAnOptionIsStillTheValue)
{
    // The word after --state is its file, and after "--" every word is a file, "=" or not.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"password", "--state", "-q=1"}, {"password", "--state=-q=1"}, {"digest", "--", "-q=1"}}) {
        const CliRun r = Cli(args);
        SCOPED_TRACE(testing::PrintToString(args));
        EXPECT_EQ(r.rc, 1);
        EXPECT_EQ(r.err.rfind("velbrant-cli: -q=1: ", 0), 0u) << r.err;
        EXPECT_TRUE(OneLine(r.err)) << r.err;
    }
}
