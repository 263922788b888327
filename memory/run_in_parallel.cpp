/*
 * Cuts work into jobs by size and runs them on helper threads and the caller's, falling back to
 * the caller when a thread or its memory cannot be had.
 */
#include "memory/run_in_parallel.h"

#include <algorithm>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace filemap::memory {

void run_in_parallel(std::size_t count, const std::function<void(std::size_t)>& job) {
  if (count == 0) {
    return;
  }
  // Their destructors join, which is what makes the return wait for the helpers.
  std::vector<std::jthread> helpers;
  std::size_t spawned = 1;
  try {
    helpers.reserve(count - 1);
    for (; spawned < count; ++spawned) {
      helpers.emplace_back(job, spawned);
    }
  } catch (const std::system_error&) {
  } catch (const std::bad_alloc&) {
  }
  for (std::size_t k = spawned; k < count; ++k) {
    job(k);
  }
  job(0);
}

std::size_t jobs_for(std::size_t bytes) {
  constexpr std::size_t kMinRun = std::size_t{1} << 20;
  constexpr std::size_t kMostThreads = 8;
  // One core is left to the window and the display server, for work done behind the window.
  const std::size_t cores = std::thread::hardware_concurrency();
  const std::size_t threads = std::clamp<std::size_t>(cores > 1 ? cores - 1 : 1, 1, kMostThreads);
  // On 4 cores, 2.5 MiB gives 2 jobs, 100 MiB gives 3, and under 1 MiB still gives 1.
  return std::clamp<std::size_t>(bytes / kMinRun, 1, threads);
}

}  // namespace filemap::memory
