#include "password/password.h"

StateLines BuildStateText(const DiaryValues& diary, const StateLines& previous, char decimalSeparator)
{
    StateLines lines;
    lines.emplace_back("[PasswordState]");
    for (std::size_t i = 0; i < kPasswordItems.size(); ++i) {
        const PasswordItem& item = kPasswordItems[i];
        if (item.kind == ItemKind::CheckBox) {
            if (diary.ticked[i])
                lines.push_back("_" + std::string(item.name) + "=1");
        } else {
            const std::string& text =
                std::string_view(item.name) == "Temperature" ? diary.temperatureText : diary.howManyText;
            lines.push_back("_" + std::string(item.name) + "=" + text);
        }
    }
    if (diary.isTicked("UseCalendar"))
        lines.push_back("Calendar=" + FormatDayNumber(diary.calendar, decimalSeparator));
    lines.push_back("CommonPhrase=" + diary.commonPhrase);
    lines.emplace_back("[Misc]");
    lines.push_back("ProgramCaption=" + diary.caption);
    lines.emplace_back("[PasswordCodes]");
    for (const PasswordItem& item : kPasswordItems) {
        if (item.kind == ItemKind::CheckBox)
            lines.push_back(std::string(item.name) + "=" + GetPasswordCode(previous, item.name));
    }
    return lines;
}

StateLines MakeDefaultState(const std::string& temperatureText, const std::string& howManyText)
{
    StateLines lines;
    lines.emplace_back("[PasswordState]");
    for (const PasswordItem& item : kPasswordItems) {
        if (item.kind == ItemKind::SpinEdit)
            lines.push_back("_" + std::string(item.name) + "=" +
                            (std::string_view(item.name) == "Temperature" ? temperatureText : howManyText));
    }
    lines.emplace_back("CommonPhrase=velbrant");
    lines.emplace_back("[Misc]");
    lines.emplace_back("ProgramCaption=Velbrant");
    lines.emplace_back("[PasswordCodes]");
    for (const PasswordItem& item : kPasswordItems) {
        if (item.kind == ItemKind::CheckBox)
            lines.push_back(std::string(item.name) + "=" + DefaultPasswordCode(item.name));
    }
    return lines;
}

std::string JoinStateText(const StateLines& state)
{
    std::string text;
    for (const std::string& line : state) {
        text += line;
        text += '\n';
    }
    return text;
}

StateLines SplitStateText(std::string_view text)
{
    StateLines lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n')
            continue;
        lines.emplace_back(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.emplace_back(text.substr(start));
    return lines;
}
