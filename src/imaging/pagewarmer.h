#pragma once

#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

/**
 * Faults in the fresh pages of buffers on a thread of its own, ahead of a decoder that fills them, so that the
 * kernel's zeroing of those pages overlaps the decoding instead of stalling it. Only advice: the contents are never
 * touched, and without the thread or the kernel's MADV_POPULATE_WRITE the decoder faults the pages in itself, with
 * the same result. Destroying the warmer stops it at its next step and waits for that step.
 */
class PageWarmer
{
public:
    struct Range
    {
        void* start = nullptr;
        std::size_t bytes = 0;
        /** From the last page down: for a buffer filled from its start at once, which then meets the warmer halfway. */
        bool fromEnd = false;
    };

    PageWarmer() = default;
    PageWarmer(const PageWarmer&) = delete;
    PageWarmer& operator=(const PageWarmer&) = delete;
    ~PageWarmer() { Stop(); }

    /** Warms the ranges in the order given; false when no thread could be had (nothing is warmed then). */
    bool Start(std::vector<Range> ranges);

    /** Stops at the next step and waits for that step; a warmer not started returns at once. */
    void Stop();

private:
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
