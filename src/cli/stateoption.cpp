#include "cli/stateoption.h"

#include "cli/clio.h"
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
#include <sstream>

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
// the bound holds all the same, and a FIFO that nothing writes to is not waited for without end.
std::optional<StateTextResult> ReadStatePipe(const std::string& path)
{
    struct stat info = {};
    if (::stat(path.c_str(), &info) != 0 || S_ISREG(info.st_mode) || S_ISDIR(info.st_mode))
        return std::nullopt;
    std::istringstream unused;
    const BoundedRead read = ReadBounded(path, unused, kMaxStateFileBytes);
    if (!read.bytes) {
        StateTextResult failed;
        const bool told = read.reason.rfind("is ", 0) == 0 || read.reason.rfind("no ", 0) == 0;
        failed.error = "The state file \"" + path + "\" " + (told ? "" : "cannot be read: ") + read.reason + ".";
        return failed;
    }
    return ParseStateBytes(*read.bytes, path);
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
