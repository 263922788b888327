// Decoding a file's bytes for the memo, and case conversion, beside glibc, GLib and plain loops.
#include <glib.h>
#include <iconv.h>

#include <array>
#include <cstring>
#include <tuple>

#include "support/support.h"
#include "text/codec.h"
#include "text/detail/byte_forms.h"

namespace filemap::bench {
namespace {

using text::Encoding;

// Three samples of this size stay in memory for the whole run, 192 MiB before any output or
// working copy.
constexpr std::size_t kSize = 64 * kMiB;

// decode() works out the encoding from the bytes. A different answer would mean that another
// conversion was timed, so it becomes an error rather than a figure.
void decode_expecting(benchmark::State& state, const std::string& bytes, Encoding expected) {
  for (auto _ : state) {
    const text::Decoded decoded = text::decode(bytes);
    benchmark::DoNotOptimize(decoded.utf8.data());
    if (decoded.encoding != expected) {
      state.SkipWithError("decoded as the other encoding");
      break;
    }
  }
}

// The output has room for the widest windows-1251 characters (three UTF-8 bytes) and is taken
// fresh from malloc each time, as a program calling iconv takes it.
void iconv_from_cp1251(benchmark::State& state, const std::string& bytes) {
  // Opened once, outside the loop, so the table lookup and setup are not timed.
  const iconv_t converter = iconv_open("UTF-8", "CP1251");
  // NOLINTNEXTLINE(performance-no-int-to-ptr): iconv_open's error value
  if (converter == reinterpret_cast<iconv_t>(-1)) {
    state.SkipWithError("iconv has no CP1251");
    return;
  }
  for (auto _ : state) {
    // iconv advances the pointers and counts it is given, so they are set afresh for each pass.
    std::size_t out_left = bytes.size() * 3;
    const auto out = fresh_memory(out_left, Pages::kSmall);
    char* in = const_cast<char*>(bytes.data());
    std::size_t in_left = bytes.size();
    char* to = out.get();
    // Puts the converter back in its initial state before it is used on the text again.
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    if (iconv(converter, &in, &in_left, &to, &out_left) == static_cast<std::size_t>(-1)) {
      state.SkipWithError("iconv failed");
      break;
    }
    benchmark::DoNotOptimize(out.get());
    benchmark::ClobberMemory();
  }
  iconv_close(converter);
}

// This peer only checks the bytes and produces no text. Given an explicit length, g_utf8_validate
// rejects zero bytes, which the samples do not contain.
void glib_validate(benchmark::State& state, const std::string& bytes) {
  for (auto _ : state) {
    // Not const: the compiler may see through DoNotOptimize of a constant (Google Benchmark 1.8
    // deprecates that form).
    gboolean valid = g_utf8_validate(bytes.data(), static_cast<gssize>(bytes.size()), nullptr);
    benchmark::DoNotOptimize(valid);
    if (!valid) {
      state.SkipWithError("not UTF-8");
      break;
    }
  }
}

// Every pass converts the text as it was generated; putting it back is not timed.
template <typename Convert>
void convert_in_place(benchmark::State& state, const std::string& sample, Convert convert) {
  // convert must keep the length: the next pass copies sample.size() bytes into work without
  // resizing it.
  std::string work = sample;
  for (auto _ : state) {
    state.PauseTiming();
    std::memcpy(work.data(), sample.data(), sample.size());
    state.ResumeTiming();
    convert(work);
    benchmark::DoNotOptimize(work.data());
    benchmark::ClobberMemory();
  }
}

// What GNU tr does: one load from a 256-entry table per byte.
using Table = std::array<unsigned char, 256>;

// Covers the letters the samples hold. a..z and 0xE0..0xFF lie 0x20 above their capitals, so 0xE1
// becomes 0xC1; ё is only 0x10 above Ё and gets its own entry.
Table upper_table_1251() {
  Table table{};
  for (unsigned c = 0; c < table.size(); ++c) {
    const bool lower = (c >= 'a' && c <= 'z') || c >= 0xE0;
    table[c] = static_cast<unsigned char>(lower ? c - 0x20 : c);
  }
  table[0xB8] = 0xA8;
  return table;
}

void translate(std::string& bytes, const Table& table) {
  for (char& c : bytes) {
    // Without the cast, bytes from 0x80 up would be negative indexes where char is signed.
    c = static_cast<char>(table[static_cast<unsigned char>(c)]);
  }
}

using Conversion = bool (*)(std::string&, Encoding);

// GLib returns a newly allocated string, so its allocation and release are part of the time,
// unlike the in-place conversions it is compared with.
void glib_case(benchmark::State& state, const std::string& bytes,
               gchar* (*convert)(const gchar*, gssize)) {
  for (auto _ : state) {
    gchar* out = convert(bytes.data(), static_cast<gssize>(bytes.size()));
    benchmark::DoNotOptimize(out);
    g_free(out);
  }
}

}  // namespace
}  // namespace filemap::bench

int main(int argc, char** argv) {
  using namespace filemap::bench;
  using filemap::text::Encoding;
  // add() only registers a body; it runs inside run_and_report at the end of main. The samples,
  // the table and the names must live until then, which lets the lambdas hold references to them.
  const std::string cyrillic_1251 = sample_lines(Lines::kCyrillic1251, kSize);
  const std::string latin = sample_lines(Lines::kLatin, kSize);
  const std::string cyrillic_utf8 = sample_lines(Lines::kCyrillicUtf8, kSize);
  const Table upper_1251 = upper_table_1251();
  std::vector<Figure> figures;

  add("decode/cp1251/ours",
      [&](benchmark::State& s) { decode_expecting(s, cyrillic_1251, Encoding::kWindows1251); });
  add("decode/cp1251/iconv", [&](benchmark::State& s) { iconv_from_cp1251(s, cyrillic_1251); });
  add("decode/cp1251/memcpy",
      [&](benchmark::State& s) { copy_to_fresh(s, cyrillic_1251, Pages::kSmall); });
  add("decode/cp1251/memcpy+THP",
      [&](benchmark::State& s) { copy_to_fresh(s, cyrillic_1251, Pages::kHuge); });
  // The same measurement serves two rows. Here the bar is a ratio of 1/3: with iconv at 300 ms,
  // ours may take 100.
  figures.push_back({"decode windows-1251 Cyrillic, 64 MiB",
                     "decode/cp1251/ours",
                     {"decode/cp1251/iconv"},
                     faster_by(3)});
  // The faster of the two copies counts: at 20 and 15 ms, ours may take 60.
  figures.push_back({"decode windows-1251 Cyrillic, 64 MiB",
                     "decode/cp1251/ours",
                     {"decode/cp1251/memcpy", "decode/cp1251/memcpy+THP"},
                     4});

  add("decode/utf8/ours",
      [&](benchmark::State& s) { decode_expecting(s, cyrillic_utf8, Encoding::kUtf8); });
  add("decode/utf8/g_utf8_validate", [&](benchmark::State& s) { glib_validate(s, cyrillic_utf8); });
  add("decode/utf8/memcpy",
      [&](benchmark::State& s) { copy_to_fresh(s, cyrillic_utf8, Pages::kSmall); });
  add("decode/utf8/memcpy+THP",
      [&](benchmark::State& s) { copy_to_fresh(s, cyrillic_utf8, Pages::kHuge); });
  // A bar of 1 asks the decode to take no longer than GLib's check alone.
  figures.push_back(
      {"decode UTF-8 Cyrillic, 64 MiB", "decode/utf8/ours", {"decode/utf8/g_utf8_validate"}, 1});
  figures.push_back({"decode UTF-8 Cyrillic, 64 MiB",
                     "decode/utf8/ours",
                     {"decode/utf8/memcpy", "decode/utf8/memcpy+THP"},
                     4});

  for (const auto& [title, group, sample] :
       {std::tuple{"upper windows-1251 Cyrillic, 64 MiB", "case/cp1251-cyrillic", &cyrillic_1251},
        std::tuple{"upper windows-1251 Latin, 64 MiB", "case/cp1251-latin", &latin}}) {
    const std::string name = group;
    // The bodies run after this loop has ended, so they copy this pointer; the string it points to
    // belongs to main.
    const std::string* const text = sample;
    add(name + "/ours", [text](benchmark::State& s) {
      convert_in_place(s, *text, [](std::string& bytes) {
        filemap::text::to_upper(bytes, Encoding::kWindows1251);
      });
    });
    add(name + "/table-loop", [text, &upper_1251](benchmark::State& s) {
      convert_in_place(s, *text, [&](std::string& bytes) { translate(bytes, upper_1251); });
    });
    // The conversion writes over memory already touched, so its floor is the warm copy rather than
    // a fresh one.
    add(name + "/memcpy", [text](benchmark::State& s) { copy_to_warm(s, *text); });
    figures.push_back({title, name + "/ours", {name + "/table-loop"}, 1});
    figures.push_back({title, name + "/ours", {name + "/memcpy"}, 2});
  }

  // The case buttons convert the memo's UTF-8 text, with the letters of the file's encoding.
  const auto memo_case = [&](Conversion convert, Encoding letters) {
    // convert and letters are parameters that end with this call, so they are captured by value;
    // the sample outlives the run and is held by reference.
    return [&cyrillic_utf8, convert, letters](benchmark::State& s) {
      convert_in_place(s, cyrillic_utf8, [=](std::string& utf8) { (void)convert(utf8, letters); });
    };
  };
  const std::string group = "case/utf8-cyrillic/";
  add(group + "ours-upper", memo_case(filemap::text::to_upper_text, Encoding::kUtf8));
  add(group + "ours-lower", memo_case(filemap::text::to_lower_text, Encoding::kUtf8));
  // The sample is still UTF-8 here; the encoding argument only selects which letters are
  // converted.
  add(group + "ours-upper-1251", memo_case(filemap::text::to_upper_text, Encoding::kWindows1251));
  add(group + "g_utf8_strup",
      [&](benchmark::State& s) { glib_case(s, cyrillic_utf8, g_utf8_strup); });
  add(group + "g_utf8_strdown",
      [&](benchmark::State& s) { glib_case(s, cyrillic_utf8, g_utf8_strdown); });
  figures.push_back({"upper UTF-8 Cyrillic, 64 MiB",
                     group + "ours-upper",
                     {group + "g_utf8_strup"},
                     faster_by(5)});
  figures.push_back({"lower UTF-8 Cyrillic, 64 MiB",
                     group + "ours-lower",
                     {group + "g_utf8_strdown"},
                     faster_by(5)});
  // Held to the same g_utf8_strup time as the first row of this group; that benchmark is
  // registered once and looked up twice.
  figures.push_back({"upper windows-1251 Cyrillic as the memo holds it, 64 MiB",
                     group + "ours-upper-1251",
                     {group + "g_utf8_strup"},
                     faster_by(5)});

  return run_and_report(argc, argv, figures, {});
}
