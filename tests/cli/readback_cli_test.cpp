// insert reads the file it saved back before the file takes its name: a disk that keeps other bytes than it was
// given fails the insert, and OUT keeps what it held.
#include "clitest.h"
#include "imageio/imageio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// While set, a file of this folder that a save hands to the disk has its data zeroed on the way: every byte from
// the 64th to the last 16, past the PNG signature and header and the BMP headers. The writer's bytes are right; what
// the disk gives back is not.
std::atomic<bool> g_corrupting{false};
std::string g_folder;

bool InFolder(int fd)
{
    char link[PATH_MAX];
    const ssize_t n = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), link, sizeof link - 1);
    return n > 0 && fs::path(std::string(link, static_cast<std::size_t>(n))).parent_path() == g_folder;
}

class CorruptingDisk
{
public:
    explicit CorruptingDisk(const fs::path& folder)
    {
        g_folder = folder.string();
        g_corrupting = true;
    }
    ~CorruptingDisk() { g_corrupting = false; }
    CorruptingDisk(const CorruptingDisk&) = delete;
    CorruptingDisk& operator=(const CorruptingDisk&) = delete;
};

} // namespace

// A save starts the disk's writing with sync_file_range once the file is complete, before the check reads it back
// (imageio.cpp); this program's own sync_file_range stands in for the C library's and corrupts the file first.
extern "C" int sync_file_range(int fd, off64_t offset, off64_t nbytes, unsigned int flags)
{
    using SyncFileRange = int (*)(int, off64_t, off64_t, unsigned int);
    static const SyncFileRange next = reinterpret_cast<SyncFileRange>(dlsym(RTLD_NEXT, "sync_file_range"));
    struct stat file
    {
    };
    if (g_corrupting && InFolder(fd) && fstat(fd, &file) == 0 && file.st_size > 80) {
        const std::vector<char> zeros(static_cast<std::size_t>(file.st_size - 80), '\0');
        if (pwrite(fd, zeros.data(), zeros.size(), 64) != static_cast<ssize_t>(zeros.size()))
            return -1;
    }
    return next(fd, offset, nbytes, flags);
}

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
            const CorruptingDisk disk(dir);
            run = Cli(args, "under the oak");
        }
        EXPECT_EQ(run.rc, 1) << run.err;
        EXPECT_EQ(run.out, "");
        const std::string said =
            "velbrant-cli: " + out + ": not saved: the message does not come back from it: " + row.why;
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
