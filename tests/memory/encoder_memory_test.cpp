#include "failingnew.h"
#include "imageio/pngbandcheck.h"
#include "imageio/pngencoder.h"
#include "support/noisepicture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

namespace {

struct Encoding
{
    bool ok = false;
    PngFailure error = PngFailure::None;
    std::vector<uint8_t> bytes;
    long calls = 0;
};

// Encodes with operator new failing from the (budget + 1)-th call on; nothing the test itself does is counted.
Encoding EncodeWithBudget(const Picture& picture, int threads, long budget)
{
    Encoding run;
    run.bytes.reserve(std::size_t(1) << 20); // the sink must not allocate
    PngOptions options;
    options.threads = threads;
    options.bandRows = 4;
    const PngSink sink = [&](const uint8_t* data, std::size_t size) {
        if (run.bytes.size() + size > run.bytes.capacity())
            return false;
        run.bytes.insert(run.bytes.end(), data, data + size);
        return true;
    };
    ArmFailingNew(budget);
    run.ok = EncodePng(picture, sink, &run.error, options);
    run.calls = DisarmFailingNew();
    return run;
}

TEST(PngEncoderMemory, RunningOutAtAnyAllocationIsReportedAndNeverEndsTheProcess)
{
    const Picture picture = NoisePicture(61, 40, 5); // ten bands of four rows
    for (int threads : {1, 4}) {
        SCOPED_TRACE(testing::Message() << threads << " threads");
        const Encoding whole = EncodeWithBudget(picture, threads, 1L << 40);
        ASSERT_TRUE(whole.ok) << int(whole.error);
        ASSERT_GT(whole.calls, 10);
        // With more threads the calls come in another order each run: a margin past the count seen.
        for (long budget = 0; budget <= whole.calls + 8; ++budget) {
            SCOPED_TRACE(testing::Message() << "operator new fails after " << budget << " calls");
            const Encoding run = EncodeWithBudget(picture, threads, budget);
            if (run.ok) {
                EXPECT_EQ(run.bytes, whole.bytes);
            } else {
                EXPECT_EQ(run.error, PngFailure::NoMemory);
            }
            if (budget >= whole.calls && threads == 1) {
                EXPECT_TRUE(run.ok) << "the budget of a whole encode";
            }
        }
    }
}

} // namespace

namespace {

// The read-back by bands under the same failing allocations: a clear "not the same" (the caller then reads the file
// as any PNG), never a hang or an end of the process, and "the same" again once the budget covers it.
TEST(PngBandCheckMemory, RunningOutAtAnyAllocationIsNotTheSame)
{
    const Picture picture = NoisePicture(61, 40, 7);
    std::vector<uint8_t> file;
    PngLayout layout;
    PngOptions options;
    options.bandRows = 4;
    PngFailure error = PngFailure::None;
    ASSERT_TRUE(EncodePng(
        picture,
        [&](const uint8_t* data, std::size_t size) {
            file.insert(file.end(), data, data + size);
            return true;
        },
        &error, options, &layout));
    const auto check = [&](int threads, long budget, long* calls) {
        std::size_t at = 0;
        const PngSource source = [&](uint8_t* to, std::size_t size) {
            const std::size_t n = std::min(size, file.size() - at);
            std::memcpy(to, file.data() + at, n);
            at += n;
            return n;
        };
        ArmFailingNew(budget);
        const bool same = OwnPngGivesBack(source, picture, layout, threads);
        *calls = DisarmFailingNew();
        return same;
    };
    for (int threads : {1, 4}) {
        SCOPED_TRACE(testing::Message() << threads << " threads");
        long whole = 0;
        ASSERT_TRUE(check(threads, 1L << 40, &whole));
        ASSERT_GT(whole, 10);
        // With more threads the calls come in another order each run: a margin past the count seen.
        for (long budget = 0; budget <= whole + 8; ++budget) {
            SCOPED_TRACE(testing::Message() << "operator new fails after " << budget << " calls");
            long calls = 0;
            const bool same = check(threads, budget, &calls);
            if (budget == 0) {
                EXPECT_FALSE(same);
            }
            if ((budget >= whole && threads == 1) || budget == whole + 8) {
                EXPECT_TRUE(same) << "the budget of a whole check";
            }
        }
    }
}

} // namespace
