// Where the Google Benchmark versions the benchmarks build with differ, the one place that knows:
// 1.7 (Debian 12) and 1.8 on (Debian 13 has 1.9), which names a run's error `skipped` and wants a
// unit on --benchmark_min_time. CMake tells it which version is installed.
#pragma once

#include <benchmark/benchmark.h>

#include <optional>
#include <string>
#include <string_view>

namespace filemap::bench {

// The run's error message, or nothing when it ran.
[[nodiscard]] std::optional<std::string> run_error(const benchmark::BenchmarkReporter::Run& run);

// --benchmark_min_time for a number of seconds, as the installed version reads it.
[[nodiscard]] std::string min_time_flag(std::string_view seconds);

}  // namespace filemap::bench
