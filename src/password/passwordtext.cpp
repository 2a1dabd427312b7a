#include "password/password.h"

#include <cstdio>

bool DiaryValues::isTicked(std::string_view name) const
{
    const int index = FindPasswordItem(name);
    return index >= 0 && ticked[static_cast<std::size_t>(index)];
}

std::string CalendarPart(double dayNumber, char dateSeparator)
{
    const CivilDateTime t = DateTimeFromDayNumber(dayNumber);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "_%04d%c%02d%c%02d_", t.year, dateSeparator, t.month, dateSeparator, t.day);
    return buffer;
}

std::string BuildPasswordText(const DiaryValues& diary, const StateLines& state, char dateSeparator)
{
    std::string text = diary.commonPhrase;
    if (diary.isTicked("UseCalendar"))
        text += CalendarPart(diary.calendar, dateSeparator);
    for (std::size_t i = 0; i < kPasswordItems.size(); ++i) {
        const PasswordItem& item = kPasswordItems[i];
        if (item.kind == ItemKind::SpinEdit)
            text += std::string_view(item.name) == "Temperature" ? diary.temperatureText : diary.howManyText;
        else if (diary.ticked[i])
            text += GetPasswordCode(state, item.name);
    }
    return text;
}

PasswordResult CalculatePassword(const DiaryValues& diary, const StateLines& state, char dateSeparator)
{
    PasswordResult result;
    result.digest = CalculateDigest(BuildPasswordText(diary, state, dateSeparator));
    result.password = PasswordFromDigest(result.digest);
    result.hex = PasswordHexFromDigest(result.digest);
    return result;
}
