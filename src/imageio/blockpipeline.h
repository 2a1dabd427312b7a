#pragma once

#include "imaging/workerthreads.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

// Files of at least this size go through a second thread: below it the thread costs more than it saves.
inline constexpr std::size_t kPipelineFrom = std::size_t{8} << 20;

// Runs fill(k, buffer) for the blocks k = 0 .. count - 1 on a second thread, a block ahead of use(k, buffer) on this
// one, the two taking turns with two buffers of bytes each: reading or converting the next block while the device
// takes this one. Where no thread can be had both run here, one after the other. The first of them to return false
// ends the run, and so does an exception from either (rethrown here after the second thread has ended): false then.
template <class Fill, class Use>
[[nodiscard]] bool RunPipelined(int32_t count, std::size_t bytes, Fill&& fill, Use&& use)
{
    const std::unique_ptr<uint8_t[]> buffers = std::make_unique_for_overwrite<uint8_t[]>(2 * bytes);
    const auto buffer = [&](int32_t k) { return buffers.get() + std::size_t(k % 2) * bytes; };
    std::mutex mutex;
    std::condition_variable changed;
    int32_t filled = 0; // blocks ready for use
    int32_t used = 0;   // blocks whose buffer is free again
    bool failed = false;
    std::exception_ptr thrown;
    std::thread worker;
    const bool started = TryStartThread(worker, [&] {
        for (int32_t k = 0; k < count; ++k) {
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [&] { return failed || k - used < 2; });
                if (failed)
                    return;
            }
            bool ok = false;
            try {
                ok = fill(k, buffer(k));
            } catch (...) {
                thrown = std::current_exception();
            }
            {
                const std::lock_guard lock(mutex);
                if (ok)
                    filled = k + 1;
                else
                    failed = true;
            }
            changed.notify_all();
            if (!ok)
                return;
        }
    });
    if (!started) {
        for (int32_t k = 0; k < count; ++k)
            if (!fill(k, buffer(k)) || !use(k, buffer(k)))
                return false;
        return true;
    }
    bool ok = true;
    try {
        for (int32_t k = 0; k < count && ok; ++k) {
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [&] { return failed || filled > k; });
                if (filled <= k) {
                    ok = false;
                    break;
                }
            }
            ok = use(k, buffer(k));
            {
                const std::lock_guard lock(mutex);
                if (ok)
                    used = k + 1;
                else
                    failed = true;
            }
            changed.notify_all();
        }
    } catch (...) {
        {
            const std::lock_guard lock(mutex);
            failed = true;
        }
        changed.notify_all();
        worker.join();
        throw;
    }
    worker.join();
    if (thrown)
        std::rethrow_exception(thrown);
    return ok && !failed;
}
