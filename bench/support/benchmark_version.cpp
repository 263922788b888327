#include "support/benchmark_version.h"

namespace filemap::bench {

std::optional<std::string> run_error(const benchmark::BenchmarkReporter::Run& run) {
#if FILEMAP_BENCHMARK_1_8
  // SkipWithError and SkipWithMessage alike; the benchmarks here only skip on an error.
  if (run.skipped) {
    return run.skip_message;
  }
#else
  if (run.error_occurred) {
    return run.error_message;
  }
#endif
  return std::nullopt;
}

std::string min_time_flag(std::string_view seconds) {
  std::string flag = "--benchmark_min_time=";
  flag += seconds;
#if FILEMAP_BENCHMARK_1_8
  // A plain number is still read as seconds, with a complaint on every run.
  flag += 's';
#endif
  return flag;
}

}  // namespace filemap::bench
