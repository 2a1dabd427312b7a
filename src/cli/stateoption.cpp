#include "cli/stateoption.h"

#include "cli/report.h"
#include "password/localeseparators.h"
#include "password/statefile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <istream>

namespace {

// One byte over the bound, so that a state that is too big is told from one that just fits.
constexpr std::size_t kReadLimit = kMaxStateFileBytes + 1;

StateTextResult ReadStateStream(std::istream& in)
{
    std::string bytes(kReadLimit, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return ParseStateBytes(bytes, "-");
}

// A pipe, a FIFO or a terminal: what process substitution and "gpg -d diary.gpg |" hand over. Read as it comes;
// the bound holds all the same.
std::optional<StateTextResult> ReadStatePipe(const std::string& path)
{
    struct stat info = {};
    if (::stat(path.c_str(), &info) != 0 || S_ISREG(info.st_mode) || S_ISDIR(info.st_mode))
        return std::nullopt;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::string bytes(kReadLimit, '\0');
    std::size_t have = 0;
    StateTextResult failed;
    while (have < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + have, bytes.size() - have);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            failed.error = "The state file \"" + path + "\" cannot be read: " + std::strerror(errno) + ".";
            ::close(fd);
            return failed;
        }
        if (n == 0)
            break;
        have += static_cast<std::size_t>(n);
    }
    ::close(fd);
    bytes.resize(have);
    return ParseStateBytes(bytes, path);
}

} // namespace

std::optional<std::string> StatePath(const std::optional<std::string>& stateOption)
{
    if (stateOption)
        return stateOption;
    const char* named = std::getenv(kStateVariable);
    if (named && *named)
        return std::string(named);
    return std::nullopt;
}

std::optional<DiaryModel> DiaryForStateOption(const std::optional<std::string>& stateOption, CliIO& io)
{
    DiaryModel diary;
    diary.startUp(CurrentDayNumber());
    const std::optional<std::string> path = StatePath(stateOption);
    if (!path)
        return diary;
    const std::string name = ShownName(*path);
    const std::string source = stateOption ? "" : std::string(" (named by ") + kStateVariable + ")";
    StateTextResult state;
    if (*path == "-") {
        state = ReadStateStream(io.in);
    } else if (std::optional<StateTextResult> piped = ReadStatePipe(*path)) {
        state = std::move(*piped);
    } else {
        state = ReadStateFile(*path);
    }
    if (!state.ok) {
        ReportAbout(io, name, ReasonAfter(state.error, "The state file \"" + *path + "\" ") + source);
        return std::nullopt;
    }
    try {
        diary.loadState(std::move(state.lines), LocaleDecimalSeparator());
    } catch (const EConvertError& e) {
        ReportAbout(io, name, std::string("bad Calendar value: ") + e.what() + source);
        return std::nullopt;
    }
    return diary;
}

std::optional<Digest> DigestForStateOption(const std::optional<std::string>& stateOption, CliIO& io)
{
    const std::optional<DiaryModel> diary = DiaryForStateOption(stateOption, io);
    if (!diary)
        return std::nullopt;
    return diary->password(LocaleDateSeparator()).digest;
}
