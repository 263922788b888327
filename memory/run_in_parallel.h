// Work spread over threads: each job of a long text's copy or conversion on a thread of its own.
#pragma once

#include <cstddef>
#include <functional>

namespace filemap::memory {

// Runs job(0) .. job(count - 1), each on a thread of its own where one can be had; the jobs no
// thread could be had for (short of memory or of processes) run on the caller's thread, as does
// job(0). Returns when every job has. A job must not throw.
void run_in_parallel(std::size_t count, const std::function<void(std::size_t)>& job);

// How many jobs a long text's work over `bytes` bytes is cut into: a run of at least 1 MiB is
// worth a thread of its own, more than 8 threads gain nothing on memory-bound work, and one core
// is left to the window.
[[nodiscard]] std::size_t jobs_for(std::size_t bytes);

}  // namespace filemap::memory
