#pragma once

#include <functional>

/**
 * Runs task(k) for every k in 0 .. count-1, on this thread and up to threads - 1 others (0: one a core). The tasks
 * are handed out in order; a thread that cannot start leaves its share to those that did, so the outcome never
 * depends on how many ran.
 */
void RunTasks(int count, const std::function<void(int)>& task, int threads = 0);
