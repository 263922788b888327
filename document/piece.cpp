#include "document/detail/piece.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "memory/available_memory.h"
#include "text/line_breaks.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace filemap::document::detail {

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

bool is_continuation(unsigned char b) {
  return (b & 0xC0) == 0x80;
}

struct Tally {
  std::size_t lf_and_cr = 0;
  std::size_t crlf = 0;
  std::size_t continuations = 0;
};

void tally_bytes(const unsigned char* p, std::size_t from, std::size_t n, Tally& tally) {
  for (std::size_t i = from; i < n; ++i) {
    tally.lf_and_cr += (p[i] == '\n' || p[i] == '\r') ? 1 : 0;
    tally.crlf += (i + 1 < n && p[i] == '\r' && p[i + 1] == '\n') ? 1 : 0;
    tally.continuations += is_continuation(p[i]) ? 1 : 0;
  }
}

#if defined(__SSE2__)
// Sixteen bytes a step, summed in byte lanes that are folded into the totals before they can
// overflow; the CRLF test looks one byte ahead, so the last block is left to the plain loop.
std::size_t tally_blocks(const unsigned char* p, std::size_t n, Tally& tally) {
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i below_lead = _mm_set1_epi8(static_cast<char>(0xC0));
  const __m128i zero = _mm_setzero_si128();
  const auto fold = [&zero](__m128i lanes) {
    const __m128i sums = _mm_sad_epu8(lanes, zero);
    return static_cast<std::size_t>(_mm_cvtsi128_si64(sums)) +
           static_cast<std::size_t>(_mm_extract_epi16(sums, 4));
  };
  std::size_t i = 0;
  while (i + 17 <= n) {
    __m128i breaks = zero;
    __m128i pairs = zero;
    __m128i continuations = zero;
    for (int round = 0; round < 255 && i + 17 <= n; ++round, i += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
      const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 1));
      const __m128i is_cr = _mm_cmpeq_epi8(v, cr);
      breaks = _mm_sub_epi8(breaks, _mm_cmpeq_epi8(v, lf));
      breaks = _mm_sub_epi8(breaks, is_cr);
      pairs = _mm_sub_epi8(pairs, _mm_and_si128(is_cr, _mm_cmpeq_epi8(next, lf)));
      // 0x80-0xBF are the bytes below 0xC0 as signed numbers.
      continuations = _mm_sub_epi8(continuations, _mm_cmplt_epi8(v, below_lead));
    }
    tally.lf_and_cr += fold(breaks);
    tally.crlf += fold(pairs);
    tally.continuations += fold(continuations);
  }
  return i;
}
#else
std::size_t tally_blocks(const unsigned char*, std::size_t, Tally&) {
  return 0;
}
#endif

}  // namespace

// A big chunk is filled once, front to back: in huge pages, where the system offers them, that
// costs a fraction of faulting in 4 KiB pages. It is a mapping of its own, so that its memory
// goes back to the system as soon as it is let go, and the next big chunk is fresh memory as
// the first was, not malloc's leftovers of whatever size.
Chunk::Chunk(std::size_t capacity) : capacity_(capacity) {
  if (capacity < 2 * kHugePage) {
    bytes_ = static_cast<char*>(std::malloc(capacity == 0 ? 1 : capacity));
    if (bytes_ == nullptr) {
      throw std::bad_alloc();
    }
    return;
  }
  memory::ensure_available(capacity);  // refused before a page is touched, not by the OOM killer
  const std::size_t rounded = (capacity + kHugePage - 1) & ~(kHugePage - 1);
  // One huge page more than needed, so that an aligned stretch can be kept.
  void* const mapping = ::mmap(nullptr, rounded + kHugePage, PROT_READ | PROT_WRITE,
                               MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapping == MAP_FAILED) {
    throw std::bad_alloc();
  }
  const auto start = reinterpret_cast<std::uintptr_t>(mapping);
  const std::uintptr_t aligned = (start + kHugePage - 1) & ~(kHugePage - 1);
  char* const bytes = static_cast<char*>(mapping) + (aligned - start);
  if (aligned != start) {
    (void)::munmap(mapping, aligned - start);
  }
  (void)::munmap(bytes + rounded, kHugePage - (aligned - start));
  bytes_ = bytes;
  mapped_ = rounded;
  (void)::madvise(bytes_, mapped_, MADV_HUGEPAGE);  // only advice
}

Chunk::~Chunk() {
  if (mapped_ != 0) {
    (void)::munmap(bytes_, mapped_);
  } else {
    std::free(bytes_);
  }
}

Counts count(std::string_view bytes, text::Encoding encoding) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  Tally tally;
  tally_bytes(p, tally_blocks(p, n, tally), n, tally);
  const std::size_t chars = encoding == text::Encoding::kUtf8 ? n - tally.continuations : n;
  return {n, chars, tally.lf_and_cr - tally.crlf};
}

Counts count_prefix(const Piece& piece, std::size_t length, text::Encoding encoding) {
  if (length == piece.counts.bytes) {
    return piece.counts;
  }
  Counts counts = count(piece.view().substr(0, length), encoding);
  // The CR of a CRLF cut off here is not yet a break.
  if (length > 0 && piece.data[length - 1] == '\r' && piece.data[length] == '\n') {
    --counts.breaks;
  }
  return counts;
}

std::size_t byte_of_char_in(const Piece& piece, std::size_t index, text::Encoding encoding) {
  if (encoding == text::Encoding::kWindows1251) {
    return index;
  }
  const auto* p = reinterpret_cast<const unsigned char*>(piece.data);
  std::size_t seen = 0;
  for (std::size_t i = 0;; ++i) {
    if (!is_continuation(p[i]) && seen++ == index) {
      return i;
    }
  }
}

std::size_t end_of_break_in(const Piece& piece, std::size_t ordinal) {
  // The view asks this for every line it lays out: blocks of bytes are counted at once.
  return text::end_of_break(piece.view(), ordinal);
}

bool starts_character(std::string_view bytes, std::size_t at, text::Encoding encoding) {
  if (bytes[at - 1] == '\r' && bytes[at] == '\n') {
    return false;
  }
  return encoding != text::Encoding::kUtf8 ||
         !is_continuation(static_cast<unsigned char>(bytes[at]));
}

std::size_t piece_length(std::string_view bytes, text::Encoding encoding) {
  std::size_t at = kMaxPiece;
  if (encoding == text::Encoding::kUtf8) {
    // A sequence is at most four bytes; text that is not UTF-8 never gets here, but a cut
    // must move forward all the same.
    const std::size_t lowest = at - 3;
    while (at > lowest && is_continuation(static_cast<unsigned char>(bytes[at]))) {
      --at;
    }
  }
  if (bytes[at - 1] == '\r' && bytes[at] == '\n') {
    --at;
  }
  return at;
}

bool beyond_ascii(const Piece& piece, text::Encoding encoding) {
  // Valid UTF-8 has a continuation byte wherever it has a byte above 0x7F.
  if (encoding == text::Encoding::kUtf8) {
    return piece.counts.chars != piece.counts.bytes;
  }
  return std::any_of(piece.data, piece.data + piece.counts.bytes,
                     [](char c) { return (static_cast<unsigned char>(c) & 0x80) != 0; });
}

void cut_into_pieces(const std::shared_ptr<const Chunk>& chunk, const char* data, std::size_t size,
                     text::Encoding encoding, std::vector<Piece>& out) {
  std::string_view rest(data, size);
  while (!rest.empty()) {
    const std::size_t length =
        rest.size() <= kMaxPiece ? rest.size() : piece_length(rest, encoding);
    out.push_back({chunk, rest.data(), count(rest.substr(0, length), encoding)});
    rest.remove_prefix(length);
  }
}

}  // namespace filemap::document::detail
