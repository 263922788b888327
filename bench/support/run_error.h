// Why a benchmark run gave no time, the one place that knows how Google Benchmark says so: up to
// 1.7 (Debian 12) a run has `error_occurred` and `error_message`; from 1.8 (Debian 13 has 1.9)
// `skipped` and `skip_message`, set by SkipWithError and SkipWithMessage alike.
#pragma once

#include <optional>
#include <string>

namespace filemap::bench {

// A BenchmarkReporter::Run's error message, or nothing when it ran. A template, so that only the
// members of the installed version are named.
template <typename Run>
[[nodiscard]] std::optional<std::string> run_error(const Run& run) {
  if constexpr (requires { run.skip_message; }) {
    if (run.skipped) {
      return run.skip_message;
    }
  } else {
    if (run.error_occurred) {
      return run.error_message;
    }
  }
  return std::nullopt;
}

}  // namespace filemap::bench
