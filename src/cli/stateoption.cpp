#include "cli/stateoption.h"

#include "cli/clio.h"
#include "cli/corewords.h"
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

// The lines, or why they could not be had in the tool's words.
struct StateRead
{
    StateTextResult state;
    std::string reason;
};

StateRead ReadStateStream(const std::string& path, CliIO& io)
{
    if (path == "-")
        AnnounceTerminalRead(io, "the state text");
    const BoundedRead read = ReadBounded(path, io.in, kMaxStateFileBytes);
    if (!read.bytes)
        return {{}, read.reason};
    StateTextResult state = ParseStateBytes(*read.bytes, path);
    std::string reason = StateTextReason(state);
    return {std::move(state), std::move(reason)};
}

StateRead ReadState(const std::string& path, CliIO& io)
{
    if (IsStream(path))
        return ReadStateStream(path, io);
    StateTextResult state = ReadStateFile(path);
    std::string reason = StateTextReason(state);
    return {std::move(state), std::move(reason)};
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
    StateRead read = ReadState(*path, io);
    if (!read.state.ok) {
        ReportAbout(io, name, read.reason + source);
        return std::nullopt;
    }
    try {
        diary.loadState(std::move(read.state.lines), LocaleDecimalSeparator());
    } catch (const EConvertError& e) {
        ReportAbout(io, name, "bad Calendar value: " + ConvertErrorText(e) + source);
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
