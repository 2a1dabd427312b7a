#include "fixtures.h"
#include "stegano/commands.h"
#include "stegano/wipes.h"

#include <gtest/gtest.h>

namespace {

using fixtures::RandomKey;

TEST(DescribeCapacity, GivesTheSizeEveryLimitAndTheMessagesShare)
{
    const struct
    {
        int32_t w, h;
        int64_t n;
        SteganoMethod method;
        bool fits;
        int64_t largest;
        std::string share; ///< "" when none is given
    } cases[] = {
        {100, 100, 5, SteganoMethod::Naive, true, 3325, "0.33"},
        {100, 100, 5, SteganoMethod::RandomX, true, 2325, "0.47"},
        {100, 100, 1, SteganoMethod::Naive, true, 3325, "0.21"},
        {100, 100, 3325, SteganoMethod::Naive, true, 3325, "1E2"},
        {100, 100, 3326, SteganoMethod::Naive, false, 3325, ""},
        {100, 100, 2326, SteganoMethod::RandomX, false, 2325, ""},
        {100, 100, 0, SteganoMethod::RandomX, true, 2325, ""},
        // The frame's overhead as for the other methods, not Adaptive's check bytes.
        {100, 100, 200, SteganoMethod::Adaptive, true, 913, "22"},
        {100, 100, 913, SteganoMethod::Adaptive, true, 913, "1E2"},
        {100, 100, 914, SteganoMethod::Adaptive, false, 913, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << MethodKey(c.method) << ' ' << c.n);
        const CapacityReport report = DescribeCapacity(c.w, c.h, c.n, c.method);
        EXPECT_TRUE(report.picture);
        EXPECT_EQ(report.width, 100);
        EXPECT_EQ(report.height, 100);
        EXPECT_EQ(report.naive, 3325);
        EXPECT_EQ(report.randomX, 2325);
        EXPECT_EQ(report.adaptive, 913);
        EXPECT_EQ(report.recommended, 116);
        EXPECT_EQ(report.n, c.n);
        EXPECT_EQ(report.method, c.method);
        EXPECT_EQ(report.largest, c.largest);
        EXPECT_EQ(report.fits, c.fits);
        EXPECT_EQ(report.share.capacity == 0 ? "" : fixtures::Percent(report.share), c.share);
    }
    const CapacityReport none = DescribeCapacity(0, 0, 5, SteganoMethod::Naive);
    EXPECT_FALSE(none.picture);
    EXPECT_EQ(none.n, 5);
    EXPECT_TRUE(none.fits);
    EXPECT_EQ(none.share, CarrierShare{});
}

TEST(DescribeCapacity, FitsExactlyWhenInsertAdmitsTheMessage)
{
    std::mt19937 rng(5);
    const Picture picture = NoisePicture(30, 7, rng);
    for (SteganoMethod method : {SteganoMethod::Naive, SteganoMethod::RandomX, SteganoMethod::Adaptive}) {
        for (int64_t n = 1; n < 80; ++n) {
            const bool admitted =
                InsertCommand(picture, std::string(static_cast<std::size_t>(n), 'x'), 0, method, RandomKey(rng)).ok;
            EXPECT_EQ(DescribeCapacity(30, 7, n, method).fits, admitted) << MethodKey(method) << ' ' << n;
        }
    }
}

TEST(MessageReadBack, SaysWhetherTheMessageComesBack)
{
    std::mt19937 rng(6);
    const KeyMaterial key = RandomKey(rng);
    const Picture original = NoisePicture(60, 60, rng);
    for (SteganoMethod method : {SteganoMethod::Naive, SteganoMethod::RandomX}) {
        SCOPED_TRACE(MethodKey(method));
        const Picture hidden = InsertCommand(original, "kept safe", 1, method, key).picture;
        const Picture other = InsertCommand(original, "something else", 1, method, key).picture;
        const Picture plain = InsertCommand(original, "kept safe", 0, method, key).picture;
        EXPECT_EQ(MessageReadBack(hidden, method, key, "kept safe", 1), ReadBackProblem::None);
        EXPECT_EQ(MessageReadBack(ClearToZeroCommand(hidden).picture, method, key, "kept safe", 1),
                  ReadBackProblem::NoMessage);
        EXPECT_EQ(MessageReadBack(other, method, key, "kept safe", 1), ReadBackProblem::AnotherMessage);
        EXPECT_EQ(MessageReadBack(plain, method, key, "kept safe", 1), ReadBackProblem::AnotherMessage);
    }
    KeyMaterial otherKey = key;
    otherKey[0] ^= 1;
    const Picture hidden = InsertCommand(original, "kept safe", 0, SteganoMethod::RandomX, key).picture;
    EXPECT_EQ(MessageReadBack(hidden, SteganoMethod::RandomX, otherKey, "kept safe", 0), ReadBackProblem::NoMessage);
}

} // namespace
