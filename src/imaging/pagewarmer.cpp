#include "imaging/pagewarmer.h"

#include <algorithm>
#include <cstdint>
#include <system_error>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {

// A huge page at a time: short enough for a stop to be heard soon, long enough for few system calls.
constexpr std::size_t kStep = std::size_t{2} << 20;
constexpr std::uintptr_t kPage = 4096;

void Warm(const std::vector<std::pair<void*, std::size_t>>& ranges, const std::atomic<bool>& stop)
{
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    for (const auto& [start, bytes] : ranges) {
        // Whole pages only: the first and last may be shared with other data, which populating leaves as it is.
        std::uintptr_t from = reinterpret_cast<std::uintptr_t>(start) & ~(kPage - 1);
        const std::uintptr_t to = (reinterpret_cast<std::uintptr_t>(start) + bytes + kPage - 1) & ~(kPage - 1);
        while (from < to) {
            if (stop.load(std::memory_order_relaxed))
                return;
            const std::size_t length = std::min<std::uintptr_t>(kStep, to - from);
            // An older kernel refuses the advice: the decoder then faults the pages in itself.
            if (madvise(reinterpret_cast<void*>(from), length, MADV_POPULATE_WRITE) != 0)
                return;
            from += length;
        }
    }
#else
    (void)ranges;
    (void)stop;
#endif
}

} // namespace

bool PageWarmer::Start(std::vector<std::pair<void*, std::size_t>> ranges)
{
    Stop();
    m_stop.store(false);
    try {
        m_thread = std::thread([this, ranges = std::move(ranges)] { Warm(ranges, m_stop); });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void PageWarmer::Stop()
{
    if (!m_thread.joinable())
        return;
    m_stop.store(true);
    m_thread.join();
}
