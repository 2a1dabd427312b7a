// The page warmer only faults pages in: whatever the buffers hold, before, during and after, stays as written.

#include "imaging/pagewarmer.h"
#include "imaging/pixelwords.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

namespace {

uint32_t Pattern(std::size_t i)
{
    return static_cast<uint32_t>(i * 2654435761u) ^ 0x5A5A5A5Au;
}

TEST(PageWarmer, BuffersWrittenWhileItRunsKeepEveryWord)
{
    // Ranges that start and end inside pages whose other words are written before the warmer starts, and a range
    // written while the warmer is still at work on it.
    PixelWords words(std::size_t{12} << 20);
    const std::size_t headEnd = 1001;
    const std::size_t tailStart = words.size() - 777;
    for (std::size_t i = 0; i < headEnd; ++i)
        words[i] = Pattern(i);
    for (std::size_t i = tailStart; i < words.size(); ++i)
        words[i] = Pattern(i);
    {
        PageWarmer warmer;
        ASSERT_TRUE(warmer.Start({{words.data() + tailStart / 2, (tailStart - tailStart / 2) * 4, true},
                                  {words.data() + headEnd, (tailStart / 2 - headEnd) * 4, false}}));
        for (std::size_t i = headEnd; i < tailStart; ++i)
            words[i] = Pattern(i);
    }
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < words.size(); ++i)
        wrong += words[i] != Pattern(i);
    EXPECT_EQ(wrong, 0u);
}

TEST(PageWarmer, StopsAndRestartsAtAnyTime)
{
    PixelWords words(std::size_t{4} << 20, 7u);
    PageWarmer idle;
    idle.Stop(); // never started

    PageWarmer warmer;
    ASSERT_TRUE(warmer.Start({{words.data(), words.size() * 4}}));
    warmer.Stop();
    warmer.Stop();
    ASSERT_TRUE(warmer.Start({{words.data(), words.size() * 4}, {words.data(), 0}}));
    ASSERT_TRUE(warmer.Start({}));
    warmer.Stop();
    for (const uint32_t word : words)
        ASSERT_EQ(word, 7u);
}

} // namespace
