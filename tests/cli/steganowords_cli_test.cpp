// The tool's English for Insert's refusals and outcomes, what Extract found, the old messages, the read-back check and
// the wipes, from the facts the core gives: each wording against its text.
#include "cli/steganowords.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each row fills a refusal by hand, so the wording is checked without a picture or an insert. Only
// TooBig puts the two figures into its text: the first is the message's bytes, the second the most
// that fits. {TooBig, 200, 2, Naive} gives "200 bytes, at most 2 with Naive". NotCarried names
// just the method, and None gives an empty string.
TEST(SteganoWords, InsertRefusalsNameTheirFigures)
{
    // The TooBig rows include a limit of 0 and a message one byte over its limit, 16777216 against
    // 16777215. The unit stays "bytes" even for 1, and the figures carry no digit grouping.
    const struct
    {
        InsertRefusal refusal;
        std::string text;
    } cases[] = {
        {{InsertRefusal::Kind::None, 0, 0, SteganoMethod::Naive}, ""},
        {{InsertRefusal::Kind::NoPicture, 0, 0, SteganoMethod::RandomX}, "Please load an image first."},
        {{InsertRefusal::Kind::EmptyMessage, 0, 0, SteganoMethod::Adaptive},
         "Message is empty. There is nothing to insert into an image."},
        {{InsertRefusal::Kind::TooBig, 200, 2, SteganoMethod::Naive},
         "Message is too big to fit into an image: 200 bytes, at most 2 with Naive."},
        {{InsertRefusal::Kind::TooBig, 1, 0, SteganoMethod::RandomX},
         "Message is too big to fit into an image: 1 bytes, at most 0 with Random X."},
        {{InsertRefusal::Kind::TooBig, 16777216, 16777215, SteganoMethod::Adaptive},
         "Message is too big to fit into an image: 16777216 bytes, at most 16777215 with Adaptive."},
        {{InsertRefusal::Kind::NotCarried, 0, 0, SteganoMethod::Adaptive},
         "This image cannot carry the message with Adaptive. Try another image, another message or another method."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InsertRefusalText(c.refusal), c.text);
}

// The share's digits are the core's rule, with "." whatever the locale.
TEST(SteganoWords, InsertedAndFoundGiveTheShare)
{
    // The share is bytes over capacity as a percentage with two significant digits: 11 / 3333 is
    // 0.33003%, shown as 0.33%. A lone \r separates the two lines of text.
    EXPECT_EQ(InsertedText({11, 3333}), "Message has been successfully inserted.\rMessage occupies 0.33% of an image.");
    // 99.8% rounds to 100 at two significant digits, which needs an exponent, hence 1E2 and not
    // 100.
    EXPECT_EQ(InsertedText({998, 1000}), "Message has been successfully inserted.\rMessage occupies 1E2% of an image.");
    // The shares cover both sides of 1%: 5 / 3333 gives 0.15 and 32 / 2333, which is 1.3716%,
    // gives 1.4. With flags 2 and 3 the kind is left out but the space after it stays, so that
    // line begins with a blank.
    const struct
    {
        int flag;
        CarrierShare share;
        std::string text;
    } cases[] = {
        {kPlainTextMessage,
         {5, 3333},
         "Secret message has been found.\rPlaintext message is 5 bytes long.\rMessage occupies 0.15% of an image."},
        {kEncryptedMessage,
         {32, 2333},
         "Secret message has been found.\rEncrypted message is 32 bytes long.\rMessage occupies 1.4% of an image."},
        // A flag that no page takes has no word, as the window has always shown it.
        {2,
         {8, 3333},
         "Secret message has been found.\r message is 8 bytes long.\rMessage occupies 0.24% of an image."},
        {3, {3, 130}, "Secret message has been found.\r message is 3 bytes long.\rMessage occupies 2.3% of an image."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FoundText(c.flag, c.share), c.text) << c.flag;
}

// One outcome object serves both checks and only noPicture changes between them, so that field
// alone decides the wording here.
TEST(SteganoWords, NothingFoundSaysWhetherThereWasAPicture)
{
    ExtractOutcome outcome;
    outcome.noPicture = true;
    EXPECT_EQ(NothingFoundText(outcome), "Please load an image first.");
    outcome.noPicture = false;
    EXPECT_EQ(NothingFoundText(outcome), "Image does not contain any message or a password is required.");
}

// Entries are joined with "; " and nothing follows the last, so an empty list gives an empty
// string. Each entry shows the method's name and its bytes; the third field differs between the
// two messages of one row and never reaches the text.
TEST(SteganoWords, OldMessagesAreListedInTheOrderFound)
{
    const struct
    {
        std::vector<HiddenMessage> messages;
        std::string text;
    } cases[] = {
        {{}, ""},
        {{{SteganoMethod::Naive, 5, 0, {}}}, "Naive, 5 bytes"},
        {{{SteganoMethod::Naive, 5, 0, {}}, {SteganoMethod::RandomX, 40, 1, {}}}, "Naive, 5 bytes; Random X, 40 bytes"},
        {{{SteganoMethod::Adaptive, 1, 0, {}}}, "Adaptive, 1 bytes"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HiddenMessagesText(c.messages), c.text);
    // The list goes inside the brackets in the same form as above. The text starts in lower case,
    // ready to follow other words on a line.
    EXPECT_EQ(MessagesInTheWayText({{SteganoMethod::Naive, 5, 0, {}}}),
              "already holds a hidden message (Naive, 5 bytes); pass --replace to remove it first");
}

TEST(SteganoWords, WarningsAndTheReadBackCheck)
{
    EXPECT_EQ(AboveRecommendedText(116),
              "The message is longer than the 116 bytes recommended for Adaptive in this picture: a trained detector "
              "could find it.");
    // None yields an empty string, as it does for an insert refusal, so the text is empty when
    // there is no problem to report.
    EXPECT_EQ(ReadBackProblemText(ReadBackProblem::None), "");
    EXPECT_EQ(ReadBackProblemText(ReadBackProblem::NoMessage), "no message is found in it");
    EXPECT_EQ(ReadBackProblemText(ReadBackProblem::AnotherMessage), "it gives back another message");
    EXPECT_EQ(CannotBeReadBackText("the file is truncated or damaged"),
              "it cannot be read back (the file is truncated or damaged)");
    // The reason is passed in and placed after the colon.
    EXPECT_EQ(StandardOutputMessageLostText("no message is found in it"),
              "was written, but the message does not come back from it: no message is found in it");
    // Here the function gives only the opening, which must end in a colon and a space because the
    // reason is appended directly.
    EXPECT_EQ(NotSavedMessageLostText() + "it gives back another message",
              "not saved: the message does not come back from it: it gives back another message");
    EXPECT_EQ(NoImageToClearText(), "There is no image to clear\rPlease load an image first.");
    // The same names appear inside the refusals and lists above, so changing one here means
    // changing those texts too.
    EXPECT_EQ(MethodNameText(SteganoMethod::Naive), "Naive");
    EXPECT_EQ(MethodNameText(SteganoMethod::RandomX), "Random X");
    EXPECT_EQ(MethodNameText(SteganoMethod::Adaptive), "Adaptive");
}

} // namespace
