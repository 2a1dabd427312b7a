#pragma once

#include <cstddef>
#include <new>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

// A thread cannot start when the process may have no more (RLIMIT_NPROC) or no room is left for its stack or its
// state. Nothing here throws then: every caller does the work on the threads it has, down to the calling one alone,
// with the same result.

/**
 * Starts thread (not joinable) running f; false when no thread could be had, with f not run (it may have been moved
 * from) and thread as it was.
 */
template <class F> [[nodiscard]] bool TryStartThread(std::thread& thread, F&& f)
{
    try {
        thread = std::thread(std::forward<F>(f));
        return true;
    } catch (const std::system_error&) {
    } catch (const std::bad_alloc&) {
    }
    return false;
}

/** Threads that run one piece of work each, joined at the latest when the group ends. */
class ThreadGroup
{
public:
    ThreadGroup() = default;
    ThreadGroup(const ThreadGroup&) = delete;
    ThreadGroup& operator=(const ThreadGroup&) = delete;
    ~ThreadGroup() { Join(); }

    /**
     * Starts up to count threads, the i-th running a copy of work with i for i = 0, 1, ... in turn, and returns how
     * many started: fewer when the system gives no more. What work refers to must outlive the threads.
     */
    template <class Work> int Start(int count, const Work& work)
    {
        try {
            m_threads.reserve(m_threads.size() + std::size_t(count > 0 ? count : 0));
        } catch (const std::bad_alloc&) {
            return 0;
        }
        int started = 0;
        for (; started < count; ++started) {
            std::thread thread;
            if (!TryStartThread(thread, [work, started] { work(started); }))
                break;
            m_threads.push_back(std::move(thread)); // within the room reserved: does not throw
        }
        return started;
    }

    /** Waits for every thread started. */
    void Join()
    {
        for (std::thread& thread : m_threads)
            thread.join();
        m_threads.clear();
    }

private:
    std::vector<std::thread> m_threads;
};
