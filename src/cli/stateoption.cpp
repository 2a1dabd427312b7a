#include "cli/stateoption.h"

#include "password/localeseparators.h"
#include "password/statefile.h"

#include <ostream>

std::optional<DiaryModel> DiaryForStateOption(const std::optional<std::string>& statePath, CliIO& io)
{
    DiaryModel diary;
    diary.startUp(CurrentDayNumber());
    if (!statePath)
        return diary;
    StateTextResult state = ReadStateFile(*statePath);
    if (!state.ok) {
        io.err << "velbrant-cli: " << state.error << '\n';
        return std::nullopt;
    }
    try {
        diary.loadState(std::move(state.lines), LocaleDecimalSeparator());
    } catch (const EConvertError& e) {
        io.err << "velbrant-cli: The state file \"" << *statePath << "\" has a bad Calendar value: " << e.what()
               << '\n';
        return std::nullopt;
    }
    return diary;
}

std::optional<Digest> DigestForStateOption(const std::optional<std::string>& statePath, CliIO& io)
{
    const std::optional<DiaryModel> diary = DiaryForStateOption(statePath, io);
    if (!diary)
        return std::nullopt;
    return diary->password(LocaleDateSeparator()).digest;
}
