#include "fixtures.h"
#include "stegano/commands.h"
#include "stegano/wipes.h"

#include <gtest/gtest.h>

namespace {

using fixtures::RandomKey;

TEST(DescribeCapacity, NamesTheSizeBothLimitsAndTheMessagesShare)
{
    const std::string head = "Picture: 100 x 100 pixels\nNaive holds up to 3325 bytes, Random X up to 2325\n"
                             "Adaptive holds up to 913 bytes, recommended up to 116\n";
    const struct
    {
        int32_t w, h;
        int64_t n;
        SteganoMethod method;
        char separator;
        std::string text;
        bool fits;
    } cases[] = {
        {100, 100, 5, SteganoMethod::Naive, '.', head + "Message: 5 bytes, 0.33% of Naive", true},
        {100, 100, 5, SteganoMethod::RandomX, ',', head + "Message: 5 bytes, 0,47% of Random X", true},
        {100, 100, 1, SteganoMethod::Naive, '.', head + "Message: 1 byte, 0.21% of Naive", true},
        {100, 100, 3325, SteganoMethod::Naive, '.', head + "Message: 3325 bytes, 1E2% of Naive", true},
        {100, 100, 3326, SteganoMethod::Naive, '.', head + "Message: 3326 bytes, too big for Naive (at most 3325)",
         false},
        {100, 100, 2326, SteganoMethod::RandomX, '.', head + "Message: 2326 bytes, too big for Random X (at most 2325)",
         false},
        {100, 100, 0, SteganoMethod::RandomX, '.', head + "Message: 0 bytes", true},
        {100, 100, 913, SteganoMethod::Adaptive, '.', head + "Message: 913 bytes, 1E2% of Adaptive", true},
        {100, 100, 914, SteganoMethod::Adaptive, '.', head + "Message: 914 bytes, too big for Adaptive (at most 913)",
         false},
        {0, 0, 5, SteganoMethod::Naive, '.', "No picture loaded\nMessage: 5 bytes", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const CapacityReport report = DescribeCapacity(c.w, c.h, c.n, c.method, c.separator);
        EXPECT_EQ(report.text, c.text);
        EXPECT_EQ(report.fits, c.fits);
    }
}

TEST(DescribeCapacity, FitsExactlyWhenInsertAdmitsTheMessage)
{
    std::mt19937 rng(5);
    const Picture picture = NoisePicture(30, 7, rng);
    for (SteganoMethod method : {SteganoMethod::Naive, SteganoMethod::RandomX, SteganoMethod::Adaptive}) {
        for (int64_t n = 1; n < 80; ++n) {
            const bool admitted =
                InsertCommand(picture, std::string(static_cast<std::size_t>(n), 'x'), 0, method, RandomKey(rng), '.')
                    .ok;
            EXPECT_EQ(DescribeCapacity(30, 7, n, method, '.').fits, admitted) << MethodName(method) << ' ' << n;
        }
    }
}

TEST(ReadBackProblem, SaysWhetherTheMessageComesBack)
{
    std::mt19937 rng(6);
    const KeyMaterial key = RandomKey(rng);
    const Picture original = NoisePicture(60, 60, rng);
    for (SteganoMethod method : {SteganoMethod::Naive, SteganoMethod::RandomX}) {
        SCOPED_TRACE(MethodName(method));
        const Picture hidden = InsertCommand(original, "kept safe", 1, method, key, '.').picture;
        const Picture other = InsertCommand(original, "something else", 1, method, key, '.').picture;
        const Picture plain = InsertCommand(original, "kept safe", 0, method, key, '.').picture;
        EXPECT_EQ(ReadBackProblem(hidden, method, key, "kept safe", 1), "");
        EXPECT_EQ(ReadBackProblem(ClearToZeroCommand(hidden).picture, method, key, "kept safe", 1),
                  "no message is found in it");
        EXPECT_EQ(ReadBackProblem(other, method, key, "kept safe", 1), "it gives back another message");
        EXPECT_EQ(ReadBackProblem(plain, method, key, "kept safe", 1), "it gives back another message");
    }
    KeyMaterial otherKey = key;
    otherKey[0] ^= 1;
    const Picture hidden = InsertCommand(original, "kept safe", 0, SteganoMethod::RandomX, key, '.').picture;
    EXPECT_EQ(ReadBackProblem(hidden, SteganoMethod::RandomX, otherKey, "kept safe", 0), "no message is found in it");
}

} // namespace
