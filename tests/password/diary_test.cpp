#include "password/diary.h"
#include "test_helpers.h"

#include <gtest/gtest.h>

namespace {
const double kNow = DayNumberFromDateTime(2026, 12, 22, 13, 30);

class Diary : public testing::Test
{
protected:
    void SetUp() override { diary.startUp(kNow); }
    void tick(const char* name, bool on = true) { diary.setChecked(ItemIndex(name), on); }
    bool ticked(const char* name) const { return diary.isChecked(ItemIndex(name)); }

    DiaryModel diary;
};
} // namespace

TEST_F(Diary, StartsAsTheWindowDoes)
{
    for (int i = 0; i < kPasswordItemCount; ++i)
        EXPECT_FALSE(diary.isChecked(i)) << kPasswordItems[static_cast<std::size_t>(i)].name;
    EXPECT_EQ(diary.temperature(), 21);
    EXPECT_EQ(diary.temperatureMinimum(), -150);
    EXPECT_EQ(diary.temperatureMaximum(), 200);
    EXPECT_STREQ(diary.temperatureScale(), "\u00B0C");
    EXPECT_EQ(diary.howMany(), 0);
    EXPECT_EQ(diary.commonPhrase(), "velbrant");
    EXPECT_EQ(diary.caption(), "Velbrant");
    EXPECT_DOUBLE_EQ(diary.calendar(), kNow);
    EXPECT_EQ(diary.stateLines(), MakeDefaultState("21", "0"));
    EXPECT_EQ(diary.password('/').password, "w9-41i%o_8y0t+OJsBi4xYG+-qzSMb-C");
}

TEST_F(Diary, TickingAndUntickingGivesBackThePassword)
{
    const PasswordResult before = diary.password('/');
    tick("Rainbow");
    tick("Fox");
    const PasswordResult ticked2 = diary.password('/');
    EXPECT_NE(ticked2.digest, before.digest);
    tick("Fox", false);
    EXPECT_NE(diary.password('/').digest, ticked2.digest);
    tick("Rainbow", false);
    EXPECT_EQ(diary.password('/').digest, before.digest);

    // The calendar date counts only through UseCalendar.
    diary.setCalendar(kNow + 3);
    EXPECT_EQ(diary.password('/').digest, before.digest);
}

TEST_F(Diary, SetCheckedRefusesSpinEditsAndUnknownIndices)
{
    EXPECT_THROW(diary.setChecked(ItemIndex("Temperature"), true), std::invalid_argument);
    EXPECT_THROW(diary.setChecked(-1, true), std::invalid_argument);
    EXPECT_THROW(diary.setChecked(kPasswordItemCount, true), std::invalid_argument);
}

// The password and the state text take a spin edit's text as shown; a step that changes the value shows the new
// number, one that leaves it keeps the text as typed.
TEST_F(Diary, SpinTextsAsShownEnterThePasswordAndTheStateText)
{
    const struct
    {
        const char* what;
        void (*step)(DiaryModel&);
        const char* temperatureText;
        const char* howManyText;
    } cases[] = {
        {"typed, no value yet", [](DiaryModel&) {}, "-", "007"},
        {"the same value again",
         [](DiaryModel& d) {
             d.setTemperature(21);
             d.setHowMany(7);
         },
         "-", "007"},
        {"a new value",
         [](DiaryModel& d) {
             d.setTemperature(-5);
             d.setHowMany(8);
         },
         "-5", "8"},
        {"clamped",
         [](DiaryModel& d) {
             d.setTemperature(999);
             d.setHowMany(-3);
         },
         "200", "0"},
        {"Fahrenheit", [](DiaryModel& d) { d.setChecked(ItemIndex("Fahrenheit"), true); }, "70", "007"},
        {"a state's numbers",
         [](DiaryModel& d) {
             d.loadState({"[PasswordState]", "_Temperature=-9", "_HowMany=12"}, '.');
         },
         "-9", "12"},
        {"a state's same numbers",
         [](DiaryModel& d) {
             d.loadState({"[PasswordState]", "_Temperature=21", "_HowMany=7"}, '.');
         },
         "-", "007"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DiaryModel d;
        d.startUp(kNow);
        d.setHowMany(7);
        d.setTemperatureText("-");
        d.setHowManyText("007");
        c.step(d);
        EXPECT_EQ(d.temperatureText(), c.temperatureText);
        EXPECT_EQ(d.howManyText(), c.howManyText);
        const DiaryValues shown = d.values();
        EXPECT_EQ(shown.temperatureText, c.temperatureText);
        EXPECT_EQ(shown.howManyText, c.howManyText);
        d.buildStateText('.');
        EXPECT_EQ(LookupStateValue(d.stateLines(), "_Temperature"), c.temperatureText);
        EXPECT_EQ(LookupStateValue(d.stateLines(), "_HowMany"), c.howManyText);
        d.makeDefaultState();
        EXPECT_EQ(LookupStateValue(d.stateLines(), "_HowMany"), c.howManyText);
    }
}

TEST(PageChecksum, BitOfEachTickedBoxOnThePage)
{
    const struct
    {
        std::vector<const char*> ticked;
        int page;
        int32_t sum;
    } cases[] = {
        {{}, 0, 0},
        {{"FeelFine"}, 0, 1},
        {{"Terrific"}, 0, 2},
        {{"FeelFine", "Terrific"}, 0, 3},
        {{"Jogging"}, 0, 128},
        {{"FeelFine"}, 1, 0}, // boxes of other pages do not count
        {{"Fahrenheit"}, 1, 262144},
        {{"Fahrenheit", "Sunshine"}, 1, 262145},
        {{"UseCalendar"}, 3, 2},
        {{"Friend", "Cousin"}, 3, 256 + 32768},
        {{"Flowers"}, 4, 1 << 19},
        {{"Charity", "Collision"}, 5, (1 << 19) + 1},
        {{"FeelFine", "Charity"}, kSettingsPageIndex, 0},
    };
    for (const auto& c : cases) {
        DiaryValues d;
        for (const char* n : c.ticked)
            d.ticked[static_cast<std::size_t>(ItemIndex(n))] = true;
        EXPECT_EQ(PageChecksum(c.page, d), c.sum) << "page " << c.page << ", " << c.ticked.size() << " ticked";
    }
}

TEST(PageChecksum, EveryBoxOfAPageHasABitOfItsOwn)
{
    // Tab positions run 0..n-1 on each page; the spin edits (17 on Weather, 20 on News) hold theirs unused.
    DiaryValues all;
    all.ticked.fill(true);
    const int32_t expected[kDiaryPageCount] = {
        (1 << 18) - 1, (1 << 19) - 1 - (1 << 17), (1 << 19) - 1, (1 << 16) - 1 - 1, (1 << 20) - 1, (1 << 20) - 1,
    };
    for (int page = 0; page < kDiaryPageCount; ++page)
        EXPECT_EQ(PageChecksum(page, all), expected[page]) << kDiaryPageNames[static_cast<std::size_t>(page)];
}

TEST_F(Diary, FahrenheitConvertsTheTemperatureBothWays)
{
    const struct
    {
        int celsius;
        int fahrenheit;
        int celsiusAgain;
    } cases[] = {
        {21, 70, 21},   {22, 72, 22},     {-40, -40, -40},
        {0, 32, 0},     {37, 99, 37},     {100, 158, 70}, // 212 is beyond the new range; 158 degrees F are 70 degrees C
        {200, 158, 70}, {-150, -94, -70},
    };
    for (const auto& c : cases) {
        DiaryModel d;
        d.startUp(kNow);
        d.setTemperature(c.celsius);
        d.setChecked(ItemIndex("Fahrenheit"), true);
        EXPECT_EQ(d.temperature(), c.fahrenheit) << c.celsius;
        EXPECT_STREQ(d.temperatureScale(), "\u00B0F");
        EXPECT_EQ(d.temperatureMinimum(), -94);
        EXPECT_EQ(d.temperatureMaximum(), 158);
        d.setChecked(ItemIndex("Fahrenheit"), false);
        EXPECT_EQ(d.temperature(), c.celsiusAgain) << c.celsius;
        EXPECT_EQ(d.temperatureMinimum(), -70);
        EXPECT_EQ(d.temperatureMaximum(), 70);
    }

    // A value typed in Fahrenheit can move by a degree on the way there and back.
    tick("Fahrenheit");
    diary.setTemperature(71);
    tick("Fahrenheit", false);
    EXPECT_EQ(diary.temperature(), 22);
    tick("Fahrenheit");
    EXPECT_EQ(diary.temperature(), 72);
    diary.setTemperature(500);
    EXPECT_EQ(diary.temperature(), 158);
}

TEST(Temperature, ConversionFormulas)
{
    EXPECT_DOUBLE_EQ(CelsiusToFahrenheit(21), 69.8);
    EXPECT_DOUBLE_EQ(FahrenheitToCelsius(70), 190.0 / 9.0);
    EXPECT_DOUBLE_EQ(FahrenheitToCelsius(CelsiusToFahrenheit(-12.5)), -12.5);
}

TEST(ParseSpinValue, DecimalIntegerClampedIntoTheRange)
{
    const struct
    {
        const char* text;
        std::optional<int> value;
    } cases[] = {
        {"21", 21},
        {"  -7  ", -7},
        {"+5", 5},
        {"007", 7},
        {"250", 200},
        {"-999", -150},
        {"99999999999999999999999", 200},
        {"-99999999999999999999999", -150},
        {"", {}},
        {"  ", {}},
        {"-", {}},
        {"1.5", {}},
        {"12a", {}},
        {"--3", {}},
        {"+-3", {}},
        {"0x1F", {}},
        {"\t5", {}},
        {"1 2", {}},
        {"\xD9\xA3", {}}, // Arabic-Indic digit three
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseSpinValue(c.text, -150, 200), c.value) << "'" << c.text << "'";
}

TEST_F(Diary, ApplyStateTicksOnlyExactlyOne)
{
    const struct
    {
        const char* line;
        bool ticked;
    } cases[] = {
        {"_Cold=1", true},   {"_cold=1", true}, {"_COLD=1", true}, {"_Cold=true", false}, {"_Cold=01", false},
        {"_Cold= 1", false}, {"_Cold=", false}, {"Cold=1", false}, {"_Cold =1", false},
    };
    for (const auto& c : cases) {
        diary.loadState({"[PasswordState]", c.line}, '.');
        EXPECT_EQ(ticked("Cold"), c.ticked) << c.line;
    }
    diary.loadState({"_Cold=1", "_Cold=0"}, '.');
    EXPECT_TRUE(ticked("Cold")) << "the first line wins";
    diary.loadState({"_Cold=0", "_Cold=1"}, '.');
    EXPECT_FALSE(ticked("Cold"));
}

TEST_F(Diary, ApplyStateSetsNumbersPhraseCaptionAndCalendar)
{
    diary.loadState({"[PasswordState]", "_UseCalendar=1", "_Temperature=-12", "_HowMany=42", "Calendar=46000,25",
                     "CommonPhrase=a walk", "[Misc]", "ProgramCaption=Diary"},
                    ',');
    EXPECT_TRUE(ticked("UseCalendar"));
    EXPECT_DOUBLE_EQ(diary.calendar(), 46000.25);
    EXPECT_EQ(diary.temperature(), -12);
    EXPECT_EQ(diary.howMany(), 42);
    EXPECT_EQ(diary.commonPhrase(), "a walk");
    EXPECT_EQ(diary.caption(), "Diary");

    // Empty or missing values and numbers that are not integers leave the controls as they are.
    diary.loadState({"_Temperature=warm", "_HowMany=", "CommonPhrase=", "ProgramCaption="}, '.');
    EXPECT_EQ(diary.temperature(), -12);
    EXPECT_EQ(diary.howMany(), 42);
    EXPECT_EQ(diary.commonPhrase(), "a walk");
    EXPECT_EQ(diary.caption(), "Diary");
    EXPECT_FALSE(ticked("UseCalendar"));
    EXPECT_DOUBLE_EQ(diary.calendar(), 46000.25);

    diary.loadState({"_HowMany=20000", "_Temperature=-1000"}, '.');
    EXPECT_EQ(diary.howMany(), 10000);
    EXPECT_EQ(diary.temperature(), -150);
}

TEST_F(Diary, EmptyStateUnticksEveryBoxAndLeavesTheRest)
{
    tick("Cold");
    tick("Hero");
    diary.setTemperature(5);
    diary.setCommonPhrase("mine");
    diary.loadState({}, '.');
    EXPECT_FALSE(ticked("Cold"));
    EXPECT_FALSE(ticked("Hero"));
    EXPECT_EQ(diary.temperature(), 5);
    EXPECT_EQ(diary.commonPhrase(), "mine");
    EXPECT_TRUE(diary.stateLines().empty());
    EXPECT_EQ(diary.password('/').digest, CalculateDigest("mine50"));
}

TEST_F(Diary, FahrenheitFromTheStateConvertsBeforeTheStatesTemperature)
{
    diary.loadState({"_Fahrenheit=1", "_Temperature=50"}, '.');
    EXPECT_EQ(diary.temperature(), 50) << "50 is taken as Fahrenheit, not converted";
    EXPECT_EQ(diary.temperatureMaximum(), 158);

    DiaryModel other;
    other.startUp(kNow);
    other.loadState({"_Fahrenheit=1"}, '.');
    EXPECT_EQ(other.temperature(), 70);
    other.loadState({"_Temperature=100"}, '.');
    EXPECT_EQ(other.temperature(), 70) << "converted back to 21, then clamped into -70..70";
}

TEST_F(Diary, BadCalendarKeepsTheTicksAndSkipsTheLaterSteps)
{
    const struct
    {
        StateLines calendarLines;
        char sep;
        const char* message;
    } cases[] = {
        {{"Calendar=yesterday"}, '.', "'yesterday' is not a valid floating point value"},
        {{}, '.', "'' is not a valid floating point value"},
        {{"Calendar=46378.5"}, ',', "'46378.5' is not a valid floating point value"},
        {{"Calendar=1e9"}, '.', "'1e9' is not a valid date"},
    };
    for (const auto& c : cases) {
        DiaryModel d;
        d.startUp(kNow);
        d.setTemperature(30);
        d.setCommonPhrase("before");
        StateLines state = {"_Cold=1", "_UseCalendar=1"};
        state.insert(state.end(), c.calendarLines.begin(), c.calendarLines.end());
        state.insert(state.end(), {"_Temperature=5", "_HowMany=9", "CommonPhrase=after", "ProgramCaption=New"});
        try {
            d.loadState(state, c.sep);
            ADD_FAILURE() << "no error for " << c.message;
        } catch (const EConvertError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        EXPECT_TRUE(d.isChecked(ItemIndex("Cold")));
        EXPECT_TRUE(d.isChecked(ItemIndex("UseCalendar")));
        EXPECT_DOUBLE_EQ(d.calendar(), kNow);
        EXPECT_EQ(d.temperature(), 30);
        EXPECT_EQ(d.howMany(), 0);
        EXPECT_EQ(d.commonPhrase(), "before");
        EXPECT_EQ(d.caption(), "Velbrant");
        EXPECT_EQ(d.stateLines(), state);
    }
}

TEST_F(Diary, DefaultStateResetsBoxesPhraseCaptionAndCodesOnly)
{
    diary.loadState({"_Cold=1", "_UseCalendar=1", "Calendar=46000", "_HowMany=7", "_Temperature=-3", "CommonPhrase=x",
                     "ProgramCaption=Y", "Cold=custom"},
                    '.');
    diary.resetToDefaultState();
    for (int i = 0; i < kPasswordItemCount; ++i)
        EXPECT_FALSE(diary.isChecked(i));
    EXPECT_EQ(diary.commonPhrase(), "velbrant");
    EXPECT_EQ(diary.caption(), "Velbrant");
    EXPECT_EQ(diary.temperature(), -3);
    EXPECT_EQ(diary.howMany(), 7);
    EXPECT_DOUBLE_EQ(diary.calendar(), 46000);
    EXPECT_EQ(diary.stateLines(), MakeDefaultState("-3", "7"));

    // Unticking Fahrenheit converts first; the kept number is then set again, now read as Celsius.
    tick("Fahrenheit");
    diary.setTemperature(68);
    diary.resetToDefaultState();
    EXPECT_EQ(diary.temperature(), 68);
    EXPECT_EQ(diary.temperatureMaximum(), 70);
}

TEST_F(Diary, SavedStateGivesTheSamePasswordInAFreshDiary)
{
    for (char sep : {'.', ','}) {
        DiaryModel d;
        d.startUp(kNow);
        for (const char* n : {"Terrific", "Fahrenheit", "SeenVelbrant", "UseCalendar", "Charity"})
            d.setChecked(ItemIndex(n), true);
        d.setTemperature(-20);
        d.setHowMany(321);
        d.setCalendar(DayNumberFromDateTime(2031, 2, 3, 4, 5, 6));
        d.setCommonPhrase("Wald und Wiese");
        d.setStateLines({"SeenVelbrant=twice"});
        d.buildStateText(sep);

        DiaryModel fresh;
        fresh.startUp(kNow + 100);
        fresh.loadState(SplitStateText(JoinStateText(d.stateLines())), sep);
        EXPECT_EQ(fresh.password('-').digest, d.password('-').digest) << sep;
        EXPECT_EQ(fresh.temperature(), -20);
        EXPECT_EQ(LookupStateValue(fresh.stateLines(), "SeenVelbrant"), "twice");
    }
}
