#include "imaging/pagewarmer.h"

#include "imaging/workerthreads.h"

#include <algorithm>
#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {

// A huge page at a time: short enough for a stop to be heard soon, long enough for few system calls.
constexpr std::size_t kStep = std::size_t{2} << 20;
constexpr std::uintptr_t kPage = 4096;

void Warm(const std::vector<PageWarmer::Range>& ranges, const std::atomic<bool>& stop)
{
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    for (const PageWarmer::Range& range : ranges) {
        // Whole pages only: the first and last may be shared with other data, which populating leaves as it is.
        const std::uintptr_t first = reinterpret_cast<std::uintptr_t>(range.start) & ~(kPage - 1);
        const std::uintptr_t end =
            (reinterpret_cast<std::uintptr_t>(range.start) + range.bytes + kPage - 1) & ~(kPage - 1);
        for (std::uintptr_t done = 0; first + done < end;) {
            if (stop.load(std::memory_order_relaxed))
                return;
            const std::size_t length = std::min<std::uintptr_t>(kStep, end - first - done);
            const std::uintptr_t from = range.fromEnd ? end - done - length : first + done;
            // An older kernel refuses the advice: the decoder then faults the pages in itself.
            if (madvise(reinterpret_cast<void*>(from), length, MADV_POPULATE_WRITE) != 0)
                return;
            done += length;
        }
    }
#else
    (void)ranges;
    (void)stop;
#endif
}

} // namespace

bool PageWarmer::Start(std::vector<Range> ranges)
{
    Stop();
    m_stop.store(false);
    return TryStartThread(m_thread, [this, ranges = std::move(ranges)] { Warm(ranges, m_stop); });
}

void PageWarmer::Stop()
{
    if (!m_thread.joinable())
        return;
    m_stop.store(true);
    m_thread.join();
}
