#include "cli/clio.h"

#include "files/openread.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <istream>
#include <iterator>
#include <ostream>

#include <fcntl.h>
#include <sys/poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string LargerThan(std::size_t maxBytes)
{
    return maxBytes % (std::size_t{1} << 20) == 0 ? "is larger than " + std::to_string(maxBytes >> 20) + " MiB"
                                                  : "is larger than " + std::to_string(maxBytes) + " bytes";
}

BoundedRead Failed(std::string reason)
{
    return {std::nullopt, std::move(reason)};
}

constexpr std::size_t kChunk = std::size_t{1} << 16;

// Room for the bound is reserved, not filled: the pages of what never comes are never touched, and what comes is
// never copied to a larger buffer.
std::string Reserved(std::size_t expected, std::size_t maxBytes)
{
    std::string bytes;
    bytes.reserve((expected != 0 ? std::min(expected, maxBytes) : maxBytes) + 1);
    return bytes;
}

BoundedRead ReadDescriptor(int fd, std::size_t maxBytes, std::size_t expected)
{
    std::string bytes = Reserved(expected, maxBytes);
    char chunk[kChunk];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return Failed(std::strerror(errno));
        if (n == 0)
            break;
        if (static_cast<std::size_t>(n) > maxBytes - bytes.size())
            return Failed(LargerThan(maxBytes));
        bytes.append(chunk, static_cast<std::size_t>(n));
    }
    return {std::move(bytes), {}};
}

// A pipe from a shell (standard input, process substitution as /dev/fd/N) rather than one with a name.
bool IsAnonymousPipe(int fd)
{
    char target[64] = {};
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
    return n > 5 && std::strncmp(target, "pipe:", 5) == 0;
}

} // namespace

BoundedRead ReadBounded(const std::string& path, std::istream& in, std::size_t maxBytes, int writerWaitMs)
{
    if (path == "-") {
        std::string bytes = Reserved(0, maxBytes);
        char chunk[kChunk];
        while (in) {
            in.read(chunk, sizeof chunk);
            const auto n = static_cast<std::size_t>(in.gcount());
            if (n > maxBytes - bytes.size())
                return Failed(LargerThan(maxBytes));
            bytes.append(chunk, n);
        }
        return {std::move(bytes), {}};
    }
    const OpenedForReading opened = OpenForReading(path);
    if (opened.error != 0)
        return Failed(opened.openFailed && opened.error == ENOENT ? kMissingFile : std::strerror(opened.error));
    if (opened.isFolder())
        return Failed("is a folder, not a file");
    const FileDescriptor& fd = opened.fd;
    const struct stat& info = opened.status;
    std::string first;
    if (S_ISFIFO(info.st_mode) && !IsAnonymousPipe(fd.get())) {
        // A named FIFO reads as ended while no program holds it open for writing; a writer that has not written
        // yet reads as "try again". So the read without blocking tells whether a writer has come.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(writerWaitMs);
        for (;;) {
            char byte = 0;
            const ssize_t n = ::read(fd.get(), &byte, 1);
            if (n == 1) {
                first.assign(1, byte);
                break;
            }
            if (n < 0 && errno == EAGAIN)
                break;
            if (n < 0 && errno != EINTR)
                return Failed(std::strerror(errno));
            if (std::chrono::steady_clock::now() >= deadline)
                return Failed("no program writes to this pipe");
            pollfd wait{fd.get(), POLLIN, 0};
            ::poll(&wait, 1, 20);
        }
    }
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
        return Failed(std::strerror(errno));
    if (first.size() > maxBytes)
        return Failed(LargerThan(maxBytes));
    const std::size_t expected = S_ISREG(info.st_mode) ? static_cast<std::size_t>(info.st_size) : 0;
    BoundedRead read = ReadDescriptor(fd.get(), maxBytes - first.size(), expected);
    if (read.bytes) {
        read.bytes->insert(0, first);
    } else if (!first.empty() && read.reason == LargerThan(maxBytes - first.size())) {
        read.reason = LargerThan(maxBytes);
    }
    return read;
}

void AnnounceTerminalRead(CliIO& io, const std::string& what)
{
    // Without it a user sees nothing happen and cannot tell a waiting tool from a hung one.
    if (io.inIsTerminal)
        InformAbout(io, "standard input", "reading " + what + " from the terminal; end it with Ctrl-D");
}

std::optional<std::string> ReadInput(const std::string& path, CliIO& io, const std::string& what, std::size_t maxBytes)
{
    const std::string source = path.empty() ? "-" : path;
    if (source == "-")
        AnnounceTerminalRead(io, what);
    BoundedRead read = ReadBounded(source, io.in, maxBytes);
    if (!read.bytes)
        ReportAbout(io, ShownName(source), read.reason);
    return std::move(read.bytes);
}
