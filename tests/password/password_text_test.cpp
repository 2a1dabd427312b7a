#include "password/password.h"
#include "test_helpers.h"

#include <gtest/gtest.h>

#include <functional>

namespace {
const double kDay = DayNumberFromDateTime(2026, 12, 22, 13, 30);

DiaryValues Ticked(std::initializer_list<const char*> names)
{
    DiaryValues d;
    for (const char* n : names)
        d.ticked[static_cast<std::size_t>(ItemIndex(n))] = true;
    return d;
}

std::string Code(const char* name)
{
    return DefaultPasswordCode(name);
}
} // namespace

TEST(BuildPasswordText, ComposesPhraseDateCodesAndSpinTexts)
{
    struct Case
    {
        const char* what;
        std::function<DiaryValues()> diary;
        StateLines state;
        char dateSeparator;
        std::string expected;
    };
    const Case cases[] = {
        {"nothing ticked", [] { return DiaryValues{}; }, {}, '/', "velbrant210"},
        {"empty common phrase",
         [] {
             DiaryValues d;
             d.commonPhrase.clear();
             return d;
         },
         {},
         '/',
         "210"},
        {"codes in component order, spin texts at their places",
         [] {
             return Ticked({"Charity", "Hot", "FeelFine", "Fahrenheit"});
         },
         {},
         '/',
         "velbrant" + Code("FeelFine") + Code("Hot") + "21" + Code("Fahrenheit") + "0" + Code("Charity")},
        {"calendar part after the phrase, its code at its place",
         [] {
             DiaryValues d = Ticked({"UseCalendar", "Cold"});
             d.calendar = kDay;
             return d;
         },
         {},
         '/',
         "velbrant_2026/12/22_" + Code("Cold") + "21" + Code("UseCalendar") + "0"},
        {"calendar part with the dot separator",
         [] {
             DiaryValues d = Ticked({"UseCalendar"});
             d.calendar = kDay;
             return d;
         },
         {},
         '.',
         "velbrant_2026.12.22_21" + Code("UseCalendar") + "0"},
        {"calendar date ignored without UseCalendar",
         [] {
             DiaryValues d = Ticked({"Tomorrow"});
             d.calendar = kDay;
             return d;
         },
         {},
         '.',
         "velbrant21" + Code("Tomorrow") + "0"},
        {"code from the state text",
         [] { return Ticked({"Cold"}); },
         {"[PasswordCodes]", "Cold=My own code"},
         '/',
         "velbrantMy own code210"},
        {"state code of an unticked box contributes nothing",
         [] { return DiaryValues{}; },
         {"Cold=My own code"},
         '/',
         "velbrant210"},
        {"spin texts as shown",
         [] {
             DiaryValues d;
             d.temperatureText = "-12";
             d.howManyText = "";
             d.commonPhrase = "ähnlich ";
             return d;
         },
         {},
         '/',
         "ähnlich -12"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BuildPasswordText(c.diary(), c.state, c.dateSeparator), c.expected) << c.what;
}

TEST(CalendarPart, DateOnlyWithTheGivenSeparator)
{
    const struct
    {
        double day;
        char sep;
        const char* expected;
    } cases[] = {
        {kDay, '/', "_2026/12/22_"},
        {kDay, '-', "_2026-12-22_"},
        {DayNumberFromDateTime(2026, 12, 22, 23, 59, 59), '.', "_2026.12.22_"},
        {0, '/', "_1899/12/30_"},
        {-1.25, '/', "_1899/12/29_"},
        {DayNumberFromDateTime(987, 3, 4), '/', "_0987/03/04_"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CalendarPart(c.day, c.sep), c.expected) << c.day;
}

TEST(CalculatePassword, RegressionValues)
{
    // Digests checked with `printf %s TEXT | sha512sum`; passwords mapped by hand through the alphabet.
    const struct
    {
        const char* text;
        const char* password;
        const char* hex;
    } cases[] = {
        {"velbrant210", "w9-41i%o_8y0t+OJsBi4xYG+-qzSMb-C",
         "30D14248C922D4728F3CC6C82D4158E72C4BB638C5F6508B42BEC7A6EAF98C4C"},
        {"210", "KQ4Cd3uvbX#6g!fewHHd+GKNR?K0%PeE", "E8EE924C1DCB782F1BF5D3CEB488FDB293E551FB8BE45457A543E8C88AA31E04"},
    };
    DiaryValues diary;
    const PasswordResult start = CalculatePassword(diary, {}, '/');
    EXPECT_EQ(start.password, cases[0].password);
    EXPECT_EQ(start.hex, cases[0].hex);
    EXPECT_EQ(start.digest, CalculateDigest(cases[0].text));

    diary.commonPhrase.clear();
    const PasswordResult empty = CalculatePassword(diary, {}, '/');
    EXPECT_EQ(empty.password, cases[1].password);
    EXPECT_EQ(empty.hex, cases[1].hex);
}

TEST(CalculatePassword, FollowsTheTextNotTheEntries)
{
    DiaryValues a;
    a.commonPhrase = "velbrant2";
    a.temperatureText = "1";
    DiaryValues b;
    b.commonPhrase = "velbrant";
    b.temperatureText = "21";
    EXPECT_EQ(CalculatePassword(a, {}, '/').password, CalculatePassword(b, {}, '/').password);

    DiaryValues c = b;
    c.howManyText = "1";
    EXPECT_NE(CalculatePassword(c, {}, '/').password, CalculatePassword(b, {}, '/').password);
}

TEST(CalculatePassword, DateSeparatorMattersOnlyWithUseCalendar)
{
    DiaryValues d = Ticked({"Tomorrow"});
    d.calendar = kDay;
    EXPECT_EQ(CalculatePassword(d, {}, '/').digest, CalculatePassword(d, {}, '.').digest);
    d.ticked[static_cast<std::size_t>(ItemIndex("UseCalendar"))] = true;
    EXPECT_NE(CalculatePassword(d, {}, '/').digest, CalculatePassword(d, {}, '.').digest);
}

TEST(CalculatePassword, CustomCodeCountsOnlyWhenItsBoxIsTicked)
{
    const StateLines custom = {"[PasswordCodes]", "Cold=frosty morning"};
    DiaryValues d = Ticked({"Sunshine"});
    EXPECT_EQ(CalculatePassword(d, custom, '/').digest, CalculatePassword(d, {}, '/').digest);
    d.ticked[static_cast<std::size_t>(ItemIndex("Cold"))] = true;
    EXPECT_NE(CalculatePassword(d, custom, '/').digest, CalculatePassword(d, {}, '/').digest);
    EXPECT_EQ(CalculatePassword(d, custom, '/').digest,
              CalculateDigest("velbrant" + Code("Sunshine") + "frosty morning210"));
}
