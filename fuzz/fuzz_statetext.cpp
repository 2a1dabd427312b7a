// A state file or clipboard text taken in: the checks on its bytes, the key look-up, applying it to the diary and
// building the state text of the result.

#include "fuzzcommon.h"
#include "password/diary.h"
#include "password/statefile.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

bool EndsWith(std::string_view text, std::string_view end)
{
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// The name of the last line, as a key the fuzzer chooses.
std::string LastKey(const StateLines& lines)
{
    if (lines.empty())
        return {};
    const std::string& line = lines.back();
    return line.substr(0, line.find('='));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const StateTextResult parsed = ParseStateBytes(bytes, "fuzz.txt");
    if (!parsed.ok) {
        FUZZ_CHECK(parsed.lines.empty());
        FUZZ_CHECK(parsed.problem != StateTextProblem::None && parsed.name == "fuzz.txt");
        return 0;
    }
    FUZZ_CHECK(parsed.problem == StateTextProblem::None);
    for (const std::string& line : parsed.lines)
        FUZZ_CHECK(!fuzz::Contains(line, '\n') && !fuzz::Contains(line, '\r'));

    const std::string value = LookupStateValue(parsed.lines, LastKey(parsed.lines));
    if (!value.empty()) {
        bool fromSomeLine = false;
        for (const std::string& line : parsed.lines)
            fromSomeLine = fromSomeLine || EndsWith(line, "=" + value);
        FUZZ_CHECK(fromSomeLine);
    }

    DiaryModel diary;
    diary.startUp(fuzz::kStartDayNumber);
    try {
        diary.loadState(parsed.lines, '.');
    } catch (const EConvertError& e) {
        FUZZ_CHECK(e.what()[0] != '\0');
        return 0;
    }
    diary.buildStateText('.');
    const StateLines built = diary.stateLines();
    FUZZ_CHECK(!built.empty() && built.front() == "[PasswordState]");

    // The state text the diary writes must bring another diary to the same state and the same password.
    DiaryModel again;
    again.startUp(fuzz::kStartDayNumber);
    again.loadState(built, '.');
    again.buildStateText('.');
    FUZZ_CHECK(again.stateLines() == built);
    FUZZ_CHECK(again.password('/').digest == diary.password('/').digest);
    return 0;
}
