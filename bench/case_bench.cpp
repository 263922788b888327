// The case buttons at the size the window must take, in one run per text: four conversions of
// 1 GiB after it is loaded (each beside one memcpy of the file), the anonymous memory the
// document then holds beside the file, the converted text read out piece by piece as a save
// reads it (beside a memcpy of the stored bytes) and saved (beside write(2) + fdatasync(2) of the
// stored bytes). Its own program, so that no more than two copies of the file are in memory at
// once: the sample text is let go once the document holds it.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "document/document.h"
#include "mapping/mapped_file.h"
#include "mapping/write_all.h"
#include "support/support.h"

namespace filemap::bench {
namespace {

using document::Document;
using text::Encoding;

constexpr int kRepetitions = 5;

double milliseconds(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

// The median of kRepetitions runs of `work`, `between` run untimed before each.
double median_ms(
    const std::function<void()>& work, const std::function<void()>& between = [] {}) {
  std::vector<double> times;
  for (int i = 0; i < kRepetitions; ++i) {
    between();
    times.push_back(milliseconds(work));
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// The stored bytes of an unconverted text: one run, as a loaded file's pieces lie in one chunk.
std::string_view stored_run(const Document& document) {
  std::string_view run;
  int runs = 0;
  document.for_each_piece(0, document.size_bytes(), [&](std::string_view piece) {
    run = piece;
    ++runs;
  });
  return runs == 1 ? run : std::string_view();
}

void print_row(const std::string& what, double ours, const std::string& floor_name, double floor,
               const std::string& target) {
  std::printf("%-62s %9.2f ms  %-24s %9.2f ms  %7.3fx  %s\n", what.c_str(), ours,
              floor_name.c_str(), floor, ours / floor, target.c_str());
}

int run(Lines kind, Encoding encoding, const char* title, std::size_t size,
        const TempFolder& scratch) {
  std::printf("\n%s, %zu MiB\n", title, size / kMiB);
  const double rss_before = rss_anon_mib();
  std::string bytes = sample_lines(kind, size);
  const double memcpy_ms = std::min(median_ms([&] {
                                      const FreshMemory out = fresh_memory(size, Pages::kSmall);
                                      std::memcpy(out.get(), bytes.data(), size);
                                      benchmark::DoNotOptimize(out.get());
                                    }),
                                    median_ms([&] {
                                      const FreshMemory out = fresh_memory(size, Pages::kHuge);
                                      std::memcpy(out.get(), bytes.data(), size);
                                      benchmark::DoNotOptimize(out.get());
                                    }));
  Document document = load_in_blocks(bytes, encoding);
  std::string().swap(bytes);

  // Four clicks, as the user makes them: upper, lower, upper, lower.
  double clicks[4] = {};
  for (int i = 0; i < 4; ++i) {
    clicks[i] = milliseconds([&] {
      if (!(i % 2 == 0 ? document.to_upper() : document.to_lower())) {
        std::fprintf(stderr, "click %d converted nothing\n", i + 1);
        std::exit(1);
      }
    });
  }
  const double anonymous = rss_anon_mib() - rss_before;
  // The fourth click again, from the text after three.
  const double fourth =
      median_ms([&] { (void)document.to_lower(); }, [&] { (void)document.undo(); });
  for (int i = 0; i < 4; ++i) {
    print_row("click " + std::to_string(i + 1) + (i % 2 == 0 ? " (upper)" : " (lower)"), clicks[i],
              "memcpy of the file", memcpy_ms, i == 3 ? "<= 0.3x or <= 10 ms" : "");
  }
  print_row("the fourth click, median of " + std::to_string(kRepetitions), fourth,
            "memcpy of the file", memcpy_ms, "<= 0.3x or <= 10 ms");
  const double file_mib = static_cast<double>(size) / static_cast<double>(kMiB);
  std::printf("%-62s %9.0f MiB = %.3fx the file + %.0f MiB (<= 1.05x + 64 MB)\n",
              "anonymous memory after load and four clicks", anonymous, anonymous / file_mib,
              anonymous - file_mib);

  // Read out for a save: the converted text, beside a memcpy of the stored bytes.
  double read_out = 0;
  double copy = 0;
  {
    const FreshMemory out = fresh_memory(size, Pages::kSmall);
    std::memset(out.get(), 0, size);
    read_out = median_ms([&] {
      char* to = out.get();
      document.for_each_piece(0, document.size_bytes(), [&to](std::string_view piece) {
        std::memcpy(to, piece.data(), piece.size());
        to += piece.size();
      });
      benchmark::DoNotOptimize(out.get());
    });
    for (int i = 0; i < 4; ++i) {
      (void)document.undo();
    }
    const std::string_view stored = stored_run(document);
    copy = median_ms([&] {
      std::memcpy(out.get(), stored.data(), stored.size());
      benchmark::DoNotOptimize(out.get());
    });
  }
  print_row("read out the converted text piece by piece", read_out, "memcpy of the stored", copy,
            "<= 1.2x");

  // A save of the converted text, beside write(2) + fdatasync(2) of the stored bytes.
  const std::string path = scratch.file("case-save.txt");
  write_file(path, "");
  const std::string_view stored = stored_run(document);
  const auto redo_all = [&] {
    while (document.redo()) {
    }
  };
  const auto undo_all = [&] {
    while (document.undo()) {
    }
  };
  MappedFileState file;
  if (!open_file(file, path)) {
    std::fprintf(stderr, "open failed\n");
    return 1;
  }
  const auto pieces = [&document](const auto& take) {
    document.for_each_piece(0, document.size_bytes(), take);
  };
  bool saved = true;
  const double save_ms = median_ms(
      [&] {
        saved = saved && save_text(file, document.size_bytes(), pieces) == SaveOutcome::kWritten;
      },
      redo_all);
  const double floor_ms = median_ms(
      [&] {
        saved = saved && ::lseek(file.FileHandle, 0, SEEK_SET) == 0 &&
                write_all(file.FileHandle, stored) == stored.size() &&
                ::fdatasync(file.FileHandle) == 0;
      },
      undo_all);
  close_all(file);
  (void)std::remove(path.c_str());
  if (!saved) {
    std::fprintf(stderr, "a save did not write the whole text\n");
    return 1;
  }
  print_row("save of the converted text", save_ms, "write(2)+fdatasync(2)", floor_ms, "<= 1.2x");
  return 0;
}

}  // namespace
}  // namespace filemap::bench

int main() {
  using namespace filemap::bench;
  // FILEMAP_BENCH_CASE_MIB: the size in MiB (1024 unless told).
  const char* mib = std::getenv("FILEMAP_BENCH_CASE_MIB");
  const std::size_t size = (mib != nullptr ? std::stoul(mib) : 1024) * kMiB;
  const TempFolder scratch;
  std::printf(
      "each time is the median of %d runs; ratios are to a floor measured in the same run\n",
      kRepetitions);
  int failed = run(Lines::kCyrillicUtf8, filemap::text::Encoding::kUtf8, "UTF-8 Cyrillic lines",
                   size, scratch);
  failed |= run(Lines::kCyrillic1251, filemap::text::Encoding::kWindows1251,
                "windows-1251 Cyrillic lines", size, scratch);
  return failed;
}
