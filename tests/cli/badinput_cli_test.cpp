// Every subcommand handed a missing file, a wrong option or an output it must not write: one line on standard
// error, exit 2 for wrong usage and 1 for a failure, nothing on standard output and nothing changed on disk.

#include "cli/command.h"
#include "clitest.h"
#include "imageio/childprocess.h"
#include "imageio/imageio.h"
#include "support/devicenode.h"
#include "support/pictureproblem.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <streambuf>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

#define kData VELBRANT_TEST_DATA "/"

struct BadRun
{
    std::vector<std::string> args; // "@" stands for the test folder
    int exitCode;
    std::string message; // the one line on standard error, "@" again for the folder
};

std::string Expand(std::string text, const std::string& folder)
{
    for (std::size_t at; (at = text.find('@')) != std::string::npos;)
        text.replace(at, 1, folder);
    return text;
}

std::map<std::string, std::string> Snapshot(const fs::path& root)
{
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        std::string record = std::to_string(entry.last_write_time().time_since_epoch().count()) + " ";
        if (entry.is_regular_file()) {
            std::ifstream in(entry.path(), std::ios::binary);
            record.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        entries.emplace(entry.path().string(), record);
    }
    return entries;
}

class BadCliInput : public TempFolderTest
{
protected:
    BadCliInput() : TempFolderTest("velbrant-badcli") {}

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(TempFolderTest::SetUp());
        ASSERT_TRUE(
            SavePicture(Picture(64, 64, 0x808080u), QString::fromStdString(path("in.png")), ImageFormat::Png).ok);
        write("msg.txt", "a short message\n");
        write("old.png", "the user's own file, not to be replaced\n");
        write("empty-state.txt", "");
        write("bad-calendar.txt", "[PasswordState]\n_UseCalendar=1\nCalendar=next tuesday\n");
        ASSERT_EQ(mkfifo(path("nowriter.fifo").c_str(), 0644), 0);
    }
};

TEST_F(BadCliInput, EverySubcommandSaysWhyInOneLineAndChangesNothing)
{
    const std::string usage = "; see velbrant-cli ";
    const BadRun rows[] = {
        // A wrong option, for each subcommand.
        {{"selftest", "--bogus"}, 2, "velbrant-cli: unknown option --bogus" + usage + "selftest --help"},
        {{"digest", "--bogus"}, 2, "velbrant-cli: unknown option --bogus" + usage + "digest --help"},
        {{"state", "default", "--bogus"}, 2, "velbrant-cli: unknown option --bogus" + usage + "state --help"},
        {{"password", "--bogus"}, 2, "velbrant-cli: unknown option --bogus" + usage + "password --help"},
        {{"encrypt", "--cipher", "des", "@/msg.txt"},
         2,
         "velbrant-cli: unknown cipher 'des' (rijndael, twofish or serpent)" + usage + "encrypt --help"},
        {{"decrypt", "--bogus"}, 2, "velbrant-cli: unknown option --bogus" + usage + "decrypt --help"},
        {{"insert", "--bogus", "@/in.png", "@/out.png"},
         2,
         "velbrant-cli: unknown option --bogus" + usage + "insert --help"},
        {{"extract", "--bogus", "@/in.png"}, 2, "velbrant-cli: unknown option --bogus" + usage + "extract --help"},
        {{"covert", "--bogus", "@/in.png", "@/out.png"},
         2,
         "velbrant-cli: unknown option --bogus" + usage + "covert --help"},
        {{"clear", "--bogus", "@/in.png", "@/out.png"},
         2,
         "velbrant-cli: unknown option --bogus" + usage + "clear --help"},
        {{"capacity", "--bogus", "@/in.png"}, 2, "velbrant-cli: unknown option --bogus" + usage + "capacity --help"},
        {{"password", "--state"}, 2, "velbrant-cli: option --state needs a value" + usage + "password --help"},
        {{"frobnicate"}, 2, "velbrant-cli: unknown subcommand 'frobnicate'; see velbrant-cli --help"},

        // A file that is not there.
        {{"digest", "@/missing.bin"}, 1, "velbrant-cli: @/missing.bin: does not exist"},
        {{"password", "--state", "@/missing.txt"}, 1, "velbrant-cli: @/missing.txt: does not exist"},
        {{"encrypt", "@/missing.txt"}, 1, "velbrant-cli: @/missing.txt: does not exist"},
        {{"encrypt", "--state", "@/missing.txt", "@/msg.txt"}, 1, "velbrant-cli: @/missing.txt: does not exist"},
        {{"decrypt", "@/missing.txt"}, 1, "velbrant-cli: @/missing.txt: does not exist"},
        {{"insert", "--no-password", "--message", "@/msg.txt", "@/missing.png", "@/out.png"},
         1,
         "velbrant-cli: @/missing.png: does not exist"},
        {{"insert", "--no-password", "--message", "@/missing.txt", "@/in.png", "@/out.png"},
         1,
         "velbrant-cli: @/missing.txt: does not exist"},
        {{"extract", "@/missing.png"}, 1, "velbrant-cli: @/missing.png: does not exist"},
        {{"covert", "@/missing.png", "@/out.png"}, 1, "velbrant-cli: @/missing.png: does not exist"},
        {{"clear", "@/missing.png", "@/out.png"}, 1, "velbrant-cli: @/missing.png: does not exist"},
        {{"capacity", "@/missing.png"}, 1, "velbrant-cli: @/missing.png: does not exist"},

        // Pictures that end before their pixel data: refused, so that no row of old memory reaches a saved file.
        {{"insert", "--no-password", "--method", "naive", "--message", "@/msg.txt", kData "cut-8bit.bmp", "@/out.png"},
         1,
         "velbrant-cli: " kData "cut-8bit.bmp: the file is truncated or damaged"},
        {{"clear", kData "cut-rle8.bmp", "@/out.png"},
         1,
         "velbrant-cli: " kData "cut-rle8.bmp: the file is truncated or damaged"},
        {{"extract", kData "cut-scan.jpg"}, 1, "velbrant-cli: " kData "cut-scan.jpg: the file is truncated or damaged"},
        // capacity reads only the header of a whole file, but a file cut short gets the refusal of every command.
        {{"capacity", kData "cut-scan.jpg"},
         1,
         "velbrant-cli: " kData "cut-scan.jpg: the file is truncated or damaged"},
        {{"capacity", kData "cut-24bit.bmp"},
         1,
         "velbrant-cli: " kData "cut-24bit.bmp: the file is truncated or damaged"},
        {{"capacity", kData "cut-8bit.bmp"},
         1,
         "velbrant-cli: " kData "cut-8bit.bmp: the file is truncated or damaged"},
        {{"capacity", kData "cut.gif"}, 1, "velbrant-cli: " kData "cut.gif: the file is truncated or damaged"},

        // Inputs without end, or without a writer: read up to the bound, or waited for a few seconds.
        {{"digest", "/dev/zero"}, 1, "velbrant-cli: /dev/zero: is larger than 256 MiB"},
        {{"decrypt", "/dev/zero"}, 1, "velbrant-cli: /dev/zero: is larger than 256 MiB"},
        {{"insert", "--no-password", "--message", "/dev/zero", "@/in.png", "@/out.png"},
         1,
         "velbrant-cli: /dev/zero: is larger than 256 MiB"},
        {{"insert", "--no-password", "--message", "@/nowriter.fifo", "@/in.png", "@/out.png"},
         1,
         "velbrant-cli: @/nowriter.fifo: no program writes to this pipe"},
        {{"password", "--state", "@/nowriter.fifo"},
         1,
         "velbrant-cli: @/nowriter.fifo: no program writes to this pipe"},
        {{"capacity", "@/nowriter.fifo"}, 1, "velbrant-cli: @/nowriter.fifo: it is not a regular file"},
        {{"clear", "@/nowriter.fifo", "@/out.png"}, 1, "velbrant-cli: @/nowriter.fifo: it is not a regular file"},

        // State files that are no state.
        {{"password", "--state", "@/empty-state.txt"},
         1,
         "velbrant-cli: @/empty-state.txt: holds no state text: its [PasswordState] line is missing"},
        {{"password", "--state", "@/bad-calendar.txt"},
         1,
         "velbrant-cli: @/bad-calendar.txt: bad Calendar value: 'next tuesday' is not a valid "
         "floating point value"},

        // An output in a folder that does not exist, or over a file the user did not offer.
        {{"insert", "--no-password", "--message", "@/msg.txt", "@/in.png", "@/nofolder/out.png"},
         1,
         "velbrant-cli: @/nofolder/out.png: the folder \"@/nofolder\" does not exist"},
        {{"covert", "@/in.png", "@/nofolder/out.png"},
         1,
         "velbrant-cli: @/nofolder/out.png: the folder \"@/nofolder\" does not exist"},
        {{"clear", "@/in.png", "@/nofolder/out.png"},
         1,
         "velbrant-cli: @/nofolder/out.png: the folder \"@/nofolder\" does not exist"},
        {{"insert", "--no-password", "--message", "@/msg.txt", "@/in.png", "@/old.png"},
         1,
         "velbrant-cli: @/old.png: exists; pass --force to replace it"},
        {{"covert", "@/in.png", "@/old.png"}, 1, "velbrant-cli: @/old.png: exists; pass --force to replace it"},
        {{"clear", "@/in.png", "@/old.png"}, 1, "velbrant-cli: @/old.png: exists; pass --force to replace it"},
    };

    for (const BadRun& row : rows) {
        std::vector<std::string> args;
        for (const std::string& a : row.args)
            args.push_back(Expand(a, dir.string()));
        SCOPED_TRACE(testing::PrintToString(args));
        const auto before = Snapshot(dir);
        std::istringstream in;
        std::ostringstream out, err;
        CliIO io{in, out, err};
        EXPECT_EQ(RunCli(args, io), row.exitCode);
        EXPECT_EQ(err.str(), Expand(row.message, dir.string()) + "\n");
        EXPECT_EQ(out.str(), "");
        EXPECT_EQ(Snapshot(dir), before);
    }
}

// Zeros without end, as /dev/zero or "yes" on standard input give them; counts what was taken.
class EndlessZeros final : public std::streambuf
{
public:
    std::size_t taken = 0;

protected:
    int_type underflow() override
    {
        setg(m_block, m_block, m_block + sizeof m_block);
        taken += sizeof m_block;
        return 0;
    }

private:
    char m_block[4096] = {};
};

TEST_F(BadCliInput, EndlessStandardInputIsReadOnlyToTheBound)
{
    for (const char* command : {"digest", "encrypt", "decrypt"}) {
        SCOPED_TRACE(command);
        EndlessZeros zeros;
        std::istream in(&zeros);
        std::ostringstream out, err;
        CliIO io{in, out, err};
        EXPECT_EQ(RunCli({command}, io), kExitFailed);
        EXPECT_EQ(err.str(), "velbrant-cli: standard input: is larger than 256 MiB\n");
        EXPECT_EQ(out.str(), "");
        EXPECT_GT(zeros.taken, std::size_t{256} << 20);
        EXPECT_LE(zeros.taken, (std::size_t{256} << 20) + (std::size_t{1} << 17));
    }
}

TEST_F(BadCliInput, PipesAndFifosWithAWriterAreReadWhole)
{
    const std::string text(300000, 'x'); // more than a pipe holds, so the reader must wait for the writer
    const CliRun direct = Cli({"digest"}, text);
    ASSERT_EQ(direct.rc, kExitOk) << direct.err;

    // A named FIFO whose writer comes a moment after the reader.
    const std::string fifo = path("late.fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    std::thread writer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        std::ofstream(fifo, std::ios::binary) << text;
    });
    const CliRun viaFifo = Cli({"digest", fifo});
    writer.join();
    EXPECT_EQ(viaFifo.rc, kExitOk) << viaFifo.err;
    EXPECT_EQ(viaFifo.out, direct.out);

    // A pipe as process substitution hands it over: /dev/fd/N.
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    std::thread feeder([&] {
        for (std::size_t done = 0; done < text.size();) {
            const ssize_t n = ::write(ends[1], text.data() + done, text.size() - done);
            if (n <= 0)
                break;
            done += static_cast<std::size_t>(n);
        }
        close(ends[1]);
    });
    const CliRun viaPipe = Cli({"digest", "/dev/fd/" + std::to_string(ends[0])});
    feeder.join();
    close(ends[0]);
    EXPECT_EQ(viaPipe.rc, kExitOk) << viaPipe.err;
    EXPECT_EQ(viaPipe.out, direct.out);
}

// A device or a FIFO, or a link to one, is refused as OUT before any work, and stays what it was, --force or not.
TEST_F(BadCliInput, OutThatIsNoRegularFileIsRefused)
{
    const fs::path fifo = dir / "fifo.png";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string device = DeviceNodeFor(dir.string());
    if (device.empty())
        GTEST_SKIP() << "no device node of the test's own may be made here";
    const fs::path toNull = dir / "null.bmp";
    const fs::path toFifo = dir / "fifo-link.png";
    fs::create_symlink(device, toNull);
    fs::create_symlink(fifo, toFifo);
    for (const fs::path& out : {fifo, toNull, toFifo}) {
        for (const std::vector<std::string>& command :
             {std::vector<std::string>{"insert", "--no-password", "--message", path("msg.txt")},
              std::vector<std::string>{"clear"}, std::vector<std::string>{"covert"}}) {
            for (const bool force : {false, true}) {
                std::vector<std::string> args = command;
                if (force)
                    args.push_back("--force");
                args.push_back(path("in.png"));
                args.push_back(out.string());
                SCOPED_TRACE(testing::PrintToString(args));
                const CliRun run = Cli(args);
                EXPECT_EQ(run.rc, kExitFailed);
                EXPECT_EQ(run.err, "velbrant-cli: " + out.string() + ": is not a regular file\n");
                EXPECT_EQ(run.out, "");
            }
        }
    }
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(fifo)));
    EXPECT_TRUE(fs::is_symlink(toNull));
    EXPECT_TRUE(fs::is_symlink(toFifo));
    EXPECT_TRUE(fs::is_character_file(device));
}

TEST_F(BadCliInput, DanglingLinkAsOutIsNotFollowedWithoutForce)
{
    const fs::path link = dir / "out.png";
    fs::create_symlink(dir / "elsewhere" / "made.png", link);
    for (const char* command : {"clear", "covert"}) {
        SCOPED_TRACE(command);
        const CliRun run = Cli({command, path("in.png"), link.string()});
        EXPECT_EQ(run.rc, kExitFailed);
        EXPECT_EQ(run.err, "velbrant-cli: " + link.string() + ": exists; pass --force to replace it\n");
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_FALSE(fs::exists(dir / "elsewhere"));
    }
}

// With --force the name is replaced, not what a link to nothing points at: a save through it would make a file
// elsewhere.
TEST_F(BadCliInput, DanglingLinkAsOutIsReplacedItselfWithForce)
{
    const std::vector<std::vector<std::string>> runs = {
        {"clear", "--force"},
        {"covert", "--force"},
        {"insert", "--force", "--no-password", "--message", path("msg.txt")},
    };
    for (const char* name : {"out.png", "out.bmp"}) {
        for (std::vector<std::string> args : runs) {
            SCOPED_TRACE(args[0] + " " + name);
            const fs::path link = dir / name;
            fs::remove(link);
            fs::create_symlink(dir / "elsewhere" / "made.png", link);
            args.push_back(path("in.png"));
            args.push_back(link.string());
            const CliRun run = Cli(args);
            EXPECT_EQ(run.rc, kExitOk) << run.err;
            EXPECT_FALSE(fs::is_symlink(link));
            EXPECT_TRUE(fs::is_regular_file(link));
            EXPECT_FALSE(fs::exists(dir / "elsewhere"));
            EXPECT_TRUE(LoadPicture(QString::fromStdString(link.string())).ok);
        }
    }
}

// Every run checks that OUT is free before its work and finds it free; only one may then take the name.
TEST_F(BadCliInput, ParallelRunsOntoOneNewNameLeaveOneWinner)
{
    ASSERT_TRUE(
        SavePicture(Picture(512, 512, 0x456789u), QString::fromStdString(path("big.png")), ImageFormat::Png).ok);
    const std::string out = path("out.png");
    int gate[2];
    ASSERT_EQ(pipe(gate), 0);
    std::vector<pid_t> children;
    for (int k = 0; k < 16; ++k) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(gate[1]);
            char go = 0;
            (void)!::read(gate[0], &go, 1); // all start together when the gate closes
            std::istringstream in;
            std::ostringstream cout, cerr;
            CliIO io{in, cout, cerr};
            const int rc = RunCli({"clear", "--random", path("big.png"), out}, io);
            const bool refused = cerr.str() == "velbrant-cli: " + out + ": exists; pass --force to replace it\n";
            _exit(rc == kExitOk ? 0 : (rc == kExitFailed && refused ? 1 : 2));
        }
        children.push_back(pid);
    }
    close(gate[0]);
    close(gate[1]);
    int winners = 0, refused = 0;
    for (const pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        winners += WEXITSTATUS(status) == 0 ? 1 : 0;
        refused += WEXITSTATUS(status) == 1 ? 1 : 0;
    }
    EXPECT_EQ(winners, 1);
    EXPECT_EQ(refused, 15);
    const LoadResult saved = LoadPicture(QString::fromStdString(out));
    ASSERT_TRUE(saved.ok) << Described(saved.problem);
    EXPECT_EQ(saved.picture.Width(), 512);
    // Nothing but the input and the one output: no temporary file left behind by the runs that lost.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"bad-calendar.txt", "big.png", "empty-state.txt", "in.png", "msg.txt",
                                               "nowriter.fifo", "old.png", "out.png"}));
}

// Under a memory limit the picture loads but Clear's copy of it finds no room: one line, exit 1, no OUT.
TEST_F(BadCliInput, RunningOutOfMemoryIsOneLineAndWritesNothing)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than any limit here";
#endif
    // JPEG decodes straight into the working picture: 100 MB, then the copy would be 100 MB more.
    QImage flat(5000, 5000, QImage::Format_RGB32);
    flat.fill(0x808080u);
    ASSERT_TRUE(flat.save(QString::fromStdString(path("big.jpg")), "jpeg"));
    flat = QImage();
    ASSERT_TRUE(LoadPicture(QStringLiteral(VELBRANT_TEST_DATA "/photo.jpg")).ok); // the JPEG plugin is mapped now
    const std::string out = path("out.png");
    const ChildRun run = RunInChild(
        [&] {
            const CliRun cli = Cli({"clear", path("big.jpg"), out});
            return std::to_string(cli.rc) + " " + cli.err;
        },
        false, ChildLimits{AddressSpaceBytes() + (rlim_t{160} << 20), RLIM_INFINITY, 60});
    ASSERT_TRUE(run.exited) << run.output;
    EXPECT_EQ(run.output, "1 velbrant-cli: not enough memory for clear; nothing was written\n");
    EXPECT_FALSE(fs::exists(out));
}

} // namespace
