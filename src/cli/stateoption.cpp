#include "cli/stateoption.h"

#include "cli/clio.h"
#include "cli/report.h"
#include "password/localeseparators.h"
#include "password/statefile.h"

#include <sys/stat.h>

#include <cstdlib>

namespace {

// Standard input, a pipe, a FIFO or a terminal: what process substitution and "gpg -d diary.gpg |" hand over. A
// regular file or a folder goes to the window's own reader, with its messages.
bool IsStream(const std::string& path)
{
    struct stat info = {};
    return path == "-" || (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode));
}

StateTextResult ReadStateStream(const std::string& path, CliIO& io)
{
    if (path == "-")
        AnnounceTerminalRead(io, "the state text");
    const BoundedRead read = ReadBounded(path, io.in, kMaxStateFileBytes);
    if (!read.bytes) {
        StateTextResult failed;
        failed.error = read.reason;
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
    StateTextResult state = IsStream(*path) ? ReadStateStream(*path, io) : ReadStateFile(*path);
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
