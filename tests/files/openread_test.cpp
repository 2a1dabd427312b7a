/*
 * Tests OpenForReading and the FileDescriptor that owns what it opens. The first tests open a
 * regular file, a FIFO, a folder and paths that must fail, and compare the reported error and
 * kind. The last follows descriptor numbers through moves, release and assignment, asking the
 * system through IsOpen whether each is still open.
 */
#include "files/descriptor.h"
#include "files/openread.h"
#include "support/tempfolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// F_GETFD changes nothing and fails on a number that is not open. The system may hand a closed
// number out again, so a check for closure has to come before the next open.
bool IsOpen(int fd)
{
    return ::fcntl(fd, F_GETFD) != -1;
}

class OpenForReadingTest : public TempFolderTest
{
protected:
    OpenForReadingTest() : TempFolderTest("velbrant-files") {}
};

TEST_F(OpenForReadingTest, RegularFileIsOpenedAndReadsItsBytes)
{
    const std::string file = write("state.txt", "abc");
    const OpenedForReading opened = OpenForReading(file);
    ASSERT_EQ(opened.error, 0);
    EXPECT_FALSE(opened.openFailed);
    EXPECT_TRUE(opened.isRegular());
    EXPECT_FALSE(opened.isFolder());
    EXPECT_EQ(opened.status.st_size, 3);
    char bytes[8] = {};
    // Only 3 of the 8 zeroed bytes are filled, so the text is still terminated when it is compared
    // below.
    EXPECT_EQ(::read(opened.fd.get(), bytes, sizeof bytes), 3);
    EXPECT_EQ(std::string(bytes), "abc");
    // Without this flag the descriptor would be inherited by programs started through exec.
    EXPECT_NE(::fcntl(opened.fd.get(), F_GETFD) & FD_CLOEXEC, 0);
}

// A FIFO without a writer would hold a blocking open for ever; this one returns at once, and says what it opened.
TEST_F(OpenForReadingTest, FifoAndFolderOpenWithoutWaitingAndAreNotRegular)
{
    const std::string fifo = path("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const struct
    {
        std::string path;
        bool fifo;
        bool folder;
    } cases[] = {{fifo, true, false}, {dir.string(), false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const OpenedForReading opened = OpenForReading(c.path);
        ASSERT_EQ(opened.error, 0);
        EXPECT_FALSE(opened.isRegular());
        EXPECT_EQ(opened.isFifo(), c.fifo);
        EXPECT_EQ(opened.isFolder(), c.folder);
        EXPECT_TRUE(IsOpen(opened.fd.get()));
    }
}

TEST_F(OpenForReadingTest, FailedOpenKeepsTheSystemsReason)
{
    const std::string file = write("file", "x");
    const struct
    {
        std::string path;
        // The second path goes through a regular file as if it were a folder, which gives ENOTDIR,
        // not ENOENT, so a fixed error code could not pass both rows.
        int error;
    } cases[] = {{path("missing"), ENOENT}, {file + "/below", ENOTDIR}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const OpenedForReading opened = OpenForReading(c.path);
        EXPECT_TRUE(opened.openFailed);
        EXPECT_EQ(opened.error, c.error);
        EXPECT_LT(opened.fd.get(), 0);
        EXPECT_FALSE(opened.isRegular());
        EXPECT_FALSE(opened.isFolder());
    }
}

TEST_F(OpenForReadingTest, DescriptorIsClosedByItsLastOwnerOnly)
{
    const std::string file = write("file", "x");
    int fd = -1;
    {
        FileDescriptor first(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
        fd = first.get();
        ASSERT_GE(fd, 0);
        FileDescriptor second(std::move(first));
        EXPECT_EQ(first.get(), -1);
        EXPECT_EQ(second.get(), fd);
        FileDescriptor third;
        third = std::move(second);
        EXPECT_EQ(second.get(), -1);
        // Ownership has passed from first to third. All three are destroyed at the end of this
        // block, but the two emptied ones hold -1 and have nothing to close.
        EXPECT_TRUE(IsOpen(fd));
    }
    EXPECT_FALSE(IsOpen(fd));

    FileDescriptor kept(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    const int released = kept.release();
    EXPECT_EQ(kept.get(), -1);
    {
        // Takes over an owner that is already empty, so its destruction must leave the released
        // number open. From release onward the test has to close that number itself.
        const FileDescriptor gone = std::move(kept);
    }
    EXPECT_TRUE(IsOpen(released));
    ::close(released);

    // Assigning over an owner closes what it held.
    FileDescriptor a(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    const int old = a.get();
    a = FileDescriptor(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    // The new descriptor was opened while the old one was still open, so the two numbers differ.
    ASSERT_NE(a.get(), old);
    EXPECT_TRUE(IsOpen(a.get()));
    // Asked before anything else is opened, so the old number cannot have been reused.
    EXPECT_FALSE(IsOpen(old));
}

} // namespace
