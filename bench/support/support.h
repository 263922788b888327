// What every benchmark program here shares: a temporary folder for generated files (the tests'
// own), the sample texts, and a run of Google Benchmark that prints each figure beside its floor
// or peer (bench/README.md says what those words mean).
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "document/document.h"
#include "tests/support/temp_folder.h"
#include "text/codec.h"

namespace filemap::bench {

inline constexpr std::size_t kMiB = std::size_t{1} << 20;
inline constexpr double kNoTarget = std::numeric_limits<double>::infinity();

using filemap::testing::TempFolder;

enum class Lines { kLatin, kCyrillic1251, kCyrillicUtf8 };

// Exactly `size` bytes of mixed-case lines of words, the same on every run, with no zero byte.
[[nodiscard]] std::string sample_lines(Lines kind, std::size_t size);

// Fresh memory as malloc gives it, or for big sizes advised to huge pages (where the system offers
// them, faulting in 4 KiB pages costs more than filling them; where it hands freed memory back to
// a hypervisor, huge pages can cost more). A floor that takes a fresh buffer is measured both ways,
// so that the code measured cannot beat it by a better allocation.
struct FreeMemory {
  void operator()(char* memory) const { std::free(memory); }
};
using FreshMemory = std::unique_ptr<char[], FreeMemory>;
enum class Pages { kSmall, kHuge };
[[nodiscard]] FreshMemory fresh_memory(std::size_t size, Pages pages);

// The memcpy floors: the bytes copied into memory taken fresh each time (as a decode or a load
// must take its text), or into memory already touched (as a conversion in place writes).
void copy_to_fresh(benchmark::State& state, const std::string& bytes, Pages pages);
void copy_to_warm(benchmark::State& state, const std::string& bytes);

// Writes `copies` times the bytes into a new file; throws std::system_error when it cannot.
void write_file(const std::string& path, std::string_view bytes, std::size_t copies = 1);

// Registers a benchmark timed by the wall clock, in milliseconds.
benchmark::internal::Benchmark* add(const std::string& name,
                                    std::function<void(benchmark::State&)> body);

// One row of the report: the time of benchmark `ours` over that of the fastest of `references`
// (a floor that can be reached in more than one way is as low as the best of them).
struct Figure {
  std::string title;
  std::string ours;
  std::vector<std::string> references;  // named group/case/peer; the peer part is printed
  double max_ratio = kNoTarget;         // met when the ratio is at most this
};

// A target stated as "at least `times` faster than the reference".
[[nodiscard]] constexpr double faster_by(double times) {
  return 1.0 / times;
}

// Runs the registered benchmarks (Google Benchmark's flags apply and override the defaults here)
// and prints the figures, then the notes. Returns 0 when no benchmark failed.
int run_and_report(int argc, char** argv, const std::vector<Figure>& figures,
                   const std::vector<std::string>& notes);

// This process's anonymous resident memory (RssAnon from /proc/self/status), in MiB; 0 when
// the system does not tell.
[[nodiscard]] double rss_anon_mib();

// A document filled as map and read fills it: from `bytes`, a 4 MiB block at a time.
[[nodiscard]] document::Document load_in_blocks(const std::string& bytes, text::Encoding encoding);

}  // namespace filemap::bench
