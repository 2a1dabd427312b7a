// State files a user may load by mistake: each row gives the file, the message the user sees, and what became of
// the diary that was to take it in and of the file itself.

#include "password/diary.h"
#include "password/statefile.h"
#include "test_helpers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdlib.h>

namespace fs = std::filesystem;

namespace {

constexpr double kNow = 46000.25;

std::string Describe(const DiaryModel& diary)
{
    std::string text;
    for (int i = 0; i < kPasswordItemCount; ++i)
        if (diary.isChecked(i))
            text += std::string(kPasswordItems[static_cast<std::size_t>(i)].name) + " ";
    text += "| " + std::to_string(diary.temperature()) + " " + std::to_string(diary.howMany()) + " " +
            std::to_string(diary.calendar()) + " " + diary.commonPhrase() + " | " + diary.caption() + " |";
    for (const std::string& line : diary.stateLines())
        text += " " + line;
    return text;
}

// A diary far from the start-up one, so that any step a load takes shows.
DiaryModel OwnDiary()
{
    DiaryModel diary;
    diary.startUp(kNow);
    diary.setChecked(ItemIndex("Cold"), true);
    diary.setChecked(ItemIndex("Rain"), true);
    diary.setTemperature(5);
    diary.setHowMany(3);
    diary.setCommonPhrase("our own phrase");
    diary.buildStateText('.');
    return diary;
}

struct BadState
{
    const char* label;
    std::string bytes;
    StateTextProblem problem;
    std::string convertError; // what the diary's loadState raises for a readable file
    bool readable;            // the file passes ReadStateFile, and the diary is handed its lines
};

class BadStateFiles : public testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/velbrant-badstate-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override { fs::remove_all(folder); }
    std::string write(const std::string& name, const std::string& bytes)
    {
        const std::string path = folder + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    static std::string onDisk(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    std::string folder;
};

std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

TEST_F(BadStateFiles, AreRefusedWithAMessageNamingTheFile)
{
    const BadState rows[] = {
        {"not UTF-8", "[PasswordState]\n_Cold=1\nCommonPhrase=caf\xE9\n", StateTextProblem::NotUtf8, "", false},
        {"UTF-16 with its byte-order mark", std::string("\xFF\xFE[\0P\0", 6), StateTextProblem::NotUtf8, "", false},
        {"over 1 MiB", "[PasswordState]\nCommonPhrase=" + std::string(kMaxStateFileBytes, 'x') + "\n",
         StateTextProblem::LargerThanLimit, "", false},
        {"empty", "", StateTextProblem::NoStateLine, "", false},
        {"a picture", "\x89PNG\r\n\x1A\n\0\0\0\rIHDR", StateTextProblem::NotUtf8, "", false},
        // The ticks are taken in before the day number is read; what follows it in the state is not.
        {"Calendar not a number, UseCalendar ticked",
         "[PasswordState]\n_UseCalendar=1\nCalendar=next tuesday\n_Temperature=30\nCommonPhrase=theirs\n",
         StateTextProblem::None, "'next tuesday' is not a valid floating point value", true},
        {"Calendar missing, UseCalendar ticked", "[PasswordState]\n_UseCalendar=1\nCommonPhrase=theirs\n",
         StateTextProblem::None, "'' is not a valid floating point value", true},
    };
    for (const BadState& row : rows) {
        SCOPED_TRACE(row.label);
        const std::string path = write("state.txt", row.bytes);
        DiaryModel diary = OwnDiary();
        const std::string before = Describe(diary);

        const StateTextResult read = ReadStateFile(path);
        EXPECT_EQ(read.problem, row.problem);
        EXPECT_EQ(read.name, path);
        std::string message;
        if (read.ok) {
            EXPECT_TRUE(row.readable);
            try {
                diary.loadState(read.lines, '.');
                ADD_FAILURE() << "the state was taken in";
            } catch (const EConvertError& e) {
                message = e.what();
            }
        } else {
            EXPECT_TRUE(read.lines.empty());
        }
        EXPECT_EQ(message, row.convertError);
        EXPECT_EQ(onDisk(path), row.bytes);
        if (!row.readable) {
            EXPECT_EQ(Describe(diary), before);
        } else {
            // Numbers, phrase, caption and calendar as they were; the boxes as the file says.
            EXPECT_EQ(diary.temperature(), 5);
            EXPECT_EQ(diary.howMany(), 3);
            EXPECT_EQ(diary.commonPhrase(), "our own phrase");
            EXPECT_EQ(diary.caption(), "Velbrant");
            EXPECT_EQ(diary.calendar(), kNow);
            EXPECT_FALSE(diary.isChecked(ItemIndex("Cold")));
            EXPECT_TRUE(diary.isChecked(ItemIndex("UseCalendar")));
        }
    }
}

// Old Mac line ends are line ends like any other: the same state, the same password.
TEST_F(BadStateFiles, CarriageReturnLineEndsLoadLikeLineFeeds)
{
    const std::string state =
        "[PasswordState]\n_Sunshine=1\n_UseCalendar=1\nCalendar=46378.5\n_Temperature=-3\n"
        "CommonPhrase=meadow walk\n[Misc]\nProgramCaption=Mine\n[PasswordCodes]\nSunshine=MyCode\n";
    const std::string crOnly = Replace(state, "\n", "\r");
    const std::string path = write("mac.txt", crOnly);

    const StateTextResult read = ReadStateFile(path);
    ASSERT_TRUE(read.ok);
    EXPECT_EQ(read.lines.size(), 10u);
    DiaryModel fromCr = OwnDiary();
    fromCr.loadState(read.lines, '.');
    DiaryModel fromLf = OwnDiary();
    fromLf.loadState(SplitStateText(state), '.');

    EXPECT_EQ(Describe(fromCr), Describe(fromLf));
    EXPECT_NE(Describe(fromCr), Describe(OwnDiary()));
    EXPECT_EQ(fromCr.password('/').hex, fromLf.password('/').hex);
    EXPECT_EQ(fromCr.commonPhrase(), "meadow walk");
    EXPECT_EQ(onDisk(path), crOnly);
}

} // namespace
