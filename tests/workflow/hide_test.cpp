// Hide: refusals that leave the picture alone, the removal of an old message along its own key's walk, and steps
// drawn afresh.
#include "support/noisepicture.h"
#include "workflow/hide.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr SteganoMethod kNaive = SteganoMethod::Naive;
constexpr SteganoMethod kRandomX = SteganoMethod::RandomX;
constexpr SteganoMethod kAdaptive = SteganoMethod::Adaptive;

KeyMaterial Key(uint8_t seed)
{
    KeyMaterial key{};
    std::mt19937 rng(seed);
    for (uint8_t& byte : key)
        byte = static_cast<uint8_t>(rng());
    return key;
}

HideRequest Request(const std::string& text, SteganoMethod method, const KeyMaterial& key,
                    std::vector<KeyMaterial> others = {}, bool harder = false)
{
    return HideRequest{{text, kPlainTextMessage, method, key}, std::move(others), harder};
}

bool SameWords(const Picture& a, const Picture& b)
{
    return a.Width() == b.Width() && a.Height() == b.Height() &&
           std::equal(a.Words().begin(), a.Words().end(), b.Words().begin());
}

std::string Found(const Picture& picture, SteganoMethod method, const KeyMaterial& key)
{
    return ExtractWithMethod(picture, method, key).text;
}

TEST(Hide, ARefusalLeavesThePictureAsItWas)
{
    const Picture original = NoisePicture(40, 40, 5);
    const KeyMaterial key = Key(1);
    // An old Adaptive message would go before the insert: a refused insert must not take it away.
    const Picture withOld = Hide(original, Request("old words", kAdaptive, Key(2)), {}).picture;
    ASSERT_FALSE(withOld.IsEmpty());
    const std::vector<HiddenMessage> old = MessagesInTheWayOf(withOld, Request("new", kAdaptive, key, {Key(2)}));
    ASSERT_EQ(old.size(), 1u);
    struct Case
    {
        const char* name;
        std::string text;
        SteganoMethod method;
    };
    const std::vector<Case> cases = {
        {"empty", "", kRandomX},
        {"too big for Naive", std::string(2000, 'x'), kNaive},
        {"too big for Random X", std::string(2000, 'x'), kRandomX},
        {"too big for Adaptive", std::string(2000, 'x'), kAdaptive},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HideRequest request = Request(c.text, c.method, key, {Key(2)});
        Picture own = withOld;
        const InsertOutcome outcome = Hide(std::move(own), request, old);
        EXPECT_FALSE(outcome.ok);
        EXPECT_TRUE(outcome.refusal == InsertRefusalFor(withOld, static_cast<int64_t>(c.text.size()), c.method));
        EXPECT_TRUE(outcome.refusal.Refused());
        EXPECT_TRUE(outcome.picture.IsEmpty());
        EXPECT_TRUE(SameWords(own, withOld));
        EXPECT_EQ(Found(own, kAdaptive, Key(2)), "old words");
    }
}

TEST(Hide, RemovesTheOldMessageAlongTheWalkOfItsOwnKey)
{
    const Picture photo = NoisePicture(96, 96, 17);
    const KeyMaterial oldKey = Key(3);
    const KeyMaterial newKey = Key(4);
    struct Case
    {
        SteganoMethod oldMethod;
        SteganoMethod newMethod;
        bool harder;
    };
    const std::vector<Case> cases = {
        {kRandomX, kNaive, false},    {kRandomX, kRandomX, false},  {kNaive, kRandomX, true},
        {kRandomX, kAdaptive, false}, {kAdaptive, kRandomX, false}, {kAdaptive, kNaive, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(MethodKey(c.oldMethod)) + " under the old key, then " + MethodKey(c.newMethod) +
                     (c.harder ? ", harder" : ""));
        const std::string oldText(40, 'o');
        const Picture withOld = Hide(photo, Request(oldText, c.oldMethod, oldKey), {}).picture;
        ASSERT_EQ(Found(withOld, c.oldMethod, oldKey), oldText);
        // Naive is found first by a load: a short new message leaves most of the old one's frame behind.
        const HideRequest request = Request("the new one", c.newMethod, newKey, {oldKey}, c.harder);
        const std::vector<HiddenMessage> old = MessagesInTheWayOf(withOld, request);
        ASSERT_EQ(old.size(), 1u);
        EXPECT_EQ(old[0].method, c.oldMethod);
        EXPECT_EQ(old[0].key, c.oldMethod == kNaive ? KeyMaterial{} : oldKey);

        const InsertOutcome kept = Hide(withOld, request, {});
        const InsertOutcome replaced = Hide(withOld, request, old);
        ASSERT_TRUE(kept.ok && replaced.ok);
        EXPECT_EQ(Found(replaced.picture, c.newMethod, newKey), "the new one");
        EXPECT_EQ(Found(replaced.picture, c.oldMethod, oldKey), "");
        // The old frame's pixels that the new frame leaves alone keep their carrier bits only when nothing is removed.
        const std::vector<int64_t> oldPixels = FramePixelIndices(96, 96, c.oldMethod, oldKey, 40);
        const std::vector<int64_t> newPixels = FramePixelIndices(96, 96, c.newMethod, newKey, 11);
        const std::set<int64_t> newFrame(newPixels.begin(), newPixels.end());
        int64_t left = 0;
        int64_t keptBits = 0;
        int64_t clearedBits = 0;
        for (int64_t i : oldPixels) {
            if (c.newMethod != kAdaptive && newFrame.count(i))
                continue;
            const auto at = static_cast<std::size_t>(i);
            ++left;
            keptBits += (kept.picture.Words()[at] & 0x00010101u) != (withOld.Words()[at] & 0x00010101u);
            clearedBits += (replaced.picture.Words()[at] & 0x00010101u) != (withOld.Words()[at] & 0x00010101u);
        }
        ASSERT_GT(left, 20);
        if (c.newMethod != kAdaptive) {
            EXPECT_EQ(keptBits, 0);
        }
        // A random carrier value differs from the old one 7 times in 8.
        EXPECT_GT(clearedBits, left / 2);
        if (c.newMethod == kAdaptive)
            continue; // its changes spread over the whole picture
        // Nothing but the two frames' pixels changed.
        std::set<int64_t> frames(oldPixels.begin(), oldPixels.end());
        frames.insert(newPixels.begin(), newPixels.end());
        int64_t changedOutside = 0;
        for (int64_t i = 0; i < 96 * 96; ++i) {
            const auto at = static_cast<std::size_t>(i);
            if (replaced.picture.Words()[at] != withOld.Words()[at] && !frames.count(i))
                ++changedOutside;
        }
        EXPECT_EQ(changedOutside, 0);
    }
}

TEST(Hide, HarderStepsAreDrawnAfreshEachTime)
{
    const Picture photo = NoisePicture(64, 64, 23);
    const HideRequest request = Request("the same words each time", kNaive, KeyMaterial{}, {}, true);
    const InsertOutcome first = Hide(photo, request, {});
    const InsertOutcome second = Hide(photo, request, {});
    ASSERT_TRUE(first.ok && second.ok);
    int64_t stepped = 0;
    int64_t apart = 0;
    for (std::size_t i = 0; i < photo.PixelCount(); ++i) {
        const uint32_t a = first.picture.Words()[i];
        const uint32_t b = second.picture.Words()[i];
        ASSERT_EQ(a & 0x00010101u, b & 0x00010101u) << i;
        stepped += a != photo.Words()[i];
        apart += a != b;
    }
    EXPECT_GT(stepped, 30);
    EXPECT_GT(apart, 0) << "both inserts stepped every sample the same way";

    std::mt19937 one = FreshStepSource();
    std::mt19937 two = FreshStepSource();
    EXPECT_FALSE(one == two);
}

} // namespace
