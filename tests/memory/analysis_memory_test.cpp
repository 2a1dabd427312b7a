/*
 * Runs one analysis again and again, each time letting one more allocation succeed before the rest
 * fail. Each run must either throw std::bad_alloc to the caller or give the same result as a run
 * with no failures.
 */
#include "analysis/detectability.h"
#include "failingnew.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <random>
#include <vector>

namespace {

TEST(AnalysisMemory, RunningOutAtAnyAllocationThrowsHereAndNeverEndsTheProcess)
{
    const int32_t width = 90;
    const int32_t height = 12; // twelve bands of a row each
    std::vector<uint32_t> words(std::size_t(width) * height);
    std::mt19937 random(3);
    // The value is at most 89 * 2 + 2 = 180, so it fits a byte, and the factor copies it into all
    // three colours.
    for (std::size_t i = 0; i < words.size(); ++i)
        words[i] = uint32_t((i % width) * 2 + random() % 3) * 0x010101u;
    const Detectability whole = AnalyseWords(words.data(), width, height, 1);
    for (int threads : {1, 4}) {
        SCOPED_TRACE(testing::Message() << threads << " threads");
        // A budget too large to run out, used only to count the calls of a whole pass.
        ArmFailingNew(1L << 40);
        (void)AnalyseWords(words.data(), width, height, threads);
        const long calls = DisarmFailingNew();
        ASSERT_GT(calls, 10);
        // With more threads the calls come in another order each run: a margin past the count seen.
        for (long budget = 0; budget <= calls + 8; ++budget) {
            SCOPED_TRACE(testing::Message() << "operator new fails after " << budget << " calls");
            Detectability seen;
            bool threw = false;
            // Armed only around the analysis, so that the test's own allocations are neither
            // counted nor refused.
            ArmFailingNew(budget);
            try {
                seen = AnalyseWords(words.data(), width, height, threads);
            } catch (const std::bad_alloc&) {
                threw = true;
            }
            DisarmFailingNew();
            if (!threw) {
                EXPECT_EQ(seen.weightedStego, whole.weightedStego);
                EXPECT_EQ(seen.samplePairs, whole.samplePairs);
                EXPECT_EQ(seen.sequentialSpan, whole.sequentialSpan);
            }
            if (budget >= calls && threads == 1) {
                EXPECT_FALSE(threw) << "the budget of a whole pass";
            }
        }
    }
}

} // namespace
