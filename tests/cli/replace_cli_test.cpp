// insert refuses a picture that already holds a message unless --replace, before it inserts anything, and refuses
// non-cipher text with --encrypted.
#include "cli/command.h"
#include "cli/stateoption.h"
#include "clitest.h"
#include "crypto/VCsha512.h"
#include "crypto/message.h"
#include "imageio/imageio.h"
#include "stegano/commands.h"
#include "support/noisepicture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

namespace fs = std::filesystem;

namespace {

class ReplaceCli : public TempFolderTest
{
protected:
    ReplaceCli() : TempFolderTest("velbrant-replace-cli") {}

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(TempFolderTest::SetUp());
        const Picture noisy = NoisePicture(120, 120, 99);
        ASSERT_TRUE(SavePicture(noisy, QString::fromStdString(path("photo.png")), ImageFormat::Png).ok);
    }

    CliRun insert(const std::string& method, const std::string& in, const std::string& out, const std::string& text,
                  bool replace = false)
    {
        return insertWith("--no-password", method, in, out, text, replace);
    }

    // keys: "--no-password", "--state" (the diary of diary.txt) or "VELBRANT_STATE" (the same diary by the variable).
    CliRun insertWith(const std::string& keys, const std::string& method, const std::string& in, const std::string& out,
                      const std::string& text, bool replace = false)
    {
        std::vector<std::string> args = {"insert", "--method", method};
        if (keys == "--state")
            args.insert(args.end(), {"--state", diary()});
        else if (keys == "--no-password")
            args.push_back("--no-password");
        if (replace)
            args.push_back("--replace");
        args.insert(args.end(), {path(in), path(out)});
        if (keys != "VELBRANT_STATE")
            return Cli(args, text);
        ::setenv(kStateVariable, diary().c_str(), 1);
        const CliRun run = Cli(args, text);
        ::unsetenv(kStateVariable);
        return run;
    }

    std::string diary()
    {
        const std::string file = path("diary.txt");
        if (!fs::exists(file)) {
            std::ofstream(file) << "[PasswordState]\n_Cold=1\nCommonPhrase=replace rows\n";
        }
        return file;
    }
};

TEST_F(ReplaceCli, AnOldMessageIsReplacedOnlyWithReplace)
{
    const struct
    {
        const char* oldMethod;
        const char* newMethod;
        const char* oldText;
        const char* newText;
        const char* named; // what the refusal names; "" when the new frame covers the old one
    } cases[] = {
        {"naive", "randomx", "old naive words", "new", "(Naive, 15 bytes)"},
        {"randomx", "naive", "old random x words", "new", "(Random X, 18 bytes)"},
        {"naive", "naive", "old naive words", "a longer new naive message", ""},
        {"randomx", "randomx", "old random x words", "shorter", "(Random X, 18 bytes)"},
        {"naive", "adaptive", "old naive words", "new", "(Naive, 15 bytes)"},
        {"randomx", "adaptive", "old random x words", "new", "(Random X, 18 bytes)"},
        {"adaptive", "randomx", "old adaptive words", "new", "(Adaptive, 18 bytes)"},
        {"adaptive", "adaptive", "old adaptive words", "new", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.oldMethod) + " then " + c.newMethod);
        fs::remove(path("old.png"));
        fs::remove(path("new.png"));
        ASSERT_EQ(insert(c.oldMethod, "photo.png", "old.png", c.oldText).rc, 0);
        const bool inTheWay = *c.named != '\0';

        const uint64_t framesBefore = InsertFramesBegun();
        const CliRun refused = insert(c.newMethod, "old.png", "new.png", c.newText);
        if (inTheWay) {
            EXPECT_EQ(InsertFramesBegun(), framesBefore) << "refused only after an insert";
            EXPECT_EQ(refused.rc, 1);
            EXPECT_TRUE(OneLine(refused.err)) << refused.err;
            EXPECT_NE(refused.err.find(std::string("already holds a hidden message ") + c.named), std::string::npos)
                << refused.err;
            EXPECT_NE(refused.err.find("--replace"), std::string::npos);
            EXPECT_FALSE(fs::exists(path("new.png")));
        } else {
            EXPECT_EQ(refused.rc, 0) << refused.err;
            fs::remove(path("new.png"));
        }

        const uint64_t framesBeforeReplacing = InsertFramesBegun();
        const CliRun replaced = insert(c.newMethod, "old.png", "new.png", c.newText, true);
        ASSERT_EQ(replaced.rc, 0) << replaced.err;
        EXPECT_EQ(InsertFramesBegun(), framesBeforeReplacing + 1);
        const CliRun found = Cli({"extract", path("new.png")});
        EXPECT_EQ(found.rc, 0);
        EXPECT_EQ(found.out, c.newText);
        // Nothing of the old message is left to find, whichever method looks.
        LoadResult loaded = LoadPicture(QString::fromStdString(path("new.png")));
        ASSERT_TRUE(loaded.ok);
        for (SteganoMethod method : {SteganoMethod::Naive, SteganoMethod::RandomX, SteganoMethod::Adaptive})
            EXPECT_NE(ExtractWithMethod(loaded.picture, method, CalculateDigest("meadows")).text, c.oldText);
    }
}

// The size comes first, as it did when the look for an old message followed the insert: a message too big for the
// picture is refused as too big, whatever the picture holds.
TEST_F(ReplaceCli, AMessageTooBigIsRefusedAsTooBigBeforeTheOldMessage)
{
    ASSERT_EQ(insert("naive", "photo.png", "old.png", "old naive words").rc, 0);
    const uint64_t framesBefore = InsertFramesBegun();
    const CliRun refused = insert("randomx", "old.png", "new.png", std::string(4000, 'x'));
    EXPECT_EQ(refused.rc, 1);
    EXPECT_EQ(refused.err, "velbrant-cli: " + path("old.png") +
                               ": Message is too big to fit into an image: 4000 bytes, at most 3352 with Random X.\n");
    EXPECT_EQ(InsertFramesBegun(), framesBefore);
    EXPECT_FALSE(fs::exists(path("new.png")));
}

// Under a diary's key the tool also looks under the no-password key: a message hidden without a password would stay
// readable to anyone. A diary it is not given it cannot look under.
TEST_F(ReplaceCli, AnOldMessageUnderTheOtherKeyTheToolKnowsIsReplacedOnlyWithReplace)
{
    const struct
    {
        const char* oldKeys;
        const char* oldMethod;
        const char* newKeys;
        const char* newMethod;
        const char* named; // what the refusal names; "" when the tool does not see the old message
    } cases[] = {
        {"--no-password", "naive", "--state", "randomx", "(Naive, 15 bytes)"},
        {"--no-password", "randomx", "--state", "randomx", "(Random X, 15 bytes)"},
        {"--no-password", "randomx", "--state", "naive", "(Random X, 15 bytes)"},
        {"--no-password", "randomx", "VELBRANT_STATE", "randomx", "(Random X, 15 bytes)"},
        {"--state", "randomx", "VELBRANT_STATE", "naive", "(Random X, 15 bytes)"},
        {"--state", "randomx", "--no-password", "randomx", ""},
    };
    ::unsetenv(kStateVariable);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.oldKeys) + " " + c.oldMethod + " then " + c.newKeys + " " + c.newMethod);
        for (const char* file : {"old.png", "new.png", "replaced.png"})
            fs::remove(path(file));
        ASSERT_EQ(insertWith(c.oldKeys, c.oldMethod, "photo.png", "old.png", "the old message").rc, 0);
        const std::string oldState = std::string(c.oldKeys) == "--no-password" ? "" : diary();
        const auto oldFound = [&](const std::string& picture) {
            std::vector<std::string> args = {"extract"};
            if (oldState.empty())
                args.push_back("--no-password");
            else
                args.insert(args.end(), {"--state", oldState});
            args.push_back(path(picture));
            return Cli(args).out == "the old message";
        };
        ASSERT_TRUE(oldFound("old.png"));

        const CliRun refused = insertWith(c.newKeys, c.newMethod, "old.png", "new.png", "new");
        if (*c.named == '\0') {
            EXPECT_EQ(refused.rc, 0) << refused.err;
            EXPECT_TRUE(oldFound("new.png")) << "a diary the tool is not given keeps its message";
            continue;
        }
        EXPECT_EQ(refused.rc, 1);
        EXPECT_TRUE(OneLine(refused.err)) << refused.err;
        EXPECT_NE(refused.err.find(std::string("already holds a hidden message ") + c.named), std::string::npos)
            << refused.err;
        EXPECT_FALSE(fs::exists(path("new.png")));

        const CliRun replaced = insertWith(c.newKeys, c.newMethod, "old.png", "replaced.png", "new", true);
        ASSERT_EQ(replaced.rc, 0) << replaced.err;
        EXPECT_FALSE(oldFound("replaced.png"));
    }
}

TEST_F(ReplaceCli, EncryptedRefusesTextThatIsNoCipherText)
{
    const CliRun refused = Cli({"insert", "--no-password", "--encrypted", path("photo.png"), path("o.png")},
                               "this is not cipher text at all!");
    EXPECT_EQ(refused.rc, 1);
    EXPECT_TRUE(OneLine(refused.err)) << refused.err;
    EXPECT_NE(refused.err.find("not encrypted text"), std::string::npos) << refused.err;
    EXPECT_FALSE(fs::exists(path("o.png")));

    const std::string cipher(32, '\x5a');
    const CliRun admitted =
        Cli({"insert", "--no-password", "--encrypted", path("photo.png"), path("o.png")}, PrintableCipherText(cipher));
    EXPECT_EQ(admitted.rc, 0) << admitted.err;
}

} // namespace
