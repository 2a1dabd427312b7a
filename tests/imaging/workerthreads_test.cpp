/*
 * Starts groups of threads that count their own runs, first in this process and then in a child
 * whose process limit is zero, where no thread can start. Each result comes back as one string,
 * because the child can hand over only its output.
 */
#include "imaging/workerthreads.h"

#include "support/childprocess.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <string>

namespace {

// What a group of up to five started: how many, and how often each index ran once it was joined.
std::string StartFive()
{
    // One counter more than there are threads, so work run with index 5 would show as a last count
    // other than 0.
    std::array<std::atomic<int>, 6> runs{};
    ThreadGroup group;
    const int started = group.Start(5, [&](int i) { ++runs[std::size_t(i)]; });
    group.Join();
    std::string seen = std::to_string(started) + ":";
    for (const std::atomic<int>& count : runs)
        seen += " " + std::to_string(count.load());
    return seen;
}

TEST(ThreadGroup, RunsEachStartedThreadsWorkOnceAndNothingWhereNoThreadCanStart)
{
    EXPECT_EQ(StartFive(), "5: 1 1 1 1 1 0");

    ChildLimits noThreads;
    noThreads.processes = 0;
    noThreads.timeoutSeconds = 60;
    const ChildRun run = RunInChild(
        [] {
            std::thread thread;
            const bool one = TryStartThread(thread, [] {});
            return StartFive() + (one || thread.joinable() ? "; a single thread started" : "");
        },
        true, noThreads);
    ASSERT_TRUE(run.exited) << run.output;
    EXPECT_EQ(run.output, "0: 0 0 0 0 0 0");
}

} // namespace
