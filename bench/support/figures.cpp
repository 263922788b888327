/*
 * Runs the registered benchmarks and turns their raw repetitions into a table of ratios. Collector
 * gathers the seconds per iteration under each benchmark's name while Google Benchmark runs;
 * print_table then looks up a figure's names there, takes medians and divides. The names in a
 * Figure must therefore equal those given to add(), or the row reads "not run". A missed target
 * shows in the table but leaves the exit code alone.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <span>
#include <string>

#include "support/benchmark_version.h"
#include "support/support.h"

namespace filemap::bench {
namespace {

// Defaults for a run of a few minutes in all: repetitions interleaved at random, so a noisy
// neighbour slows a figure and its reference alike, and the median of them.
std::vector<std::string> default_flags() {
  return {"--benchmark_repetitions=5", min_time_flag("0.2"),
          "--benchmark_enable_random_interleaving=true"};
}

struct Result {
  std::vector<double> seconds;  // per iteration, one value per repetition
  std::string error;
};

// Takes a copy because it sorts. Needs at least one value, which missing() establishes before the
// calls here. An even count averages the middle two: 1, 2, 4, 10 gives 3.
double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

class Collector : public benchmark::BenchmarkReporter {
 public:
  bool ReportContext(const Context& context) override {
    PrintBasicContext(&GetOutputStream(), context);
    return true;
  }

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      // With repetitions the library also reports mean, median and deviation rows; taken as
      // samples they would distort the median.
      if (run.run_type != Run::RT_Iteration) {
        continue;
      }
      // function_name leaves out suffixes such as "/real_time", so the key is the name passed to
      // add(). The entry is created before the error check, so a failed benchmark is found too.
      Result& result = results_[run.run_name.function_name];
      if (const std::optional<std::string> error = run_error(run)) {
        result.error = *error;
      } else if (run.iterations > 0) {
        // The accumulated time covers the whole repetition: 0.24 s over 3 iterations is stored as
        // 0.08.
        result.seconds.push_back(run.real_accumulated_time / static_cast<double>(run.iterations));
      }
    }
  }

  [[nodiscard]] const Result* find(const std::string& name) const {
    const auto found = results_.find(name);
    return found == results_.end() ? nullptr : &found->second;
  }

  [[nodiscard]] const std::map<std::string, Result>& results() const { return results_; }

 private:
  std::map<std::string, Result> results_;
};

// "decode/cp1251/memcpy+THP" gives "memcpy+THP". Without a slash, npos + 1 wraps to 0 and the
// whole name is kept.
std::string peer_name(const std::string& benchmark) {
  return benchmark.substr(benchmark.rfind('/') + 1);
}

std::string target_text(double max_ratio) {
  if (std::isinf(max_ratio)) {
    return "-";
  }
  char text[48];
  // A ratio of 0.2 prints as "<= 0.200x (5x faster)".
  if (max_ratio < 1) {
    std::snprintf(text, sizeof text, "<= %.3fx (%gx faster)", max_ratio, 1 / max_ratio);
  } else {
    std::snprintf(text, sizeof text, "<= %.3fx", max_ratio);
  }
  return text;
}

// Why a benchmark gives no time, or an empty string when it does.
std::string missing(const Result* result) {
  // A null result is a benchmark that the filter left out. An error from one repetition outweighs
  // times from the others.
  if (result == nullptr || (result->error.empty() && result->seconds.empty())) {
    return "not run";
  }
  if (!result->error.empty()) {
    return "error: " + result->error;
  }
  return {};
}

void print_table(const Collector& collector, const std::vector<Figure>& figures) {
  int title_width = 6;
  for (const Figure& figure : figures) {
    title_width = std::max(title_width, static_cast<int>(figure.title.size()));
  }
  std::printf("\n%-*s %10s  %-16s %10s  %10s  %-22s %s\n", title_width, "figure", "ours ms", "peer",
              "peer ms", "ours/peer", "target", "");
  for (const Figure& figure : figures) {
    std::string why = missing(collector.find(figure.ours));
    std::string peer;
    double reference_time = std::numeric_limits<double>::infinity();
    for (const std::string& reference : figure.references) {
      const Result* result = collector.find(reference);
      // The first missing benchmark decides the row, and one missing reference is enough to leave
      // it without a ratio. While why is empty, result is known to be non-null with at least one
      // time.
      if (why.empty()) {
        why = missing(result);
      }
      if (why.empty() && median(result->seconds) < reference_time) {
        reference_time = median(result->seconds);
        peer = peer_name(reference);
      }
    }
    if (!why.empty()) {
      std::printf("%-*s %10s  %-16s %10s  %10s  %-22s %s\n", title_width, figure.title.c_str(), "",
                  peer_name(figure.references.front()).c_str(), "", "",
                  target_text(figure.max_ratio).c_str(), why.c_str());
      continue;
    }
    // With ours at 30 ms and references at 20 and 10 ms, the ratio is 3.000x against the 10 ms
    // one.
    const double ours_time = median(collector.find(figure.ours)->seconds);
    const double ratio = ours_time / reference_time;
    const char* verdict = std::isinf(figure.max_ratio) ? ""
                          : ratio <= figure.max_ratio  ? "met"
                                                       : "MISSED";
    std::printf("%-*s %10.3f  %-16s %10.3f  %9.3fx  %-22s %s\n", title_width, figure.title.c_str(),
                ours_time * 1e3, peer.c_str(), reference_time * 1e3, ratio,
                target_text(figure.max_ratio).c_str(), verdict);
  }
}

}  // namespace

benchmark::internal::Benchmark* add(const std::string& name,
                                    std::function<void(benchmark::State&)> body) {
  return benchmark::RegisterBenchmark(name.c_str(), std::move(body))
      ->UseRealTime()
      ->Unit(benchmark::kMillisecond);
}

int run_and_report(int argc, char** argv, const std::vector<Figure>& figures,
                   const std::vector<std::string>& notes) {
  std::vector<std::string> flags = default_flags();
  const std::span<char*> given(argv, static_cast<std::size_t>(argc));
  std::vector<char*> args{given.front()};
  // args points into these strings, so flags must not change or go away while args is in use. The
  // defaults come before the caller's flags, because the last value given for a flag wins.
  for (std::string& flag : flags) {
    args.push_back(flag.data());
  }
  // One by one: g++ 14 warns of a copy past the vector's end in a range insert here, wrongly.
  for (char* const arg : given.subspan(1)) {
    args.push_back(arg);
  }
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) {
    return 2;
  }

  Collector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  benchmark::Shutdown();

  bool failed = false;
  // Looks at what ran, so an error counts even in a benchmark that no figure names.
  for (const auto& [name, result] : collector.results()) {
    failed = failed || !result.error.empty();
  }
  print_table(collector, figures);
  std::printf("(wall-clock ms per operation, median of each benchmark's repetitions)\n");
  if (std::any_of(figures.begin(), figures.end(),
                  [](const Figure& figure) { return figure.references.size() > 1; })) {
    std::printf("(a floor is the faster of its ways: +THP took its fresh buffer in huge pages)\n");
  }
  for (const std::string& note : notes) {
    std::printf("note: %s\n", note.c_str());
  }
  std::fflush(stdout);
  return failed ? 1 : 0;
}

}  // namespace filemap::bench
