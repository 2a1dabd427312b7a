// The diary can come from a pipe, so that it never has to lie unencrypted on disk: "--state -", /dev/fd/N as
// process substitution makes it, a FIFO, and the file VELBRANT_STATE names when --state is absent.

#include "cli/command.h"
#include "cli/stateoption.h"
#include "clitest.h"
#include "imageio/imageio.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

const char kWalkState[] = "[PasswordState]\n_Cold=1\nCommonPhrase=meadow walk\n";

// A user's VELBRANT_STATE must not choose the diary every test of this program runs under; set before main.
[[maybe_unused]] const bool kNoStateFromTheUser = (::unsetenv(kStateVariable), true);

// Sets or clears VELBRANT_STATE for one test and puts back what was there.
class StateVariable
{
public:
    explicit StateVariable(const char* value)
    {
        if (const char* old = std::getenv(kStateVariable))
            m_old = old;
        if (value)
            ::setenv(kStateVariable, value, 1);
        else
            ::unsetenv(kStateVariable);
    }
    ~StateVariable()
    {
        if (m_old)
            ::setenv(kStateVariable, m_old->c_str(), 1);
        else
            ::unsetenv(kStateVariable);
    }

private:
    std::optional<std::string> m_old;
};

// Writes bytes into a pipe from a thread, so that more than the pipe's buffer can be offered; the reader may
// stop early, and the writer then gives up quietly.
class PipeWriter
{
public:
    explicit PipeWriter(std::string bytes)
    {
        int fds[2];
        EXPECT_EQ(::pipe(fds), 0);
        m_read = fds[0];
        const int out = fds[1];
        m_thread = std::thread([out, bytes = std::move(bytes)] {
            std::size_t done = 0;
            while (done < bytes.size()) {
                const ssize_t n = ::write(out, bytes.data() + done, bytes.size() - done);
                if (n <= 0)
                    break;
                done += static_cast<std::size_t>(n);
            }
            ::close(out);
        });
    }
    ~PipeWriter()
    {
        ::close(m_read);
        m_thread.join();
    }
    std::string path() const { return "/dev/fd/" + std::to_string(m_read); }

private:
    int m_read = -1;
    std::thread m_thread;
};

class StateSourceCli : public TempFolderTest
{
protected:
    StateSourceCli() : TempFolderTest("velbrant-statesource") {}
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(TempFolderTest::SetUp());
        // A reader that stops at the bound closes the pipe under a writer that still has bytes.
        m_oldPipe = std::signal(SIGPIPE, SIG_IGN);
        walk = write("walk.txt", kWalkState);
        expected = Cli({"password", "--state", walk});
        ASSERT_EQ(expected.rc, 0) << expected.err;
        ASSERT_NE(expected.out, Cli({"password"}).out);
    }
    void TearDown() override
    {
        std::signal(SIGPIPE, m_oldPipe);
        TempFolderTest::TearDown();
    }

    std::string walk;
    CliRun expected;
    StateVariable noVariable{nullptr};

private:
    void (*m_oldPipe)(int) = nullptr;
};

} // namespace

TEST_F(StateSourceCli, EveryWayOfGivingTheStateGivesItsPassword)
{
    {
        const CliRun r = Cli({"password", "--state", "-"}, kWalkState);
        EXPECT_EQ(r.rc, 0) << r.err;
        EXPECT_EQ(r.out, expected.out);
    }
    {
        PipeWriter pipe(kWalkState);
        const CliRun r = Cli({"password", "--state", pipe.path()});
        EXPECT_EQ(r.rc, 0) << r.err;
        EXPECT_EQ(r.out, expected.out);
    }
    {
        const std::string fifo = path("diary.fifo");
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        std::thread writer([&] {
            const int fd = ::open(fifo.c_str(), O_WRONLY);
            ASSERT_GE(fd, 0);
            EXPECT_EQ(::write(fd, kWalkState, sizeof kWalkState - 1), static_cast<ssize_t>(sizeof kWalkState - 1));
            ::close(fd);
        });
        const CliRun r = Cli({"password", "--state=" + fifo});
        writer.join();
        EXPECT_EQ(r.rc, 0) << r.err;
        EXPECT_EQ(r.out, expected.out);
    }
    {
        StateVariable variable(walk.c_str());
        const CliRun r = Cli({"password"});
        EXPECT_EQ(r.rc, 0) << r.err;
        EXPECT_EQ(r.out, expected.out);
        // An explicit --state wins over the variable.
        const std::string other = write("other.txt", "[PasswordState]\nCommonPhrase=river\n");
        EXPECT_EQ(Cli({"password", "--state", other}).out, Cli({"password", "--state=" + other}).out);
        EXPECT_NE(Cli({"password", "--state", other}).out, expected.out);
    }
    {
        StateVariable empty("");
        EXPECT_EQ(Cli({"password"}).out, Cli({"password", "--state", write("start.txt", "[PasswordState]\n")}).out);
    }
}

TEST_F(StateSourceCli, PipedStateKeepsTheBoundAndTheChecks)
{
    const std::string tooBig = std::string(kWalkState) + std::string(1u << 20, '\n');
    const struct
    {
        const char* name;
        std::string bytes;
        std::string reason;
    } rows[] = {
        {"over 1 MiB", tooBig, "is larger than 1 MiB"},
        {"no state", "CommonPhrase=x\n", "holds no state text: its [PasswordState] line is missing"},
        {"not UTF-8", "[PasswordState]\nCommonPhrase=caf\xE9\n", "is not UTF-8 text"},
        {"bad calendar", "[PasswordState]\n_UseCalendar=1\nCalendar=soon\n",
         "bad Calendar value: 'soon' is not a valid floating point value"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const CliRun stdinRun = Cli({"password", "--state", "-"}, row.bytes);
        EXPECT_EQ(stdinRun.rc, 1);
        EXPECT_EQ(stdinRun.out, "");
        EXPECT_EQ(stdinRun.err, "velbrant-cli: standard input: " + row.reason + "\n");

        PipeWriter pipe(row.bytes);
        const CliRun piped = Cli({"password", "--state", pipe.path()});
        EXPECT_EQ(piped.rc, 1);
        EXPECT_EQ(piped.err, "velbrant-cli: " + pipe.path() + ": " + row.reason + "\n");
    }
}

TEST_F(StateSourceCli, VariableNamingNoStateSaysSoAndWhichVariable)
{
    const std::string missing = path("missing.txt");
    StateVariable variable(missing.c_str());
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"password"}, {"encrypt"}, {"extract", path("any.png")}, {"insert", path("a.png"), path("b.png")}}) {
        const CliRun r = Cli(args, "text");
        EXPECT_EQ(r.rc, 1) << args.front();
        EXPECT_EQ(r.err, "velbrant-cli: " + missing + ": does not exist (named by VELBRANT_STATE)\n") << args.front();
    }
}

TEST_F(StateSourceCli, VariableKeysInsertAndExtractUnlessNoPasswordIsAsked)
{
    ASSERT_TRUE(SavePicture(Picture(64, 64, 0x808080u), QString::fromStdString(path("grey.png")), ImageFormat::Png).ok);
    ASSERT_EQ(Cli({"insert", "--state", walk, path("grey.png"), path("walk.png")}, "by the gate").rc, 0);
    ASSERT_EQ(Cli({"insert", "--no-password", path("grey.png"), path("open.png")}, "for anyone").rc, 0);

    EXPECT_EQ(Cli({"extract", path("walk.png")}).rc, 1);
    StateVariable variable(walk.c_str());
    EXPECT_EQ(Cli({"extract", path("walk.png")}).out, "by the gate");
    EXPECT_EQ(Cli({"extract", "--no-password", path("walk.png")}).rc, 1);
    EXPECT_EQ(Cli({"extract", "--no-password", path("open.png")}).out, "for anyone");

    // With the variable set, insert needs neither option; what it hides is what --state would hide.
    ASSERT_EQ(Cli({"insert", path("grey.png"), path("byvariable.png")}, "by the gate").rc, 0);
    EXPECT_EQ(read(path("byvariable.png")), read(path("walk.png")));
}

TEST_F(StateSourceCli, StandardInputFeedsOneReaderOnly)
{
    const std::string see = "; see velbrant-cli ";
    const struct
    {
        std::vector<std::string> args;
        std::string message;
    } rows[] = {
        {{"encrypt", "--state", "-"}, "standard input cannot give both the state and FILE" + see + "encrypt --help"},
        {{"decrypt", "--state", "-", "-"},
         "standard input cannot give both the state and FILE" + see + "decrypt --help"},
        {{"insert", "--state", "-", "in.png", "out.png"},
         "standard input can give only one of the state, the message and IMAGE" + see + "insert --help"},
        {{"insert", "--no-password", "-", "out.png"},
         "standard input can give only one of the state, the message and IMAGE" + see + "insert --help"},
        {{"extract", "--state", "-", "-"},
         "standard input can give only one of the state and one IMAGE" + see + "extract --help"},
        {{"capacity", "-", "-"}, "standard input can give only one IMAGE" + see + "capacity --help"},
    };
    for (const auto& row : rows) {
        const CliRun r = Cli(row.args, kWalkState);
        EXPECT_EQ(r.rc, 2) << testing::PrintToString(row.args);
        EXPECT_EQ(r.err, "velbrant-cli: " + row.message + "\n");
    }
}
