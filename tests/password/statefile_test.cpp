#include "password/statefile.h"
#include "support/tempfolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

TEST(ParseStateBytes, AcceptsUtf8TextWithAnyLineEnds)
{
    const struct
    {
        std::string bytes;
        StateLines lines;
    } cases[] = {
        {"[PasswordState]\r_Cold=1\rCommonPhrase=x\r", {"[PasswordState]", "_Cold=1", "CommonPhrase=x"}},
        {"a=1\r\n[passwordstate]\nc=3", {"a=1", "[passwordstate]", "c=3"}},
        {"[PasswordState]\nCommonPhrase=\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF\xEF\xBF\xBD",
         {"[PasswordState]", "CommonPhrase=\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF\xEF\xBF\xBD"}},
        // a byte-order mark is not part of the first line
        {"\xEF\xBB\xBF[PasswordState]\n_Cold=1\n", {"[PasswordState]", "_Cold=1"}},
        {"[PasswordState]\ntab\there\n", {"[PasswordState]", "tab\there"}},
    };
    for (const auto& c : cases) {
        const StateTextResult r = ParseStateBytes(c.bytes, "x.txt");
        EXPECT_TRUE(r.ok) << testing::PrintToString(c.bytes);
        EXPECT_EQ(r.lines, c.lines);
        EXPECT_EQ(r.problem, StateTextProblem::None);
    }
}

TEST(ParseStateBytes, RefusesWhatIsNotUtf8Text)
{
    const std::string cases[] = {
        "caf\xE9",              // Latin-1
        "\x80",                 // lone continuation byte
        "\xC0\xAF",             // overlong "/"
        "\xC1\xBF",             // overlong
        "\xE0\x80\xAF",         // overlong three-byte form
        "\xF0\x80\x80\xAF",     // overlong four-byte form
        "\xED\xA0\x80",         // surrogate U+D800
        "\xED\xBF\xBF",         // surrogate U+DFFF
        "\xF4\x90\x80\x80",     // above U+10FFFF
        "\xF5\x80\x80\x80",     // no such lead byte
        "\xFF\xFE_\x00C\x00",   // UTF-16
        "ok\xE2\x82",           // cut short at the end
        "\xE2\x82x",            // cut short inside
        std::string("a\0b", 3), // NUL byte
    };
    for (const std::string& bytes : cases) {
        const StateTextResult r = ParseStateBytes(bytes, "x.txt");
        EXPECT_FALSE(r.ok) << testing::PrintToString(bytes);
        EXPECT_TRUE(r.lines.empty());
        EXPECT_EQ(r.problem, StateTextProblem::NotUtf8);
        EXPECT_EQ(r.source, StateSource::File);
        EXPECT_EQ(r.name, "x.txt");
    }
}

TEST(ParseStateBytes, RefusesTextWithoutAState)
{
    for (const std::string bytes : {"", "\n\n", "_Cold=1\nCommonPhrase=x\n", "[Misc]\nProgramCaption=x\n",
                                    "[PasswordState]x\n", "[Password State]\n"}) {
        const StateTextResult r = ParseStateBytes(bytes, "x.txt");
        EXPECT_FALSE(r.ok) << testing::PrintToString(bytes);
        EXPECT_TRUE(r.lines.empty());
        EXPECT_EQ(r.problem, StateTextProblem::NoStateLine);
        EXPECT_EQ(r.name, "x.txt");
    }
}

TEST(ParseStateBytes, OneMebibyteAtMost)
{
    std::string bytes = "[PasswordState]\n";
    bytes.resize(kMaxStateFileBytes, 'a');
    EXPECT_TRUE(ParseStateBytes(bytes, "big.txt").ok);
    bytes.push_back('a');
    const StateTextResult r = ParseStateBytes(bytes, "big.txt");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.problem, StateTextProblem::LargerThanLimit);
    EXPECT_EQ(r.name, "big.txt");
}

TEST(ParseClipboardState, RefusesAsAFileIsRefusedNamingNoFile)
{
    const struct
    {
        std::string bytes;
        StateTextProblem problem;
    } cases[] = {
        {"no state here", StateTextProblem::NoStateLine},
        {"\xFF\xFE", StateTextProblem::NotUtf8},
        {std::string(kMaxStateFileBytes + 1, 'a'), StateTextProblem::LargerThanLimit},
        {"[PasswordState]\n_Cold=1\n", StateTextProblem::None},
    };
    for (const auto& c : cases) {
        const StateTextResult r = ParseClipboardState(c.bytes);
        EXPECT_EQ(r.ok, c.problem == StateTextProblem::None) << c.bytes.substr(0, 20);
        EXPECT_EQ(r.problem, c.problem);
        EXPECT_EQ(r.source, StateSource::Clipboard);
        EXPECT_EQ(r.name, "");
    }
}

class StateFile : public TempFolderTest
{
protected:
    StateFile() : TempFolderTest("velbrant-statefile") {}
};

TEST_F(StateFile, ReadsAndSplitsAFile)
{
    const StateTextResult r = ReadStateFile(write("s.txt", "[PasswordState]\r\n_Cold=1\r\n"));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.lines, (StateLines{"[PasswordState]", "_Cold=1"}));

    const std::string emptyFile = write("empty.txt", "");
    const StateTextResult empty = ReadStateFile(emptyFile);
    EXPECT_FALSE(empty.ok);
    EXPECT_EQ(empty.problem, StateTextProblem::NoStateLine);
    EXPECT_EQ(empty.name, emptyFile);
}

TEST_F(StateFile, ErrorsNameTheFileAndTheReason)
{
    const std::string missing = (dir / "missing.txt").string();
    const std::string big = write("big.txt", std::string(3 * kMaxStateFileBytes, 'x'));
    const std::string binary = write("picture.png", "\x89PNG\r\n\x1A\n");
    const std::string fifo = (dir / "fifo").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const struct
    {
        std::string path;
        StateTextProblem problem;
        int systemError;
    } cases[] = {
        {missing, StateTextProblem::Missing, 0},
        {dir.string(), StateTextProblem::Folder, 0},
        {big, StateTextProblem::LargerThanLimit, 0},
        {binary, StateTextProblem::NotUtf8, 0},
        {fifo, StateTextProblem::NotRegular, 0},
        {(dir / "big.txt" / "x").string(), StateTextProblem::CannotRead, ENOTDIR},
    };
    for (const auto& c : cases) {
        const StateTextResult r = ReadStateFile(c.path);
        EXPECT_FALSE(r.ok) << c.path;
        EXPECT_EQ(r.problem, c.problem) << c.path;
        EXPECT_EQ(r.systemError, c.systemError) << c.path;
        EXPECT_EQ(r.source, StateSource::File);
        EXPECT_EQ(r.name, c.path);
        EXPECT_TRUE(r.lines.empty());
    }
}

TEST_F(StateFile, UnreadableFile)
{
    const std::string path = write("locked.txt", "_Cold=1\n");
    ASSERT_EQ(chmod(path.c_str(), 0), 0);
    ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
    // Root reads any file, so the reading is done by a child that has given up root.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(2);
        const StateTextResult r = ReadStateFile(path);
        _exit(!r.ok && r.problem == StateTextProblem::PermissionDenied && r.name == path ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: wrong result, 2: could not drop root";
}

TEST_F(StateFile, WritesTheTextWholeForTheOwnerOnly)
{
    const std::string text = "[PasswordState]\r\n_Cold=1\r\nCommonPhrase=h\xC3\xA9lter\r\n";
    const std::string fresh = path("fresh.txt");
    const std::string old = write("old.txt", std::string(5000, 'x'));
    ASSERT_EQ(chmod(old.c_str(), 0644), 0);
    ASSERT_EQ(symlink("old.txt", path("link.txt").c_str()), 0);
    for (const std::string& target : {fresh, old, path("link.txt")}) {
        std::string error;
        ASSERT_TRUE(WriteStateFile(target, text, &error)) << target << ": " << error;
        EXPECT_EQ(read(target), text) << target;
        struct stat info = {};
        ASSERT_EQ(stat(target.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u) << target;
    }
    // The link stays a link: the file it names is what was replaced.
    struct stat link = {};
    ASSERT_EQ(lstat(path("link.txt").c_str(), &link), 0);
    EXPECT_TRUE(S_ISLNK(link.st_mode));
    // Nothing but the three names is left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 3);
}

TEST_F(StateFile, AFailedWriteChangesNothing)
{
    const std::string kept = write("kept.txt", "[PasswordState]\n");
    std::filesystem::create_directory(dir / "folder");
    const struct
    {
        std::string path;
        std::string error;
    } cases[] = {
        {path("no/such/folder/state.txt"), "No such file or directory"},
        {path("kept.txt/state.txt"), "Not a directory"},
        {path("folder"), "Is a directory"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(WriteStateFile(c.path, "[PasswordState]\r\n_Cold=1\r\n", &error)) << c.path;
        EXPECT_EQ(error, c.error) << c.path;
    }
    EXPECT_EQ(read(kept), "[PasswordState]\n");
    EXPECT_TRUE(std::filesystem::is_empty(dir / "folder"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 2);
}

TEST_F(StateFile, AFileTheUserMayNotWriteIsKept)
{
    const std::string locked = write("locked.txt", "[PasswordState]\n");
    ASSERT_EQ(chmod(locked.c_str(), 0444), 0);
    ASSERT_EQ(chmod(dir.c_str(), 0777), 0);
    // Root writes any file, so the writing is done by a child that has given up root.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(2);
        std::string error;
        const bool written = WriteStateFile(locked, "[PasswordState]\r\n_Cold=1\r\n", &error);
        _exit(!written && error == "Permission denied" ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: wrong result, 2: could not drop root";
    EXPECT_EQ(read(locked), "[PasswordState]\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1);
}
