#include "cli/command.h"
#include "cli/stateoption.h"
#include "clitest.h"
#include "crypto/VCrijndael.h"
#include "crypto/base64.h"
#include "crypto/generalrandom.h"
#include "crypto/message.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

std::string Replace(std::string s, const std::string& from, const std::string& to)
{
    for (std::size_t pos = 0; (pos = s.find(from, pos)) != std::string::npos; pos += to.size())
        s.replace(pos, from.size(), to);
    return s;
}

class CryptCli : public TempFolderTest
{
protected:
    CryptCli() : TempFolderTest("velbrant-crypt") {}
};

const std::string kText = "Meet me by the old oak at noon.\nBring the map.\r\n"
                          "Gr\xC3\xBC\xC3\x9F"
                          "e, \xE4\xB8\x96\xE7\x95\x8C\t" +
                          std::string(150, '~');

TEST_F(CryptCli, EncryptThenDecryptForEachCipher)
{
    const std::string state = write("state.txt", "[PasswordState]\n_Cold=1\nCommonPhrase=meadow walk\n");
    for (const char* cipher : {"rijndael", "twofish", "serpent"}) {
        SCOPED_TRACE(cipher);
        const CliRun enc = Cli({"encrypt", "--cipher", cipher, "--state", state}, kText);
        ASSERT_EQ(enc.rc, 0) << enc.err;
        EXPECT_EQ(enc.err, "");
        // Lines of at most 80 characters, each ended by LF, no CR.
        ASSERT_FALSE(enc.out.empty());
        EXPECT_EQ(enc.out.back(), '\n');
        EXPECT_EQ(enc.out.find('\r'), std::string::npos);
        std::istringstream lines(enc.out);
        std::size_t count = 0;
        for (std::string line; std::getline(lines, line); ++count)
            EXPECT_LE(line.size(), 80u);
        EXPECT_EQ(count, 4u); // 214 bytes: 14 blocks, 300 Base64 characters

        const std::string file = write(std::string(cipher) + ".txt", enc.out);
        for (const std::string& input : {enc.out, Replace(enc.out, "\n", "\r\n"), Replace(enc.out, "\n", "\r")}) {
            const CliRun dec = Cli({"decrypt", "--state", state, "--cipher", cipher}, input);
            EXPECT_EQ(dec.rc, 0) << dec.err;
            EXPECT_EQ(dec.out, kText);
            EXPECT_EQ(dec.err, "");
        }
        const CliRun fromFile = Cli({"decrypt", "--state", state, "--cipher", cipher, file});
        EXPECT_EQ(fromFile.out, kText);

        // Another diary gives another key.
        const CliRun otherKey = Cli({"decrypt", "--cipher", cipher}, enc.out);
        EXPECT_NE(otherKey.out, kText);
    }
}

// The key is the password digest of the state, the blocks are the core's: a text that fills its
// blocks has no pad bytes, so the tool's output is exactly the core's printable text.
TEST_F(CryptCli, KeyIsThePasswordDigestOfTheState)
{
    const std::string state = write("state.txt", "[PasswordState]\n_Sunny=1\n");
    std::ostringstream sink;
    std::istringstream none;
    CliIO io{none, sink, sink};
    for (const std::optional<std::string>& path : {std::optional<std::string>{}, std::optional<std::string>{state}}) {
        const std::optional<Digest> digest = DigestForStateOption(path, io);
        ASSERT_TRUE(digest);
        const std::string text(32, 'k');
        TVC_rijndael cipher;
        std::mt19937 unused;
        const std::string expected = EncryptMessage(cipher, *digest, text, unused).printable;
        std::vector<std::string> args = {"encrypt"};
        if (path)
            args.insert(args.end(), {"--state", *path});
        EXPECT_EQ(Cli(args, text).out, Replace(expected, "\r", "\n") + "\n");
    }
}

// A run of the tool is one command from the general source's first state, whatever drew from it before in the
// process: a text that leaves room in its last block gets the pad bytes of a new source every time.
TEST_F(CryptCli, EveryRunDrawsItsPadBytesFromAFreshSource)
{
    std::ostringstream sink;
    std::istringstream none;
    CliIO io{none, sink, sink};
    const std::optional<Digest> digest = DigestForStateOption(std::nullopt, io);
    ASSERT_TRUE(digest);
    const std::string text = "nineteen bytes long";
    TVC_rijndael cipher;
    std::mt19937 fresh;
    const std::string expected = Replace(EncryptMessage(cipher, *digest, text, fresh).printable, "\r", "\n") + "\n";
    for (int run = 1; run <= 2; ++run) {
        GeneralRandomSource().discard(13); // as the window's Encrypt would have drawn, in a process of both
        EXPECT_EQ(Cli({"encrypt"}, text).out, expected) << "run " << run;
    }
}

TEST_F(CryptCli, FailuresGiveTheMessageAndExitOne)
{
    const std::string formFeed = Cli({"encrypt"}, "page\fbreak").out;
    const struct
    {
        std::vector<std::string> args;
        std::string input;
        std::string message;
    } cases[] = {
        {{"encrypt"}, "", "Input plaintext is empty."},
        {{"decrypt"}, "", "encrypted message is empty."},
        {{"decrypt"}, " \n\r\n", "encrypted message is empty."},
        {{"decrypt"}, "not cipher text!", "Wrong size of encrypted message."},
        {{"decrypt"}, formFeed, "Decrypted message does not seem to be valid."},
    };
    for (const auto& c : cases) {
        const CliRun r = Cli(c.args, c.input);
        EXPECT_EQ(r.rc, 1) << c.message;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "velbrant-cli: " + c.message + "\n");
    }
}

TEST_F(CryptCli, MissingFilesFailWithOneLine)
{
    const std::string missing = (dir / "missing.txt").string();
    const std::string text = write("text.txt", "hello");
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"encrypt", missing},
                                               {"decrypt", missing},
                                               {"encrypt", "--state", missing, text},
                                               {"decrypt", dir.string()}}) {
        const CliRun r = Cli(args);
        EXPECT_EQ(r.rc, 1) << args.back();
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(OneLine(r.err)) << r.err;
    }
}

TEST_F(CryptCli, WrongUsageExitsTwo)
{
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"encrypt", "--bogus"},
                                               {"decrypt", "--cipher"},
                                               {"encrypt", "--cipher", "blowfish"},
                                               {"decrypt", "--state"},
                                               {"encrypt", "a.txt", "b.txt"}}) {
        const CliRun r = Cli(args, "text");
        EXPECT_EQ(r.rc, 2) << args.back();
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(OneLine(r.err)) << r.err;
    }
    const CliRun help = Cli({"encrypt", "--help"});
    EXPECT_EQ(help.rc, 0);
    EXPECT_EQ(help.out.rfind("Usage: velbrant-cli encrypt", 0), 0u);
}

} // namespace
