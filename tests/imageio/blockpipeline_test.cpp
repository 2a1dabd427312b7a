// Blocks filled on a second thread and used on this one: each used once, in order, with what was filled into it; the
// first failure or exception on either side ends the run, and without a thread the outcome is the same.

#include "childprocess.h"
#include "imageio/blockpipeline.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>

namespace {

struct Outcome
{
    bool ok = false;
    std::string thrown;
    std::string used; // the blocks used, in order, as "k:value "
    bool operator==(const Outcome&) const = default;
};

// fill writes k's value through the whole buffer; use checks it is all there.
Outcome RunBlocks(int32_t count, int32_t failFill, int32_t failUse, int32_t throwAt)
{
    constexpr std::size_t kBytes = 4096;
    Outcome outcome;
    try {
        outcome.ok = RunPipelined(
            count, kBytes,
            [&](int32_t k, uint8_t* buffer) {
                if (k == throwAt)
                    throw std::runtime_error("fill threw");
                std::memset(buffer, k & 0xFF, kBytes);
                return k != failFill;
            },
            [&](int32_t k, const uint8_t* buffer) {
                for (std::size_t i = 0; i < kBytes; ++i)
                    if (buffer[i] != (k & 0xFF))
                        return false;
                outcome.used += std::to_string(k) + " ";
                return k != failUse;
            });
    } catch (const std::runtime_error& error) {
        outcome.thrown = error.what();
    }
    return outcome;
}

struct Case
{
    const char* what;
    int32_t count, failFill, failUse, throwAt;
    Outcome expected;
};

const Case kCases[] = {
    {"all blocks", 7, -1, -1, -1, {true, "", "0 1 2 3 4 5 6 "}},
    {"a single block", 1, -1, -1, -1, {true, "", "0 "}},
    {"no block", 0, -1, -1, -1, {true, "", ""}},
    {"fill fails at the first", 7, 0, -1, -1, {false, "", ""}},
    {"fill fails in the middle", 7, 3, -1, -1, {false, "", "0 1 2 "}},
    {"use fails in the middle", 7, -1, 2, -1, {false, "", "0 1 2 "}},
    {"use fails at the last", 7, -1, 6, -1, {false, "", "0 1 2 3 4 5 6 "}},
    {"fill throws in the middle", 7, -1, -1, 4, {false, "fill threw", "0 1 2 3 "}},
};

} // namespace

TEST(BlockPipeline, UsesEachBlockOnceInOrderAndStopsAtTheFirstFailure)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(RunBlocks(c.count, c.failFill, c.failUse, c.throwAt), c.expected);
    }
}

TEST(BlockPipeline, WithoutASecondThreadTheOutcomeIsTheSame)
{
    ChildLimits noThreads;
    noThreads.processes = 0;
    noThreads.timeoutSeconds = 60;
    const ChildRun run = RunInChild(
        [] {
            std::string wrong;
            for (const Case& c : kCases)
                if (!(RunBlocks(c.count, c.failFill, c.failUse, c.throwAt) == c.expected))
                    wrong += std::string(c.what) + "; ";
            return wrong;
        },
        true, noThreads);
    ASSERT_TRUE(run.exited) << run.output;
    EXPECT_EQ(run.output, "");
}
