#include "fixtures.h"
#include "stegano/commands.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

using fixtures::Percent;
using fixtures::RandomBytes;
using fixtures::RandomKey;
using fixtures::TooBig;

InsertRefusal Refused(InsertRefusal::Kind kind, SteganoMethod method)
{
    return {kind, 0, 0, method};
}
constexpr InsertRefusal::Kind kNoPicture = InsertRefusal::Kind::NoPicture;
constexpr InsertRefusal::Kind kEmpty = InsertRefusal::Kind::EmptyMessage;

KeyMaterial TestKey()
{
    std::mt19937 rng(1234);
    return RandomKey(rng);
}

struct RefusalCase
{
    const char* name;
    int32_t w, h;
    std::size_t n;
    SteganoMethod method;
    InsertRefusal refusal;
};

TEST(InsertCommand, RefusesInTheOrderTheUserSeesAndChangesNothing)
{
    const RefusalCase cases[] = {
        {"no picture", 0, 0, 5, SteganoMethod::Naive, Refused(kNoPicture, SteganoMethod::Naive)},
        {"no picture and no message", 0, 0, 0, SteganoMethod::RandomX, Refused(kNoPicture, SteganoMethod::RandomX)},
        {"no message", 10, 10, 0, SteganoMethod::Naive, Refused(kEmpty, SteganoMethod::Naive)},
        {"no message, capacity 0", 1, 2, 0, SteganoMethod::Naive, Refused(kEmpty, SteganoMethod::Naive)},
        {"capacity 0 with Naive", 1, 2, 1, SteganoMethod::Naive, Refused(kNoPicture, SteganoMethod::Naive)},
        {"capacity 0 with Random X", 2, 2, 1, SteganoMethod::RandomX, Refused(kNoPicture, SteganoMethod::RandomX)},
        {"993 bytes at capacity 1000, Naive", 3000, 1, 993, SteganoMethod::Naive,
         TooBig(993, 992, SteganoMethod::Naive)},
        {"993 bytes at capacity 1000, Random X", 4286, 1, 993, SteganoMethod::RandomX,
         TooBig(993, 992, SteganoMethod::RandomX)},
        {"16 bytes at Random X capacity 23", 10, 10, 16, SteganoMethod::RandomX,
         TooBig(16, 15, SteganoMethod::RandomX)},
        {"capacity 1: nothing fits", 1, 5, 1, SteganoMethod::RandomX, TooBig(1, 0, SteganoMethod::RandomX)},
    };
    std::mt19937 rng(11);
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Picture picture = NoisePicture(c.w, c.h, rng);
        const InsertOutcome outcome = InsertCommand(picture, RandomBytes(c.n, rng), 0, c.method, TestKey());
        EXPECT_FALSE(outcome.ok);
        EXPECT_TRUE(outcome.refusal == c.refusal);
        EXPECT_TRUE(InsertRefusalFor(picture, static_cast<int64_t>(c.n), c.method) == c.refusal);
        EXPECT_TRUE(outcome.picture.IsEmpty());
    }
}

TEST(InsertCommand, AdmitsUpToCapacityLessEight)
{
    const struct
    {
        int32_t w, h;
        std::size_t n;
        SteganoMethod method;
        const char* percentage;
        bool largest;
    } cases[] = {
        {3000, 1, 992, SteganoMethod::Naive, "1E2", true},       {4286, 1, 992, SteganoMethod::RandomX, "1E2", true},
        {10, 10, 15, SteganoMethod::RandomX, "91", true},        {10, 10, 25, SteganoMethod::Naive, "94", true},
        {1000, 1000, 10, SteganoMethod::Naive, "0.0048", false},
    };
    std::mt19937 rng(12);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        const Picture picture = NoisePicture(c.w, c.h, rng);
        const InsertOutcome outcome = InsertCommand(picture, RandomBytes(c.n, rng), 0, c.method, TestKey());
        EXPECT_TRUE(outcome.ok);
        EXPECT_FALSE(outcome.refusal.Refused());
        EXPECT_EQ(outcome.share.bytes, static_cast<int64_t>(c.n) + kFrameOverheadBytes);
        EXPECT_EQ(Percent(outcome.share), c.percentage);
        if (c.largest) {
            EXPECT_EQ(LargestMessage(c.w, c.h, c.method), static_cast<int64_t>(c.n));
        }
    }
}

TEST(InsertCommand, HelloInA100By100PictureWithNaive)
{
    std::mt19937 rng(13);
    const Picture picture = NoisePicture(100, 100, rng);
    for (int flag : {0, 1}) {
        const InsertOutcome outcome = InsertCommand(picture, "Hello", flag, SteganoMethod::Naive, TestKey());
        ASSERT_TRUE(outcome.ok);
        EXPECT_EQ(Percent(outcome.share), "0.33");
        const Picture& p = outcome.picture;
        EXPECT_EQ(ReadCarrierBits(p.At(0, 0)), 5u);
        for (int32_t x = 1; x < 8; ++x)
            EXPECT_EQ(ReadCarrierBits(p.At(x, 0)), 0u);
        EXPECT_EQ(ReadCarrierBits(p.At(8, 0)), static_cast<uint32_t>(flag));

        const ExtractOutcome found = RunExtract(p, TestKey());
        EXPECT_TRUE(found.found);
        EXPECT_EQ(found.text, "Hello");
        EXPECT_EQ(found.flag, flag);
        EXPECT_EQ(found.method, SteganoMethod::Naive);
        // Extract counts the message alone, Insert its frame too.
        EXPECT_EQ(found.share.bytes, 5);
        EXPECT_EQ(found.share.capacity, outcome.share.capacity);
        EXPECT_EQ(Percent(found.share), "0.15");
    }
}

TEST(InsertCommand, NaiveChangesOnlyTheFirstFramePixels)
{
    std::mt19937 rng(15);
    const Picture picture = NoisePicture(4, 8, rng);
    const InsertOutcome outcome = InsertCommand(picture, "Z", 0, SteganoMethod::Naive, TestKey());
    ASSERT_TRUE(outcome.ok);
    // 3 x 1 + 17 = 20 pixels: rows 0 to 4 of a 4-pixel-wide picture.
    for (std::size_t k = 0; k < picture.PixelCount(); ++k) {
        const uint32_t before = picture.Words()[k], after = outcome.picture.Words()[k];
        if (k >= 20)
            EXPECT_EQ(after, before) << "pixel " << k;
        else
            EXPECT_EQ(after & 0xFFFEFEFEu, before & 0xFFFEFEFEu) << "pixel " << k;
    }
    EXPECT_EQ(RunExtract(outcome.picture, TestKey()).text, "Z");
}

// After the marks are cleared, the frame's pixels differ only in their carrier bits and all others
// only lose their top byte, whatever top bytes the picture had.
TEST(InsertCommand, RandomXLeavesNoMarksAndTouchesOnlyTheFrame)
{
    std::mt19937 rng(16);
    const KeyMaterial key = RandomKey(rng);
    Picture picture(60, 50);
    for (uint32_t& w : picture.Words())
        w = rng();
    const std::string message = RandomBytes(200, rng);
    const InsertOutcome outcome = InsertCommand(picture, message, 1, SteganoMethod::RandomX, key);
    ASSERT_TRUE(outcome.ok);
    const std::vector<std::size_t> frame = fixtures::RandomXPositions(60, 50, key, 3 * 200 + 17);
    std::vector<bool> inFrame(picture.PixelCount());
    for (std::size_t k : frame)
        inFrame[k] = true;
    int changedCarriers = 0;
    for (std::size_t k = 0; k < picture.PixelCount(); ++k) {
        const uint32_t before = picture.Words()[k], after = outcome.picture.Words()[k];
        ASSERT_EQ(after >> 24, 0u);
        if (inFrame[k]) {
            ASSERT_EQ(after & 0x00FEFEFEu, before & 0x00FEFEFEu);
            changedCarriers += ReadCarrierBits(after) != ReadCarrierBits(before);
        } else {
            ASSERT_EQ(after, before & 0x00FFFFFFu) << "pixel " << k;
        }
    }
    EXPECT_GT(changedCarriers, 0);
    const ExtractOutcome found = RunExtract(outcome.picture, key);
    EXPECT_TRUE(found.found);
    EXPECT_EQ(found.text, message);
    EXPECT_EQ(found.flag, 1);
}

// The commands copy, clear marks and mark pixels in fewer passes than the plain steps; these are the plain steps.
Picture PlainRandomXInsert(const Picture& picture, const std::string& message, uint32_t flag, const KeyMaterial& key)
{
    Picture copy = picture;
    TRandomXStegano engine;
    engine.AttachKeyed(copy, key);
    engine.ClearMarks();
    engine.InsertMessage(reinterpret_cast<const uint8_t*>(message.data()), static_cast<int32_t>(message.size()), flag);
    engine.ClearMarks();
    return copy;
}

TEST(InsertCommand, EqualsThePlainStepsBitForBit)
{
    const unsigned seed = 17;
    std::printf("InsertCommand plain-steps seed %u\n", seed);
    std::mt19937 rng(seed);
    for (int i = 0; i < 200; ++i) {
        const int32_t w = 7 + static_cast<int32_t>(rng() % 60), h = 6 + static_cast<int32_t>(rng() % 60);
        Picture picture(w, h);
        for (uint32_t& word : picture.Words())
            word = rng();
        const KeyMaterial key = RandomKey(rng);
        const int64_t largest = LargestMessage(w, h, SteganoMethod::RandomX);
        if (largest == 0)
            continue;
        const std::string message = RandomBytes(1 + rng() % static_cast<uint32_t>(largest), rng);
        const InsertOutcome outcome = InsertCommand(picture, message, 0, SteganoMethod::RandomX, key);
        ASSERT_TRUE(outcome.ok);
        ASSERT_EQ(outcome.picture, PlainRandomXInsert(picture, message, 0, key)) << w << "x" << h;
    }
}

struct RoundTrip
{
    int32_t w, h;
    std::size_t n; // 0: the largest message admitted
    SteganoMethod method;
};

TEST(RunExtract, FindsWhatInsertHidForBothMethodsAndFlags)
{
    const RoundTrip cases[] = {
        {3, 13, 0, SteganoMethod::Naive},         {39, 1, 0, SteganoMethod::RandomX},
        {7, 6, 0, SteganoMethod::RandomX},        {100, 100, 0, SteganoMethod::Naive},
        {100, 100, 0, SteganoMethod::RandomX},    {300, 300, 3000, SteganoMethod::Naive},
        {300, 300, 3000, SteganoMethod::RandomX}, {1, 400, 50, SteganoMethod::RandomX},
    };
    std::mt19937 rng(18);
    for (const RoundTrip& c : cases)
        for (int flag : {0, 1}) {
            SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " flag " + std::to_string(flag));
            const Picture picture = NoisePicture(c.w, c.h, rng);
            const KeyMaterial key = RandomKey(rng);
            const std::size_t n = c.n != 0 ? c.n : static_cast<std::size_t>(LargestMessage(c.w, c.h, c.method));
            // 0xFF bytes push the checksum past 24 bits for the long messages.
            const std::string message = c.n >= 3000 ? std::string(n, '\xFF') : RandomBytes(n, rng);
            const InsertOutcome outcome = InsertCommand(picture, message, flag, c.method, key);
            ASSERT_TRUE(outcome.ok);
            const ExtractOutcome found = RunExtract(outcome.picture, key);
            EXPECT_TRUE(found.found);
            EXPECT_EQ(found.text, message);
            EXPECT_EQ(found.flag, flag);
        }
}

TEST(RunExtract, RandomXNeedsTheKeyItWasHiddenWith)
{
    std::mt19937 rng(19);
    const KeyMaterial key = RandomKey(rng);
    const Picture picture = NoisePicture(120, 80, rng);
    const InsertOutcome outcome = InsertCommand(picture, "under the old oak", 0, SteganoMethod::RandomX, key);
    ASSERT_TRUE(outcome.ok);
    for (std::size_t byte : {0u, 17u, 40u}) {
        KeyMaterial other = key;
        other[byte] ^= 1;
        const ExtractOutcome missed = RunExtract(outcome.picture, other);
        EXPECT_FALSE(missed.found) << "key byte " << byte;
        EXPECT_FALSE(missed.noPicture);
    }
    // Bytes 48-63 seed nothing.
    KeyMaterial tail = key;
    tail[60] ^= 0xFF;
    EXPECT_EQ(RunExtract(outcome.picture, tail).text, "under the old oak");
    EXPECT_EQ(RunExtract(outcome.picture, key).text, "under the old oak");
}

TEST(RunExtract, TellsNoPictureFromNothingFound)
{
    std::mt19937 rng(20);
    const Picture empty;
    Picture cleared = NoisePicture(50, 50, rng);
    for (uint32_t& w : cleared.Words())
        w &= 0x00FEFEFEu;
    const struct
    {
        const Picture* picture;
        bool noPicture;
    } cases[] = {
        {&empty, true},
        {&cleared, false},
    };
    for (const auto& c : cases) {
        const ExtractOutcome outcome = RunExtract(*c.picture, TestKey());
        EXPECT_FALSE(outcome.found);
        EXPECT_TRUE(outcome.text.empty());
        EXPECT_EQ(outcome.noPicture, c.noPicture);
        EXPECT_EQ(outcome.share, CarrierShare{});
    }
}

// The key may cost a password computation in the window: it is asked for only by the Random X attempt.
TEST(RunExtract, AsksForTheRandomXKeyOnlyWhenNaiveFindsNothing)
{
    std::mt19937 rng(21);
    const KeyMaterial key = RandomKey(rng);
    const Picture noisy = NoisePicture(90, 60, rng);
    const InsertOutcome naive = InsertCommand(noisy, "by the pond", 0, SteganoMethod::Naive, key);
    const InsertOutcome randomX = InsertCommand(noisy, "by the pond", 1, SteganoMethod::RandomX, key);
    ASSERT_TRUE(naive.ok && randomX.ok);
    Picture cleared = noisy;
    for (uint32_t& w : cleared.Words())
        w &= 0x00FEFEFEu;
    const Picture empty;
    const struct
    {
        const char* name;
        const Picture* picture;
        int asked;
        bool found;
        SteganoMethod method;
    } cases[] = {
        {"no picture", &empty, 0, false, SteganoMethod::Naive},
        {"a Naive frame", &naive.picture, 0, true, SteganoMethod::Naive},
        {"a Random X frame", &randomX.picture, 1, true, SteganoMethod::RandomX},
        {"no frame", &cleared, 1, false, SteganoMethod::RandomX},
    };
    for (const auto& c : cases) {
        int asked = 0;
        const ExtractOutcome lazy = RunExtract(*c.picture, [&] {
            ++asked;
            return key;
        });
        const ExtractOutcome eager = RunExtract(*c.picture, key);
        EXPECT_EQ(asked, c.asked) << c.name;
        EXPECT_EQ(lazy.found, c.found) << c.name;
        EXPECT_EQ(lazy.text, eager.text) << c.name;
        EXPECT_EQ(lazy.flag, eager.flag) << c.name;
        EXPECT_EQ(lazy.noPicture, eager.noPicture) << c.name;
        EXPECT_EQ(lazy.share, eager.share) << c.name;
        if (c.found) {
            EXPECT_EQ(lazy.method, c.method) << c.name;
        }
    }
}

TEST(RunExtract, OnlyTheLastOfTwoNaiveInsertionsIsFound)
{
    std::mt19937 rng(21);
    const Picture picture = NoisePicture(40, 40, rng);
    const InsertOutcome first =
        InsertCommand(picture, "first message, rather long", 0, SteganoMethod::Naive, TestKey());
    const InsertOutcome second = InsertCommand(first.picture, "second", 0, SteganoMethod::Naive, TestKey());
    EXPECT_EQ(RunExtract(second.picture, TestKey()).text, "second");
}

TEST(ExtractWithMethod, NeverChangesThePicture)
{
    std::mt19937 rng(22);
    Picture picture(30, 30);
    for (uint32_t& w : picture.Words())
        w = rng();
    const InsertOutcome hidden = InsertCommand(picture, "abc", 0, SteganoMethod::Naive, TestKey());
    Picture withTopBytes = hidden.picture;
    for (uint32_t& w : withTopBytes.Words())
        w |= 0x7F000000u;
    for (const Picture* p : {&picture, &withTopBytes}) {
        const Picture before = *p;
        for (SteganoMethod m : {SteganoMethod::Naive, SteganoMethod::RandomX})
            ExtractWithMethod(*p, m, TestKey());
        RunExtract(*p, TestKey());
        EXPECT_EQ(*p, before);
    }
    EXPECT_EQ(ExtractWithMethod(withTopBytes, SteganoMethod::Naive, TestKey()).text, "abc");
}

// A frame may carry flag 2 or 3 only if written outside Insert; it is found as read, for the front ends to word.
TEST(ExtractWithMethod, UnknownFlagsAreGivenAsRead)
{
    for (uint32_t flag : {2u, 3u, 6u}) {
        Picture p(20, 20);
        TNaiveStegano writer;
        writer.Attach(p);
        writer.InsertMessage(reinterpret_cast<const uint8_t*>("xyz"), 3, flag);
        const ExtractAttempt attempt = ExtractWithMethod(p, SteganoMethod::Naive, TestKey());
        EXPECT_EQ(attempt.text, "xyz");
        EXPECT_EQ(attempt.flag, static_cast<int>(flag & 3));
        EXPECT_EQ(attempt.share.bytes, 3);
        EXPECT_EQ(Percent(attempt.share), "2.3");
    }
}

// Lengths within the capacity whose frame would run past the last pixel (10 x 10: capacity 33, 100 pixels).
TEST(ExtractWithMethod, NaiveFrameMustLieWithinThePicture)
{
    const struct
    {
        int32_t n;
        bool found;
    } cases[] = {{27, true}, {28, false}, {33, false}};
    for (const auto& c : cases) {
        Picture p(10, 10);
        TNaiveStegano writer;
        writer.Attach(p);
        const std::string message(static_cast<std::size_t>(c.n), 'q');
        writer.InsertMessage(reinterpret_cast<const uint8_t*>(message.data()), c.n, 0);
        EXPECT_EQ(writer.Exhausted(), !c.found);
        const ExtractAttempt attempt = ExtractWithMethod(p, SteganoMethod::Naive, TestKey());
        EXPECT_EQ(attempt.text, c.found ? message : "") << "n " << c.n;
    }
}

// Key bytes 0-15 all zero: the column generator stays at 0 and only ten pixels can ever be drawn.
TEST(RandomX, AKeyThatCannotReachEnoughPixelsIsRefusedAndReadsNothing)
{
    KeyMaterial key{};
    for (std::size_t i = 16; i < 64; ++i)
        key[i] = static_cast<uint8_t>(3 * i + 5);
    std::mt19937 rng(23);
    const Picture picture = NoisePicture(10, 10, rng);
    const InsertOutcome outcome = InsertCommand(picture, "A", 0, SteganoMethod::RandomX, key);
    EXPECT_FALSE(outcome.ok);
    EXPECT_TRUE(outcome.refusal == TooBig(1, 15, SteganoMethod::RandomX));
    EXPECT_TRUE(outcome.picture.IsEmpty());
    EXPECT_TRUE(ExtractWithMethod(picture, SteganoMethod::RandomX, key).text.empty());
}

TEST(InsertCommand, LongestLengthFieldIsTheLimit)
{
    // 7100 x 7100 has a Naive capacity of 16 803 333, beyond what 24 bits can say.
    const Picture picture(7100, 7100);
    EXPECT_EQ(LargestMessage(7100, 7100, SteganoMethod::Naive), 16777215);
    const std::string tooLong(16777216, 'x');
    const InsertOutcome refused = InsertCommand(picture, tooLong, 0, SteganoMethod::Naive, TestKey());
    EXPECT_FALSE(refused.ok);
    EXPECT_TRUE(refused.refusal == TooBig(16777216, 16777215, SteganoMethod::Naive));

    const std::string longest(16777215, 'x');
    const InsertOutcome admitted = InsertCommand(picture, longest, 0, SteganoMethod::Naive, TestKey());
    ASSERT_TRUE(admitted.ok);
    const ExtractOutcome found = RunExtract(admitted.picture, TestKey());
    EXPECT_EQ(found.text.size(), longest.size());
    EXPECT_TRUE(found.text == longest);
}

} // namespace

// Writing into the picture itself must give exactly the copy's result: the same words, the same share.
TEST(InsertCommand, InPlaceEqualsInsertIntoACopy)
{
    struct Case
    {
        SteganoMethod method;
        std::size_t n;
        bool steps;
    };
    const Case cases[] = {{SteganoMethod::Naive, 1, false},     {SteganoMethod::Naive, 900, false},
                          {SteganoMethod::Naive, 300, true},    {SteganoMethod::RandomX, 1, false},
                          {SteganoMethod::RandomX, 600, false}, {SteganoMethod::RandomX, 200, true}};
    std::mt19937 rng(77);
    const KeyMaterial key = TestKey();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << MethodKey(c.method) << ", " << c.n << " bytes, steps " << c.steps);
        Picture picture = NoisePicture(61, 53, rng);
        // Marks in the top byte, as a Random X pass may have left them.
        for (std::size_t i = 0; i < picture.PixelCount(); i += 7)
            picture.Words()[i] |= 0x01000000u;
        const std::string message = RandomBytes(c.n, rng);
        std::mt19937 stepsForCopy(5), stepsInPlace(5);
        const InsertOutcome copied =
            InsertCommand(picture, message, 1, c.method, key, c.steps ? &stepsForCopy : nullptr);
        Picture own = picture;
        const uint32_t* words = own.Words().data();
        const InsertOutcome inPlace =
            InsertCommand(std::move(own), message, 1, c.method, key, c.steps ? &stepsInPlace : nullptr);
        ASSERT_TRUE(copied.ok);
        ASSERT_TRUE(inPlace.ok);
        EXPECT_EQ(inPlace.picture, copied.picture);
        EXPECT_EQ(inPlace.share, copied.share);
        EXPECT_EQ(inPlace.picture.Words().data(), words) << "a second picture was made";
    }
}

TEST(InsertCommand, InPlaceRefusalLeavesThePictureAsItWas)
{
    std::mt19937 rng(78);
    const Picture original = NoisePicture(20, 10, rng);
    for (const SteganoMethod method : {SteganoMethod::Naive, SteganoMethod::RandomX}) {
        for (const std::string& message : {std::string(), std::string(5000, 'x')}) {
            Picture own = original;
            const InsertOutcome outcome = InsertCommand(std::move(own), message, 0, method, TestKey());
            EXPECT_FALSE(outcome.ok);
            EXPECT_TRUE(outcome.picture.IsEmpty());
            EXPECT_EQ(own, original);
        }
    }
}
