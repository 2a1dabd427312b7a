#include "password/password.h"
#include "test_helpers.h"

#include <gtest/gtest.h>

#include <algorithm>

TEST(MakeDefaultState, ListsNumbersPhraseCaptionAndEveryDefaultCode)
{
    const StateLines state = MakeDefaultState("21", "0");
    const StateLines head = {"[PasswordState]", "_Temperature=21",         "_HowMany=0",     "CommonPhrase=velbrant",
                             "[Misc]",          "ProgramCaption=Velbrant", "[PasswordCodes]"};
    ASSERT_EQ(state.size(), head.size() + 110);
    EXPECT_EQ(StateLines(state.begin(), state.begin() + 7), head);

    std::size_t line = 7;
    for (const PasswordItem& item : kPasswordItems) {
        if (item.kind != ItemKind::CheckBox)
            continue;
        const std::string& l = state[line++];
        const std::string prefix = std::string(item.name) + "=";
        ASSERT_EQ(l.substr(0, prefix.size()), prefix);
        EXPECT_EQ(l.size(), prefix.size() + 13) << l;
        EXPECT_EQ(l.substr(prefix.size()), DefaultPasswordCode(item.name));
    }
    EXPECT_EQ(state[7].substr(0, 9), "FeelFine=");
    EXPECT_EQ(state.back().substr(0, 8), "Charity=");
    // No box is ticked and there is no calendar: the only "_" lines are the two numbers.
    EXPECT_EQ(std::count_if(state.begin(), state.end(), [](const std::string& l) { return l[0] == '_'; }), 2);
    for (const std::string& l : state)
        EXPECT_NE(l.substr(0, 9), "Calendar=");
}

TEST(MakeDefaultState, KeepsTheCurrentNumbers)
{
    const StateLines state = MakeDefaultState("-7", "345");
    EXPECT_EQ(state[1], "_Temperature=-7");
    EXPECT_EQ(state[2], "_HowMany=345");
}

TEST(BuildStateText, TickedBoxesAndSpinEditsInComponentOrder)
{
    DiaryValues d;
    for (const char* n : {"Charity", "Hot", "UseCalendar", "Fahrenheit"})
        d.ticked[static_cast<std::size_t>(ItemIndex(n))] = true;
    d.temperatureText = "70";
    d.howManyText = "12";
    d.calendar = 46378.5625;
    d.commonPhrase = "a = b";
    d.caption = "My diary";
    const StateLines previous = {"[PasswordCodes]", "cold=frosty", "Warm=", "Hot=first", "Hot=second"};

    const StateLines state = BuildStateText(d, previous, ',');
    const StateLines head = {"[PasswordState]",
                             "_Hot=1",
                             "_Temperature=70",
                             "_Fahrenheit=1",
                             "_UseCalendar=1",
                             "_HowMany=12",
                             "_Charity=1",
                             "Calendar=46378,5625",
                             "CommonPhrase=a = b",
                             "[Misc]",
                             "ProgramCaption=My diary",
                             "[PasswordCodes]"};
    ASSERT_EQ(state.size(), head.size() + 110);
    EXPECT_EQ(StateLines(state.begin(), state.begin() + static_cast<long>(head.size())), head);
    // Codes that stood in the old text stay, under the control's own spelling.
    EXPECT_EQ(LookupStateValue(state, "Cold"), "frosty");
    EXPECT_EQ(LookupStateValue(state, "Hot"), "first");
    EXPECT_EQ(LookupStateValue(state, "Warm"), DefaultPasswordCode("Warm"));
    EXPECT_NE(std::find(state.begin(), state.end(), "Cold=frosty"), state.end());
}

TEST(BuildStateText, CalendarLineOnlyWhileUseCalendarIsTicked)
{
    DiaryValues d;
    d.calendar = 46378;
    const std::size_t useCalendar = static_cast<std::size_t>(ItemIndex("UseCalendar"));
    d.ticked[useCalendar] = true;
    StateLines state = BuildStateText(d, {}, '.');
    EXPECT_EQ(LookupStateValue(state, "Calendar"), "46378");
    d.ticked[useCalendar] = false;
    state = BuildStateText(d, state, '.');
    for (const std::string& l : state)
        EXPECT_NE(l.substr(0, 9), "Calendar=");
    EXPECT_EQ(state, MakeDefaultState("21", "0"));
}

TEST(StateText, SplitAtCrLfAndCrLfJoinWithLf)
{
    const struct
    {
        const char* text;
        StateLines lines;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\n", {"a"}},
        {"a\nb", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\n\rb", {"a", "", "b"}},
        {"\n\n", {"", ""}},
        {"a\r\r\nb", {"a", "", "b"}},
        {"x=1\r\ny=2\rz=3\n", {"x=1", "y=2", "z=3"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitStateText(c.text), c.lines) << testing::PrintToString(std::string(c.text));

    EXPECT_EQ(JoinStateText({}), "");
    EXPECT_EQ(JoinStateText({"a", "", "b"}), "a\n\nb\n");
    const StateLines state = MakeDefaultState("21", "0");
    EXPECT_EQ(SplitStateText(JoinStateText(state)), state);
}
