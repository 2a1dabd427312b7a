// insert reads the file it saved back before the file takes its name: a disk that keeps other bytes than it was
// given fails the insert, and OUT keeps what it held.
#include "cli/report.h"
#include "clitest.h"
#include "imageio/imageio.h"
#include "support/corruptingdisk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class ReadBackCli : public TempFolderTest
{
protected:
    ReadBackCli() : TempFolderTest("velbrant-readback-cli") {}
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(TempFolderTest::SetUp());
        std::mt19937 rng(14);
        Picture noisy(120, 90);
        for (uint32_t& w : noisy.Words())
            w = rng() & 0x00FFFFFFu;
        ASSERT_TRUE(SavePicture(noisy, QString::fromStdString(path("photo.png")), ImageFormat::Png).ok);
    }
    std::vector<std::string> names() const
    {
        std::vector<std::string> all;
        for (const auto& entry : fs::directory_iterator(dir))
            all.push_back(entry.path().filename().string());
        std::sort(all.begin(), all.end());
        return all;
    }
};

} // namespace

TEST_F(ReadBackCli, AFileThatDoesNotGiveTheMessageBackIsNotSaved)
{
    const struct
    {
        const char* out;
        bool oldFile;    // OUT holds a file of the user's before the insert, replaced only with --force
        const char* why; // how the reason after the message's common part starts
    } rows[] = {
        // The zeros break the PNG's compressed data; a BMP still loads, with other lowest bits.
        {"hidden.png", false, "it cannot be read back (Cannot load picture "},
        {"hidden.bmp", false, "no message is found in it"},
        {"hidden.png", true, "it cannot be read back (Cannot load picture "},
        {"hidden.bmp", true, "no message is found in it"},
        // A name that is not UTF-8 is saved, and checked, under its own bytes.
        {"hid\xff"
         "den.png",
         false, "it cannot be read back (Cannot load picture "},
        {"hid\xff"
         "den.bmp",
         true, "no message is found in it"},
    };
    const std::string image = path("photo.png");
    const std::string before = read(image);
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.out) + (row.oldFile ? " over an old file" : " onto a free name"));
        const std::string out = path(row.out);
        std::vector<std::string> args = {"insert", "--no-password", image, out};
        if (row.oldFile) {
            write(row.out, "the user's own file");
            args.insert(args.begin() + 1, "--force");
        }
        const std::vector<std::string> expectedNames = names();

        CliRun run;
        {
            const CorruptingDisk disk(dir.string());
            run = Cli(args, "under the oak");
        }
        EXPECT_EQ(run.rc, 1) << run.err;
        EXPECT_EQ(run.out, "");
        const std::string said =
            "velbrant-cli: " + QuotedName(out) + ": not saved: the message does not come back from it: " + row.why;
        EXPECT_EQ(run.err.substr(0, said.size()), said) << run.err;
        EXPECT_TRUE(OneLine(run.err)) << run.err;
        // The picture, OUT and the folder as they were: no temporary file left behind either.
        EXPECT_EQ(read(image), before);
        EXPECT_EQ(names(), expectedNames);
        if (row.oldFile) {
            EXPECT_EQ(read(out), "the user's own file");
        }

        // The same insert on a faithful disk goes through: only the reading back stood in the way.
        const CliRun faithful = Cli({"insert", "--no-password", "--force", image, out}, "under the oak");
        EXPECT_EQ(faithful.rc, 0) << faithful.err;
        EXPECT_EQ(Cli({"extract", "--no-password", out}).out, "under the oak");
        fs::remove(out);
    }
}
