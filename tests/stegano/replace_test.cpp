#include "fixtures.h"
#include "stegano/replace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

using fixtures::RandomBytes;
using fixtures::RandomKey;

constexpr SteganoMethod kNaive = SteganoMethod::Naive;
constexpr SteganoMethod kRandomX = SteganoMethod::RandomX;

Picture Inserted(const Picture& picture, const std::string& text, SteganoMethod method, const KeyMaterial& key)
{
    const InsertOutcome outcome = InsertCommand(picture, text, 0, method, key);
    EXPECT_TRUE(outcome.ok);
    return outcome.picture;
}

TEST(FramePixelIndices, AreThePixelsInsertChanges)
{
    std::mt19937 rng(41);
    const KeyMaterial key = RandomKey(rng);
    for (SteganoMethod method : {kNaive, kRandomX}) {
        SCOPED_TRACE(MethodKey(method));
        // Carrier bits 0 everywhere and a message of 0xFF bytes: a written pixel shows non-zero bits
        // with overwhelming likelihood, and no other pixel may.
        const Picture blank(60, 40);
        const std::string text(50, '\xff');
        const Picture after = Inserted(blank, text, method, key);
        const std::vector<int64_t> indices = FramePixelIndices(60, 40, method, key, 50);
        ASSERT_EQ(indices.size(), 3u * 50 + 17);
        const std::set<int64_t> frame(indices.begin(), indices.end());
        EXPECT_EQ(frame.size(), indices.size());
        for (int64_t i = 0; i < 60 * 40; ++i) {
            if (!frame.count(i)) {
                EXPECT_EQ(after.Words()[static_cast<std::size_t>(i)], 0u) << i;
            }
        }
    }
    EXPECT_TRUE(FramePixelIndices(10, 1, kNaive, key, 1).empty()); // 20 pixels needed, 10 there
}

TEST(MessagesInTheWay, AnOldFrameCountsUnlessTheNewOneCoversIt)
{
    std::mt19937 rng(42);
    const KeyMaterial key = RandomKey(rng);
    const KeyMaterial otherKey = RandomKey(rng);
    const struct
    {
        const char* name;
        SteganoMethod oldMethod;
        std::size_t oldBytes;
        bool oldUnderOtherKey;
        SteganoMethod newMethod;
        std::size_t newBytes;
        bool inTheWay;
    } cases[] = {
        {"Naive under Random X", kNaive, 20, false, kRandomX, 5, true},
        {"Random X under Naive", kRandomX, 20, false, kNaive, 5, true},
        {"Naive under a longer Naive", kNaive, 20, false, kNaive, 30, false},
        {"Naive under an equal Naive", kNaive, 20, false, kNaive, 20, false},
        {"Naive under a shorter Naive", kNaive, 30, false, kNaive, 20, true},
        {"Random X under a longer Random X", kRandomX, 10, false, kRandomX, 12, false},
        {"Random X under a shorter Random X", kRandomX, 30, false, kRandomX, 10, true},
        {"Random X under another key: not found", kRandomX, 30, true, kRandomX, 10, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Picture original = NoisePicture(80, 80, rng);
        const std::string oldText = RandomBytes(c.oldBytes, rng);
        const std::string newText = RandomBytes(c.newBytes, rng);
        const Picture holding = Inserted(original, oldText, c.oldMethod, c.oldUnderOtherKey ? otherKey : key);

        const std::vector<HiddenMessage> found = FindHiddenMessages(holding, key);
        ASSERT_EQ(found.size(), c.oldUnderOtherKey ? 0u : 1u);
        const std::vector<HiddenMessage> inTheWay = MessagesInTheWay(holding, c.newMethod, key, int64_t(c.newBytes));
        ASSERT_EQ(!inTheWay.empty(), c.inTheWay);
        if (c.inTheWay) {
            EXPECT_EQ(inTheWay[0].method, c.oldMethod);
            EXPECT_EQ(inTheWay[0].bytes, int64_t(c.oldBytes));
        }

        Picture replaced = Inserted(holding, newText, c.newMethod, key);
        const Picture insertedOnly = replaced;
        RemoveMessages(replaced, inTheWay, c.newMethod, key, int64_t(c.newBytes), rng);

        // The new message is the one a load finds, and the old one is gone under both methods.
        const ExtractOutcome extracted = RunExtract(replaced, key);
        EXPECT_TRUE(extracted.found);
        EXPECT_TRUE(extracted.text == newText);
        for (SteganoMethod method : {kNaive, kRandomX})
            EXPECT_FALSE(ExtractWithMethod(replaced, method, key).text == oldText);

        // Only carrier bits of the old frame's uncovered pixels changed; the new frame is as Insert wrote it.
        const std::vector<int64_t> oldFrame = FramePixelIndices(80, 80, c.oldMethod, key, int64_t(c.oldBytes));
        const std::vector<int64_t> newFrame = FramePixelIndices(80, 80, c.newMethod, key, int64_t(c.newBytes));
        const std::set<int64_t> newSet(newFrame.begin(), newFrame.end());
        const std::set<int64_t> oldSet(oldFrame.begin(), oldFrame.end());
        int differing = 0;
        for (std::size_t i = 0; i < replaced.PixelCount(); ++i) {
            const uint32_t was = insertedOnly.Words()[i];
            const uint32_t now = replaced.Words()[i];
            EXPECT_EQ(was & ~0x00010101u, now & ~0x00010101u);
            const auto at = static_cast<int64_t>(i);
            if (was != now) {
                ++differing;
                EXPECT_TRUE(c.inTheWay && oldSet.count(at) && !newSet.count(at)) << i;
            }
        }
        // Random values keep about one in eight pixels as they were.
        if (c.inTheWay) {
            EXPECT_GT(differing, 0);
        }
    }
}

TEST(MessagesInTheWay, BothOldMessagesAreNamedAndRemoved)
{
    std::mt19937 rng(43);
    const KeyMaterial key = RandomKey(rng);
    Picture picture = NoisePicture(300, 300, rng);
    // A Random X frame first, then a short Naive one: the Naive frame takes 32 of 90000 pixels, rarely one of Random
    // X's.
    picture = Inserted(picture, RandomBytes(40, rng), kRandomX, key);
    picture = Inserted(picture, "Hello", kNaive, key);
    ASSERT_EQ(FindHiddenMessages(picture, key).size(), 2u);
    const std::vector<HiddenMessage> inTheWay = MessagesInTheWay(picture, kNaive, key, 30);
    ASSERT_EQ(inTheWay.size(), 1u) << "the longer Naive frame covers the old one";
    EXPECT_EQ(inTheWay[0].method, kRandomX);
    EXPECT_EQ(inTheWay[0].bytes, 40);
    const std::vector<HiddenMessage> both = MessagesInTheWay(picture, kRandomX, key, 8);
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[0].method, kNaive);
    EXPECT_EQ(both[0].bytes, 5);
    EXPECT_EQ(both[1].method, kRandomX);
    EXPECT_EQ(both[1].bytes, 40);

    Picture replaced = Inserted(picture, "new text", kRandomX, key);
    RemoveMessages(replaced, both, kRandomX, key, 8, rng);
    const std::vector<HiddenMessage> left = FindHiddenMessages(replaced, key);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].method, kRandomX);
    EXPECT_EQ(left[0].bytes, 8);
}

TEST(MessagesInTheWay, AnOldMessageUnderAnotherGivenKeyIsFoundOnceAndRemovedAlongItsOwnWalk)
{
    std::mt19937 rng(44);
    const KeyMaterial key = RandomKey(rng);
    const KeyMaterial otherKey = RandomKey(rng);
    const std::string oldText = RandomBytes(30, rng);
    const Picture picture = Inserted(NoisePicture(120, 120, rng), oldText, kRandomX, otherKey);

    EXPECT_TRUE(MessagesInTheWay(picture, kRandomX, key, 10).empty()) << "a key not given is not looked under";
    std::vector<HiddenMessage> inTheWay = MessagesInTheWay(picture, kRandomX, key, 10, {otherKey, otherKey, key});
    ASSERT_EQ(inTheWay.size(), 1u) << "a key given twice is looked under once";
    EXPECT_EQ(inTheWay[0].method, kRandomX);
    EXPECT_EQ(inTheWay[0].bytes, 30);
    EXPECT_TRUE(inTheWay[0].key == otherKey);

    const std::string newText = RandomBytes(10, rng);
    Picture replaced = Inserted(picture, newText, kRandomX, key);
    const Picture insertedOnly = replaced;
    RemoveMessages(replaced, inTheWay, kRandomX, key, 10, rng);
    EXPECT_TRUE(ExtractWithMethod(replaced, kRandomX, key).text == newText);
    EXPECT_FALSE(ExtractWithMethod(replaced, kRandomX, otherKey).text == oldText);

    const std::vector<int64_t> oldFrame = FramePixelIndices(120, 120, kRandomX, otherKey, 30);
    const std::vector<int64_t> newFrame = FramePixelIndices(120, 120, kRandomX, key, 10);
    const std::set<int64_t> oldSet(oldFrame.begin(), oldFrame.end());
    const std::set<int64_t> newSet(newFrame.begin(), newFrame.end());
    int differing = 0;
    for (std::size_t i = 0; i < replaced.PixelCount(); ++i) {
        if (replaced.Words()[i] != insertedOnly.Words()[i]) {
            ++differing;
            const auto at = static_cast<int64_t>(i);
            EXPECT_TRUE(oldSet.count(at) && !newSet.count(at)) << i;
        }
    }
    EXPECT_GT(differing, 0);
}

} // namespace

namespace {

// A load's quiet look and Insert's look for an old message share their reads: under the key the load looked with,
// Insert reads no frame again, and finds what a look without the memory finds. Another key, another picture or a
// forgotten memory reads again.
TEST(ExtractMemo, InsertsLookReusesTheLoadsReads)
{
    std::mt19937 rng(43);
    const KeyMaterial key = RandomKey(rng);
    const KeyMaterial other = RandomKey(rng);
    const Picture clean = NoisePicture(90, 70, rng);
    struct Case
    {
        const char* name;
        Picture picture;
        int loadReads; // Random X is looked at only when Naive found nothing, Adaptive only when neither did
    };
    const Case cases[] = {{"clean", clean, 3},
                          {"naive", Inserted(clean, "a naive message", kNaive, key), 1},
                          {"random x", Inserted(clean, "a random x message", kRandomX, key), 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExtractMemo memo;
        const ExtractOutcome loaded = RunExtract(c.picture, key, &memo);
        EXPECT_EQ(loaded.found, RunExtract(c.picture, key).found);
        EXPECT_EQ(loaded.text, RunExtract(c.picture, key).text);
        EXPECT_EQ(memo.Reads(), c.loadReads);

        const std::vector<HiddenMessage> remembered = MessagesInTheWay(c.picture, kRandomX, key, 3, {}, &memo);
        EXPECT_EQ(memo.Reads(), 3) << "Insert read again what the load had read";
        const std::vector<HiddenMessage> fresh = MessagesInTheWay(c.picture, kRandomX, key, 3, {});
        ASSERT_EQ(remembered.size(), fresh.size());
        for (std::size_t k = 0; k < fresh.size(); ++k) {
            EXPECT_EQ(remembered[k].method, fresh[k].method);
            EXPECT_EQ(remembered[k].bytes, fresh[k].bytes);
            EXPECT_EQ(remembered[k].flag, fresh[k].flag);
        }
        const ExtractOutcome again = RunExtract(c.picture, key, &memo);
        const ExtractOutcome unremembered = RunExtract(c.picture, key);
        EXPECT_EQ(again.found, unremembered.found);
        EXPECT_EQ(again.method, unremembered.method);
        EXPECT_EQ(again.flag, unremembered.flag);
        EXPECT_EQ(again.share, unremembered.share);

        MessagesInTheWay(c.picture, kRandomX, key, 3, {other}, &memo);
        EXPECT_EQ(memo.Reads(), 5) << "a key not looked under yet is read (Random X and Adaptive)";
        const Picture copy = c.picture;
        RunExtract(copy, key, &memo);
        EXPECT_EQ(memo.Reads(), 5 + c.loadReads) << "another picture is read";
        int wiped = 0;
        memo.Forget([&](void*, std::size_t) { ++wiped; });
        EXPECT_GT(wiped, 0);
        RunExtract(copy, key, &memo);
        EXPECT_EQ(memo.Reads(), 5 + 2 * c.loadReads) << "a forgotten look is read again";
    }
}

} // namespace
