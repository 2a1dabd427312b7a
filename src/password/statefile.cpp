#include "password/statefile.h"

#include "files/openread.h"
#include "files/utf8.h"

#include <algorithm>
#include <cctype>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
StateTextResult Refused(StateTextProblem problem, const std::string& path, int systemError = 0)
{
    StateTextResult result;
    result.problem = problem;
    result.name = path;
    result.systemError = systemError;
    return result;
}

StateTextResult ParseStateLines(std::string_view bytes, StateSource source, const std::string& name);

std::string_view Trimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}
} // namespace

StateTextResult ParseStateBytes(std::string_view bytes, const std::string& sourceName)
{
    return ParseStateLines(bytes, StateSource::File, sourceName);
}

StateTextResult ParseClipboardState(std::string_view bytes)
{
    return ParseStateLines(bytes, StateSource::Clipboard, {});
}

namespace {
StateTextResult ParseStateLines(std::string_view bytes, StateSource source, const std::string& name)
{
    StateTextResult result;
    result.source = source;
    result.name = name;
    if (bytes.size() > kMaxStateFileBytes) {
        result.problem = StateTextProblem::LargerThanLimit;
        return result;
    }
    if (!IsUtf8Text(bytes)) {
        result.problem = StateTextProblem::NotUtf8;
        return result;
    }
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
        bytes.remove_prefix(3);
    StateLines lines = SplitStateText(bytes);
    // Any other text would untick every box and keep nothing of what the user meant to load.
    const bool hasState = std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return EqualsIgnoringCase(Trimmed(line), "[PasswordState]");
    });
    if (!hasState) {
        result.problem = StateTextProblem::NoStateLine;
        return result;
    }
    result.ok = true;
    result.lines = std::move(lines);
    return result;
}
} // namespace

StateTextResult ReadStateFile(const std::string& path)
{
    // A FIFO opens without waiting and is refused below as not a regular file.
    const OpenedForReading opened = OpenForReading(path);
    if (opened.openFailed && opened.error == ENOENT)
        return Refused(StateTextProblem::Missing, path);
    if (opened.openFailed && opened.error == EACCES)
        return Refused(StateTextProblem::PermissionDenied, path);
    if (opened.error != 0)
        return Refused(StateTextProblem::CannotRead, path, opened.error);
    if (opened.isFolder())
        return Refused(StateTextProblem::Folder, path);
    if (!opened.isRegular())
        return Refused(StateTextProblem::NotRegular, path);

    std::string bytes;
    const std::size_t limit = kMaxStateFileBytes + 1;
    bytes.resize(limit);
    std::size_t have = 0;
    while (have < limit) {
        const ssize_t n = ::read(opened.fd.get(), bytes.data() + have, limit - have);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return Refused(StateTextProblem::CannotRead, path, errno);
        }
        if (n == 0)
            break;
        have += static_cast<std::size_t>(n);
    }
    bytes.resize(have);
    return ParseStateBytes(bytes, path);
}

bool WriteStateFile(const std::string& path, std::string_view text, std::string* error)
{
    std::string target = path;
    if (char* real = ::realpath(path.c_str(), nullptr); real != nullptr) {
        target = real;
        std::free(real);
    }
    // Renaming over a file the user may not write would replace what he had locked.
    if (::access(target.c_str(), F_OK) == 0 && ::access(target.c_str(), W_OK) != 0) {
        *error = std::strerror(errno);
        return false;
    }
    std::string temporary = target + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        *error = std::strerror(errno);
        return false;
    }
    // The state holds everything the password is made of: for the owner's eyes only, from the first byte on.
    bool written = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0;
    std::size_t done = 0;
    while (written && done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        written = n > 0;
        if (written)
            done += static_cast<std::size_t>(n);
    }
    written = written && ::fsync(fd) == 0;
    int reason = written ? 0 : errno;
    if (::close(fd) != 0 && written) {
        written = false;
        reason = errno;
    }
    if (written && ::rename(temporary.c_str(), target.c_str()) != 0) {
        written = false;
        reason = errno;
    }
    if (!written) {
        ::unlink(temporary.c_str());
        *error = std::strerror(reason != 0 ? reason : EIO);
    }
    return written;
}
