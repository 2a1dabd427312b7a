// The tool's English for the cipher, diary, picture and detector facts.
#include "cli/corewords.h"
#include "cli/picturewords.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace {

TEST(CipherRefusalText, EachRefusalHasItsSentence)
{
    const struct
    {
        CipherRefusal refusal;
        const char* text;
    } cases[] = {
        {CipherRefusal::EmptyPlainText, "Input plaintext is empty."},
        {CipherRefusal::EmptyCipherText, "encrypted message is empty."},
        {CipherRefusal::WrongCipherTextSize, "Wrong size of encrypted message."},
        {CipherRefusal::NotValidAfterDecrypting, "Decrypted message does not seem to be valid."},
        {CipherRefusal::None, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CipherRefusalText(c.refusal), c.text);
}

TEST(StateTextReason, SaysWhatFollowsTheSourcesName)
{
    const struct
    {
        StateTextProblem problem;
        int systemError;
        std::string reason;
    } cases[] = {
        {StateTextProblem::LargerThanLimit, 0, "is larger than 1 MiB"},
        {StateTextProblem::NotUtf8, 0, "is not UTF-8 text"},
        {StateTextProblem::NoStateLine, 0, "holds no state text: its [PasswordState] line is missing"},
        {StateTextProblem::Missing, 0, "does not exist"},
        {StateTextProblem::PermissionDenied, 0, "cannot be read: permission denied"},
        {StateTextProblem::CannotRead, ENOTDIR, "cannot be read: " + std::string(std::strerror(ENOTDIR))},
        {StateTextProblem::Folder, 0, "is a folder, not a file"},
        {StateTextProblem::NotRegular, 0, "is not a regular file"},
    };
    for (const auto& c : cases) {
        StateTextResult refused;
        refused.problem = c.problem;
        refused.systemError = c.systemError;
        refused.name = "state.txt";
        EXPECT_EQ(StateTextReason(refused), c.reason);
    }
}

TEST(ConvertErrorText, QuotesTheValue)
{
    EXPECT_EQ(ConvertErrorText(EConvertError(ConvertProblem::NotAFloat, "next tuesday")),
              "'next tuesday' is not a valid floating point value");
    EXPECT_EQ(ConvertErrorText(EConvertError(ConvertProblem::NotADate, "1e9")), "'1e9' is not a valid date");
    EXPECT_EQ(ConvertErrorText(EConvertError(ConvertProblem::NotAFloat, "")), "'' is not a valid floating point value");
}

TEST(VerdictText, NamesTheSharesAndWhyAPictureCannotBeJudged)
{
    const struct
    {
        Verdict verdict;
        double share;
        double pairShare;
        Unjudgeable reason;
        const char* sentence;
    } cases[] = {
        {Verdict::Untouched, 0.01, 0.0, Unjudgeable::No, "Looks like an untouched picture"},
        {Verdict::Suspected, 0.304, 0.24, Unjudgeable::No,
         "A detector would suspect a hidden message (about 30 % of the samples by weighted stego, 24 % by sample "
         "pairs)"},
        {Verdict::Suspected, 0.056, 0.041, Unjudgeable::No,
         "A detector would suspect a hidden message (about 6 % of the samples by weighted stego, 4 % by sample pairs)"},
        {Verdict::Suspected, 1.0, 1.0, Unjudgeable::No,
         "A detector would suspect a hidden message (about 100 % of the samples by weighted stego, 100 % by sample "
         "pairs)"},
        {Verdict::Sequential, 0.5, 0.5, Unjudgeable::No, "A hidden message starting at the top is plain to see"},
        {Verdict::CannotJudge, 0.0, 0.0, Unjudgeable::TooSmall, "Cannot judge this picture: too small"},
        {Verdict::CannotJudge, 0.0, 0.0, Unjudgeable::FewLevels,
         "Cannot judge this picture: too few grey levels, as in a palette or 1-bit picture"},
        {Verdict::CannotJudge, 0.0, 0.0, Unjudgeable::NoStructure,
         "Cannot judge this picture: no structure for the predictor"},
    };
    for (const auto& c : cases) {
        Detectability d;
        d.verdict = c.verdict;
        d.suspectedShare = c.share;
        d.samplePairShare = c.pairShare;
        d.unjudgeable = c.reason;
        EXPECT_EQ(VerdictText(d), c.sentence);
    }
}

TEST(TrainedDetectorText, NamesTheWholePerCent)
{
    EXPECT_EQ(TrainedDetectorText(0.0), "A trained detector would be right about 50 % of the time");
    EXPECT_EQ(TrainedDetectorText(0.3), "A trained detector would be right about 96 % of the time");
    EXPECT_EQ(TrainedDetectorText(0.0, TrainedAgainst::Adaptive),
              "A trained detector would be right about 50 % of the time");
}

TEST(ShareText, ThreeDecimalsWithAFullStop)
{
    EXPECT_EQ(ShareText(0.0), "0.000");
    EXPECT_EQ(ShareText(0.3124), "0.312");
    EXPECT_EQ(ShareText(1.0), "1.000");
}

} // namespace
