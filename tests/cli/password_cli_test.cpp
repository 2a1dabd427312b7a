#include "cli/command.h"
#include "cli/stateoption.h"
#include "clitest.h"
#include "password/password.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace {
// Golden values: SHA-512 by Python's hashlib, mapped through the password alphabet.
const std::string kStartPassword = "w9-41i%o_8y0t+OJsBi4xYG+-qzSMb-C\n"
                                   "30D14248C922D4728F3CC6C82D4158E72C4BB638C5F6508B42BEC7A6EAF98C4C\n";
// "meadow walk_2026/12/22_MyCode21" + code of UseCalendar + "0"
const std::string kWalkSlash = "J#CAU7w0CYBJi@bJ-YtHUNBK?sf!C2cm\n"
                               "09D396DE5ECFC47E02F6019D6CD8659D42F6C15114EB4B548D2C69884C36B0BA\n";
const std::string kWalkDot = "z14?a4ZoLw-kIQHa-9W7a11RlkgaKxPg\n"
                             "C7C9DC8D6438F7725593D646E6A4E5648CD1F43BAE353591256E6A649EC559B4\n";
const char kWalkState[] = "[PasswordState]\r\n_Cold=1\r\n_UseCalendar=1\r\nCalendar=46378.5625\r\n"
                          "CommonPhrase=meadow walk\r\n[PasswordCodes]\r\nCold=MyCode\r\n";

class PasswordCli : public TempFolderTest
{
protected:
    PasswordCli() : TempFolderTest("velbrant-cli") {}
};
} // namespace

TEST(StateCli, DefaultPrintsTheStartUpStateText)
{
    const CliRun r = Cli({"state", "default"});
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, JoinStateText(MakeDefaultState("21", "0")));
    const std::string head = "[PasswordState]\n_Temperature=21\n_HowMany=0\nCommonPhrase=velbrant\n[Misc]\n"
                             "ProgramCaption=Velbrant\n[PasswordCodes]\nFeelFine=H-tFvQnb_7HZE\n";
    EXPECT_EQ(r.out.substr(0, head.size()), head);
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 117);

    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"state"}, {"state", "load"}, {"state", "default", "x"}, {"state", "--x", "default"}}) {
        const CliRun bad = Cli(args);
        EXPECT_EQ(bad.rc, 2) << args.size();
        EXPECT_EQ(bad.out, "");
        EXPECT_TRUE(OneLine(bad.err)) << bad.err;
    }
}

TEST_F(PasswordCli, PrintsPasswordAndHexOfTheState)
{
    const std::string walk = write("walk.txt", kWalkState);
    const std::string defaults = write("default.txt", Cli({"state", "default"}).out);
    const std::string bare = write("bare.txt", "[PasswordState]\n");
    const struct
    {
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {{"password"}, kStartPassword},
        {{"password", "--state", defaults}, kStartPassword},
        {{"password", "--state", walk, "--date-separator", "/"}, kWalkSlash},
        {{"password", "--date-separator", ".", "--state", walk}, kWalkDot},
        {{"password", "--state", walk}, kWalkSlash}, // the C locale writes dates with "/"
        // A state of nothing but its section line unticks every box and keeps the start-up values.
        {{"password", "--state", bare, "--date-separator", "."}, kStartPassword},
    };
    for (const auto& c : cases) {
        const CliRun r = Cli(c.args);
        EXPECT_EQ(r.rc, 0) << r.err;
        EXPECT_EQ(r.out, c.out) << c.args.back();
        EXPECT_EQ(r.err, "");
    }
}

TEST_F(PasswordCli, BadStateFilesFailWithOneLine)
{
    const struct
    {
        std::string path;
        std::string message;
    } cases[] = {
        {(dir / "none.txt").string(), "does not exist"},
        {dir.string(), "is a folder, not a file"},
        {write("latin1.txt", "CommonPhrase=caf\xE9\n"), "is not UTF-8 text"},
        {write("big.txt", std::string((1 << 20) + 1, '\n')), "is larger than 1 MiB"},
        {write("empty.txt", ""), "holds no state text: its [PasswordState] line is missing"},
        {write("notes.txt", "CommonPhrase=x\n"), "holds no state text: its [PasswordState] line is missing"},
        {write("calendar.txt", "[PasswordState]\n_UseCalendar=1\nCalendar=tomorrow\n"),
         "bad Calendar value: 'tomorrow' is not a valid floating point value"},
        {write("comma.txt", "[PasswordState]\n_UseCalendar=1\nCalendar=46378,5\n"),
         "bad Calendar value: '46378,5' is not a valid floating point value"},
        {write("nocalendar.txt", "[PasswordState]\n_UseCalendar=1\n"),
         "bad Calendar value: '' is not a valid floating point value"},
    };
    for (const auto& c : cases) {
        const CliRun r = Cli({"password", "--state", c.path});
        EXPECT_EQ(r.rc, 1) << c.path;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "velbrant-cli: " + c.path + ": " + c.message + "\n");
    }
}

TEST(PasswordCliUsage, WrongUsageExitsWith2)
{
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"password", "extra"},
                                               {"password", "--state"},
                                               {"password", "--date-separator", ""},
                                               {"password", "--date-separator", "ab"},
                                               {"password", "--date-separator", "\xC2\xB7"},
                                               {"password", "--calendar", "x"}}) {
        const CliRun r = Cli(args);
        EXPECT_EQ(r.rc, 2) << args.back();
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(OneLine(r.err)) << r.err;
    }
    const CliRun help = Cli({"password", "--help"});
    EXPECT_EQ(help.rc, 0);
    EXPECT_EQ(help.out.rfind("Usage: velbrant-cli password [--state FILE] [--date-separator C]\n", 0), 0u);
}

TEST_F(PasswordCli, DigestForStateOptionIsThePasswordDigest)
{
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;
    CliIO io{in, out, err};
    EXPECT_EQ(DigestForStateOption(std::nullopt, io), CalculateDigest("velbrant210"));

    const std::string path = write("walk.txt", kWalkState);
    const std::optional<Digest> walk = DigestForStateOption(path, io);
    ASSERT_TRUE(walk.has_value());
    EXPECT_EQ(PasswordHexFromDigest(*walk) + "\n", kWalkSlash.substr(kWalkSlash.find('\n') + 1));
    EXPECT_EQ(err.str(), "");

    EXPECT_FALSE(DigestForStateOption((dir / "none.txt").string(), io).has_value());
    EXPECT_TRUE(OneLine(err.str())) << err.str();
    EXPECT_EQ(out.str(), "");
}
