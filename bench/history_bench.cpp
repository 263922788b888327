// What the undo history keeps: 100,000 scattered one-character edits, each a step of its own, in
// a text of 1 GiB, with no limit, with the default one and with the 64 MiB floor. Prints the
// anonymous memory they add (RssAnon, after malloc has given back what it can) and the time per
// edit as a ratio to the run with no limit, the same edits in the same process.
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <limits>
#include <random>
#include <string>

#include "document/document.h"
#include "support/support.h"

namespace filemap::bench {
namespace {

using document::Document;
using text::Encoding;

constexpr std::size_t kGiB = 1024 * kMiB;
constexpr int kEdits = 100'000;

// What the allocator still holds of freed memory goes back first.
double rss_anon_trimmed_mib() {
  (void)malloc_trim(0);
  return rss_anon_mib();
}

Document load_1gib() {
  const std::string bytes = sample_lines(Lines::kCyrillicUtf8, kGiB);
  document::Loader loader(Encoding::kUtf8, bytes.size());
  loader.append(bytes);
  return loader.finish();
}

struct Run {
  double added_mib = 0;
  double left_mib = 0;  // still held once the document is gone
  double us_per_edit = 0;
  std::size_t kept = 0;
};

Run edit(const Document& text, std::size_t limit) {
  Run run;
  const double before = rss_anon_trimmed_mib();
  {
    Document document = text.snapshot();
    document.limit_history(limit);
    std::mt19937_64 random(7);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kEdits; ++i) {
      std::size_t at = random() % document.size_bytes();
      while (!document.is_char_boundary(at)) {
        ++at;
      }
      (void)document.insert(at, "x");
    }
    const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
    run.us_per_edit = took.count() / kEdits;
    run.kept = document.undo_steps();
    run.added_mib = rss_anon_trimmed_mib() - before;
  }
  run.left_mib = rss_anon_trimmed_mib() - before;
  return run;
}

}  // namespace
}  // namespace filemap::bench

int main() {
  using namespace filemap::bench;
  const Document text = load_1gib();
  const Run unlimited = edit(text, std::numeric_limits<std::size_t>::max());
  const std::size_t default_limit = Document::default_history_limit();
  const Run by_default = edit(text, default_limit);
  const Run at_floor = edit(text, std::size_t{64} << 20);
  std::printf("100,000 scattered one-character steps in 1 GiB of UTF-8 Cyrillic lines\n");
  std::printf("%-28s %10s %12s %12s %10s %8s\n", "history limit", "steps kept", "RssAnon +MiB",
              "left +MiB", "us/edit", "ratio");
  const auto row = [&unlimited](const std::string& name, const Run& run) {
    std::printf("%-28s %10zu %12.1f %12.1f %10.2f %8.2f\n", name.c_str(), run.kept, run.added_mib,
                run.left_mib, run.us_per_edit, run.us_per_edit / unlimited.us_per_edit);
  };
  row("none", unlimited);
  row("default (" + std::to_string(default_limit >> 20) + " MiB)", by_default);
  row("64 MiB", at_floor);
  return 0;
}
