// insert, clear and covert read the whole file they saved back before the file takes its name: a disk that keeps
// other bytes than it was given fails the command, and OUT keeps what it held.
#include "cli/report.h"
#include "clitest.h"
#include "imageio/imageio.h"
#include "support/corruptingdisk.h"
#include "support/noisepicture.h"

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
        const Picture noisy = NoisePicture(120, 90, 14);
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

TEST_F(ReadBackCli, AFileThatDoesNotGiveThePictureBackIsNotSaved)
{
    using Spoil = CorruptingDisk::Spoil;
    const std::string message = "not saved: the message does not come back from it: ";
    const std::string picture = "the written file does not give the picture back: ";
    // A zeroed run breaks the PNG's compressed data; in a BMP it and the one flipped bit change pixels of the bottom
    // row, far from the message's.
    const std::string otherColours = "it gives back other colours than were written, the first at pixel 3, 89";
    const struct
    {
        const char* command;
        const char* out;
        bool oldFile; // OUT holds a file of the user's before the command, replaced only with --force
        Spoil spoil;
        std::string why; // how the reason starts
    } rows[] = {
        {"insert", "hidden.png", false, Spoil::Zeros,
         message + "the file cannot be read back (the file is truncated or damaged)"},
        {"insert", "hidden.bmp", false, Spoil::Zeros, message + otherColours},
        {"insert", "hidden.png", true, Spoil::Zeros,
         message + "the file cannot be read back (the file is truncated or damaged)"},
        {"insert", "hidden.bmp", true, Spoil::Zeros, message + otherColours},
        {"insert", "hidden.bmp", false, Spoil::OneBit, message + otherColours},
        {"insert", "hidden.png", false, Spoil::OneBit,
         message + "the file cannot be read back (the file is truncated or damaged)"},
        {"clear", "cleared.png", false, Spoil::Zeros,
         picture + "the file cannot be read back (the file is truncated or damaged)"},
        {"clear", "cleared.bmp", true, Spoil::OneBit, picture + otherColours},
        {"covert", "covert.png", true, Spoil::Zeros,
         picture + "the file cannot be read back (the file is truncated or damaged)"},
        {"covert", "covert.bmp", false, Spoil::OneBit, picture + otherColours},
    };
    const std::string image = path("photo.png");
    const std::string before = read(image);
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.command) + " " + row.out +
                     (row.oldFile ? " over an old file" : " onto a free name") +
                     (row.spoil == Spoil::OneBit ? ", one bit" : ", zeros"));
        const std::string out = path(row.out);
        const bool insert = std::string(row.command) == "insert";
        std::vector<std::string> args = {row.command};
        if (insert)
            args.push_back("--no-password");
        if (row.oldFile) {
            write(row.out, "the user's own file");
            args.push_back("--force");
        }
        args.push_back(image);
        args.push_back(out);
        const std::vector<std::string> expectedNames = names();

        CliRun run;
        {
            const CorruptingDisk disk(dir.string(), row.spoil);
            run = Cli(args, insert ? "under the oak" : "");
        }
        EXPECT_EQ(run.rc, 1) << run.err;
        EXPECT_EQ(run.out, "");
        const std::string said = "velbrant-cli: " + out + ": " + row.why;
        EXPECT_EQ(run.err.substr(0, said.size()), said) << run.err;
        EXPECT_TRUE(OneLine(run.err)) << run.err;
        EXPECT_EQ(run.err.find(row.out), run.err.rfind(row.out)) << "OUT is named more than once: " << run.err;
        // The picture, OUT and the folder as they were: no temporary file left behind either.
        EXPECT_EQ(read(image), before);
        EXPECT_EQ(names(), expectedNames);
        if (row.oldFile) {
            EXPECT_EQ(read(out), "the user's own file");
        }

        // The same command on a faithful disk goes through: only the reading back stood in the way.
        std::vector<std::string> faithful = args;
        if (!row.oldFile)
            faithful.insert(faithful.begin() + 1, "--force");
        const CliRun again = Cli(faithful, insert ? "under the oak" : "");
        EXPECT_EQ(again.rc, 0) << again.err;
        if (insert) {
            EXPECT_EQ(Cli({"extract", "--no-password", out}).out, "under the oak");
        }
        fs::remove(out);
    }
}
