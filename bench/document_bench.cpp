// The memo's store at the sizes the window must take: filling it block by block, case
// conversion, reading it out for a save, and edits and lookups deep inside 1 GiB. The case
// buttons at 1 GiB, with the memory they keep and a save after them, are case_bench's.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <tuple>
#include <vector>

#include "document/document.h"
#include "editing/segments.h"
#include "support/support.h"
#include "text/codec.h"
#include "text/detail/byte_forms.h"

namespace filemap::bench {
namespace {

using document::Document;
using text::Encoding;

constexpr std::size_t kGiB = 1024 * kMiB;
constexpr int kEditsPerPass = 1000;
// The own view's rows in a tall window of one-line segments.
constexpr int kScreenRows = 60;

void build_from_blocks(benchmark::State& state, const std::string& bytes, Encoding encoding) {
  for (auto _ : state) {
    const Document document = load_in_blocks(bytes, encoding);
    benchmark::DoNotOptimize(document.line_count());
  }
}

// Upper, then lower, then upper: every pass changes letters, and lays the conversion over every
// piece; the step before is let go untimed.
void convert_case(benchmark::State& state, const std::string& bytes, Encoding encoding) {
  Document document = load_in_blocks(bytes, encoding);
  bool upper = true;
  for (auto _ : state) {
    const auto change = upper ? document.to_upper() : document.to_lower();
    if (!change) {
      state.SkipWithError("nothing converted");
      break;
    }
    state.PauseTiming();
    document.clear_history();
    upper = !upper;
    state.ResumeTiming();
  }
}

// The text/ kernel alone over one warm string, in place: what the store's conversion adds to.
void kernel_in_place(benchmark::State& state, const std::string& bytes, Encoding encoding) {
  std::string work = bytes;
  bool upper = true;
  for (auto _ : state) {
    if (upper) {
      text::to_upper(work, encoding);
    } else {
      text::to_lower(work, encoding);
    }
    upper = !upper;
    benchmark::DoNotOptimize(work.data());
    benchmark::ClobberMemory();
  }
}

void read_out(benchmark::State& state, const Document& document) {
  std::string out(document.size_bytes(), '\0');
  for (auto _ : state) {
    char* to = out.data();
    document.for_each_piece(0, document.size_bytes(), [&to](std::string_view piece) {
      std::memcpy(to, piece.data(), piece.size());
      to += piece.size();
    });
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
}

// One character typed at each of kEditsPerPass random places.
void random_inserts(benchmark::State& state, Document& document) {
  std::mt19937_64 random(7);
  for (auto _ : state) {
    for (int i = 0; i < kEditsPerPass; ++i) {
      std::size_t at = random() % document.size_bytes();
      while (!document.is_char_boundary(at)) {
        ++at;
      }
      (void)document.insert(at, "x");
    }
    state.PauseTiming();
    document.clear_history();
    state.ResumeTiming();
  }
}

template <typename Lookup>
void random_lookups(benchmark::State& state, Lookup lookup) {
  std::mt19937_64 random(11);
  for (auto _ : state) {
    std::size_t sum = 0;
    for (int i = 0; i < kEditsPerPass; ++i) {
      sum += lookup(random());
    }
    benchmark::DoNotOptimize(sum);
  }
}

// The first part of a text as map and read shows it, with `steps` characters typed into it one
// undo step each, at random places and the last one a CR at its end.
Document typed_into(std::string_view first, Encoding encoding, int steps) {
  Document document = Document::from_bytes(encoding, first);
  std::mt19937_64 random(13);
  for (int i = 0; i + 1 < steps; ++i) {
    std::size_t at = random() % document.size_bytes();
    while (!document.is_char_boundary(at)) {
      ++at;
    }
    (void)document.insert(at, "x");
  }
  (void)document.insert(document.size_bytes(), "\r");
  return document;
}

// The rest (a snapshot of it, sharing its pieces) appended to a fresh copy of the first part.
void append_rest(benchmark::State& state, std::string_view first, Encoding encoding, int steps,
                 const Document& rest) {
  for (auto _ : state) {
    state.PauseTiming();
    Document document = typed_into(first, encoding, steps);
    Document appended = rest.snapshot();
    state.ResumeTiming();
    document.append(std::move(appended));
    benchmark::DoNotOptimize(document.line_count());
    state.PauseTiming();
    document = Document();
    state.ResumeTiming();
  }
}

// The yardstick for single operations: copying one 64 KiB piece.
void copy_one_piece(benchmark::State& state) {
  std::string from(std::size_t{64} * 1024, 'a');
  std::string to(from.size(), '\0');
  for (auto _ : state) {
    for (int i = 0; i < kEditsPerPass; ++i) {
      std::memcpy(to.data(), from.data(), from.size());
      benchmark::ClobberMemory();
    }
  }
}

}  // namespace
}  // namespace filemap::bench

int main(int argc, char** argv) {
  using namespace filemap::bench;
  const std::string lines_1g = sample_lines(Lines::kCyrillicUtf8, kGiB);
  const std::string lines_256m = lines_1g.substr(0, 256 * kMiB - 7);
  std::vector<Figure> figures;

  for (const auto& [name, bytes] :
       {std::pair{"256MiB", &lines_256m}, std::pair{"1GiB", &lines_1g}}) {
    const std::string group = std::string("build/") + name + "/";
    const std::string* text = bytes;
    add(group + "ours", [text](benchmark::State& s) {
      build_from_blocks(s, *text, Encoding::kUtf8);
    })->Iterations(2);
    add(group + "memcpy", [text](benchmark::State& s) {
      copy_to_fresh(s, *text, Pages::kSmall);
    })->Iterations(2);
    add(group + "memcpy+THP", [text](benchmark::State& s) {
      copy_to_fresh(s, *text, Pages::kHuge);
    })->Iterations(2);
    figures.push_back({std::string("fill from 4 MiB blocks, UTF-8 Cyrillic lines, ") + name,
                       group + "ours",
                       {group + "memcpy", group + "memcpy+THP"},
                       1.5});
  }

  // The case figures' size in MiB: FILEMAP_BENCH_CASE_MIB (256 unless told; 1024 is the size
  // the window must take).
  const char* case_mib = std::getenv("FILEMAP_BENCH_CASE_MIB");
  const std::size_t case_size = (case_mib != nullptr ? std::stoul(case_mib) : 256) * kMiB;
  const std::string case_name = std::to_string(case_size / kMiB) + "MiB";
  const std::string case_latin = sample_lines(Lines::kLatin, case_size);
  const std::string case_utf8 = case_size <= lines_1g.size()
                                    ? lines_1g.substr(0, case_size - 7)
                                    : sample_lines(Lines::kCyrillicUtf8, case_size);
  const std::string case_cp1251 = sample_lines(Lines::kCyrillic1251, case_size);
  for (const auto& [name, bytes, encoding, title_kind] :
       {std::tuple{"ascii", &case_latin, Encoding::kUtf8, "ASCII lines"},
        std::tuple{"utf8", &case_utf8, Encoding::kUtf8, "UTF-8 Cyrillic"},
        std::tuple{"cp1251", &case_cp1251, Encoding::kWindows1251, "windows-1251 Cyrillic"}}) {
    const std::string group = std::string("case/") + name + "-" + case_name + "/";
    const std::string* text = bytes;
    const Encoding letters = encoding;
    add(group + "ours", [text, letters](benchmark::State& s) { convert_case(s, *text, letters); });
    add(group + "memcpy", [text](benchmark::State& s) { copy_to_fresh(s, *text, Pages::kSmall); });
    add(group + "memcpy+THP",
        [text](benchmark::State& s) { copy_to_fresh(s, *text, Pages::kHuge); });
    add(group + "kernel-in-place",
        [text, letters](benchmark::State& s) { kernel_in_place(s, *text, letters); });
    const std::string size_name = std::to_string(case_size / kMiB) + " MiB";
    const std::string title = std::string("upper/lower case, ") + title_kind + ", " + size_name;
    figures.push_back({title, group + "ours", {group + "memcpy", group + "memcpy+THP"}, 0.3});
    figures.push_back({title, group + "ours", {group + "kernel-in-place"}, kNoTarget});
  }

  const Document document_256m = load_in_blocks(lines_256m, Encoding::kUtf8);
  add("read-out/256MiB/ours", [&](benchmark::State& s) { read_out(s, document_256m); });
  add("read-out/256MiB/memcpy", [&](benchmark::State& s) { copy_to_warm(s, lines_256m); });
  figures.push_back({"read out piece by piece, 256 MiB",
                     "read-out/256MiB/ours",
                     {"read-out/256MiB/memcpy"},
                     1.2});

  Document document_1g = load_in_blocks(lines_1g, Encoding::kUtf8);
  add("piece/64KiB/memcpy", copy_one_piece);
  add("edit/1GiB/ours", [&](benchmark::State& s) { random_inserts(s, document_1g); });
  add("line-of-byte/1GiB/ours", [&](benchmark::State& s) {
    random_lookups(
        s, [&](std::uint64_t r) { return document_1g.line_of_byte(r % document_1g.size_bytes()); });
  });
  add("line-start/1GiB/ours", [&](benchmark::State& s) {
    random_lookups(s, [&](std::uint64_t r) {
      return document_1g.byte_of_line_start(r % document_1g.line_count());
    });
  });
  for (const auto& [title, ours] :
       {std::pair{"1000 characters typed at random places, 1 GiB", "edit/1GiB/ours"},
        std::pair{"1000 line_of_byte at random, 1 GiB", "line-of-byte/1GiB/ours"},
        std::pair{"1000 byte_of_line_start at random, 1 GiB", "line-start/1GiB/ours"}}) {
    figures.push_back({title, ours, {"piece/64KiB/memcpy"}, kNoTarget});
  }

  // Lines of one, two and 64 bytes, the break last: each piece holds 64 Ki, 32 Ki, 1 Ki breaks.
  std::vector<std::unique_ptr<const Document>> short_lines;
  for (const std::size_t length : {std::size_t{1}, std::size_t{2}, std::size_t{64}}) {
    std::string line(length - 1, 'x');
    line += '\n';
    std::string bytes;
    bytes.reserve(64 * kMiB);
    while (bytes.size() < 64 * kMiB) {
      bytes += line;
    }
    const Document& document = *short_lines.emplace_back(
        std::make_unique<const Document>(load_in_blocks(bytes, Encoding::kUtf8)));
    const std::string name = "line-start/" + std::to_string(length) + "-byte-lines/ours";
    add(name, [&document](benchmark::State& s) {
      random_lookups(s, [&](std::uint64_t r) {
        return document.byte_of_line_start(r % document.line_count());
      });
    });
    figures.push_back(
        {"1000 byte_of_line_start at random, 64 MiB of " + std::to_string(length) + "-byte lines",
         name,
         {"piece/64KiB/memcpy"},
         kNoTarget});
  }
  // What the own view finds for a screen: the segment at a place, and the next ones down.
  const Document& one_byte_lines = *short_lines.front();
  add("screen-segments/1-byte-lines/ours", [&](benchmark::State& s) {
    random_lookups(s, [&](std::uint64_t r) {
      filemap::editing::Segment segment =
          filemap::editing::segment_at(one_byte_lines, r % one_byte_lines.size_bytes());
      for (int row = 1; row < kScreenRows; ++row) {
        const auto next = filemap::editing::segment_after(one_byte_lines, segment);
        if (!next) {
          break;
        }
        segment = *next;
      }
      return segment.end;
    });
  })->Iterations(2);
  figures.push_back({"1000 screens of " + std::to_string(kScreenRows) +
                         " segments at random, 64 MiB of 1-byte lines",
                     "screen-segments/1-byte-lines/ours",
                     {"piece/64KiB/memcpy"},
                     kNoTarget});

  // The rest of a 1 GiB file after its first MiB, as map and read appends it; windows-1251 as a
  // whole, its first part kUtf8 becomes windows-1251 (or a UTF-8 rest is counted by bytes).
  const std::string_view first_mib(lines_1g.data(), lines_1g.rfind('\n', kMiB) + 1);
  add("append/1GiB/ours", [&](benchmark::State& s) {
    append_rest(s, first_mib, Encoding::kUtf8, 100, document_1g);
  })->Iterations(20);
  add("append/1GiB-cp1251-rest/ours", [&](benchmark::State& s) {
    const Document rest = load_in_blocks(lines_1g, Encoding::kWindows1251);
    append_rest(s, first_mib, Encoding::kUtf8, 100, rest);
  })->Iterations(20);
  add("append/1GiB-utf8-rest-to-cp1251/ours", [&](benchmark::State& s) {
    append_rest(s, first_mib, Encoding::kWindows1251, 100, document_1g);
  })->Iterations(20);
  // The history's side at its largest: 1000 steps over 1 GiB, each a tree of its own.
  add("append/to-1GiB-1000-steps/ours", [&](benchmark::State& s) {
    const Document rest = Document::from_bytes(Encoding::kUtf8, first_mib);
    for (auto _ : s) {
      s.PauseTiming();
      Document document = document_1g.snapshot();
      for (int i = 0; i < kEditsPerPass; ++i) {
        std::size_t at = document.size_bytes() / kEditsPerPass * i;
        while (!document.is_char_boundary(at)) {
          ++at;
        }
        (void)document.insert(at, "x");
      }
      Document appended = rest.snapshot();
      s.ResumeTiming();
      document.append(std::move(appended));
      benchmark::DoNotOptimize(document.line_count());
      s.PauseTiming();
      document = Document();
      s.ResumeTiming();
    }
  })->Iterations(5);
  for (const auto& [title, ours] :
       {std::pair{"append 1 GiB to 1 MiB typed into 100 times", "append/1GiB/ours"},
        std::pair{"the same, windows-1251 rest: the first part becomes windows-1251",
                  "append/1GiB-cp1251-rest/ours"},
        std::pair{"the same, UTF-8 rest of windows-1251: its counts become bytes",
                  "append/1GiB-utf8-rest-to-cp1251/ours"},
        std::pair{"append 1 MiB to 1 GiB typed into 1000 times",
                  "append/to-1GiB-1000-steps/ours"}}) {
    figures.push_back({title, ours, {"piece/64KiB/memcpy"}, kNoTarget});
  }

  return run_and_report(
      argc, argv, figures,
      {"single operations are timed 1000 at a time beside 1000 copies of one 64 KiB piece"});
}
