// insert refuses a picture that already holds a message unless --replace, before it inserts anything, and refuses
// non-cipher text with --encrypted.
#include "cli/command.h"
#include "clitest.h"
#include "crypto/VCsha512.h"
#include "crypto/message.h"
#include "imageio/imageio.h"
#include "stegano/commands.h"

#include <gtest/gtest.h>

#include <filesystem>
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
        std::mt19937 rng(99);
        Picture noisy(120, 120);
        for (uint32_t& w : noisy.Words())
            w = rng() & 0x00FFFFFFu;
        ASSERT_TRUE(SavePicture(noisy, QString::fromStdString(path("photo.png")), ImageFormat::Png).ok);
    }

    CliRun insert(const std::string& method, const std::string& in, const std::string& out, const std::string& text,
                  bool replace = false)
    {
        std::vector<std::string> args = {"insert", "--no-password", "--method", method};
        if (replace)
            args.push_back("--replace");
        args.insert(args.end(), {path(in), path(out)});
        return Cli(args, text);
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
        for (SteganoMethod method : {SteganoMethod::Naive, SteganoMethod::RandomX})
            EXPECT_NE(ExtractWithMethod(loaded.picture, method, CalculateDigest("meadows"), '.').text, c.oldText);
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
