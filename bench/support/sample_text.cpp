/*
 * Generates the sample texts and writes them to files. A fixed-seed generator drives the choice of
 * word lengths, letters, case and punctuation; lines are built in windows-1251 or ASCII and, for
 * UTF-8, converted one at a time. The order of the random draws is part of the result: adding or
 * moving one changes the text that follows it.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "mapping/write_all.h"
#include "support/support.h"

namespace filemap::bench {
namespace {

// A fixed seed: every run measures the same text.
class Random {
 public:
  // A xorshift step, then a remainder; n must not be 0. The state must start non-zero, since zero
  // would stay zero.
  std::uint32_t below(std::uint32_t n) {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return static_cast<std::uint32_t>(state_ % n);
  }
  bool one_in(std::uint32_t n) { return below(n) == 0; }

 private:
  std::uint64_t state_ = 0x9E3779B97F4A7C15u;
};

enum class Case { kLower, kCapital, kUpper };

// How often each letter of а..я comes in Russian prose, per 10 000 letters; ё (0xB8, where the
// others run 0xE0..0xFF) is last. Code that takes a slower path for some letters is measured on
// the mix a user's files have.
constexpr std::uint32_t kCyrillicWeights[33] = {
    801, 159, 454, 170, 298, 845, 94,  165, 735, 121, 349, 440, 321, 670, 1097, 281, 473,
    547, 626, 262, 26,  97,  48,  144, 73,  36,  4,   190, 174, 32,  64,  201,  4};

char letter(bool cyrillic, bool upper, Random& random) {
  if (!cyrillic) {
    return static_cast<char>((upper ? 'A' : 'a') + random.below(26));
  }
  static constexpr std::uint32_t kTotal = [] {
    std::uint32_t total = 0;
    for (const std::uint32_t weight : kCyrillicWeights) {
      total += weight;
    }
    return total;
  }();
  // Walks the weights until pick falls inside one. A pick of 900 passes the first (801), leaves
  // 99, and stops at index 1, the byte 0xE1. As pick is below the total, the walk ends within the
  // table.
  std::uint32_t pick = random.below(kTotal);
  std::uint32_t index = 0;
  while (pick >= kCyrillicWeights[index]) {
    pick -= kCyrillicWeights[index++];
  }
  if (index == 32) {
    return static_cast<char>(upper ? 0xA8 : 0xB8);
  }
  return static_cast<char>((upper ? 0xC0 : 0xE0) + index);
}

// About one word in 25 is a number of 1 to 4 digits; the others have 1 to 9 letters.
void append_word(std::string& line, bool cyrillic, Case word_case, Random& random) {
  if (random.one_in(25)) {
    for (std::uint32_t i = 0, n = 1 + random.below(4); i < n; ++i) {
      line += static_cast<char>('0' + random.below(10));
    }
    return;
  }
  for (std::uint32_t i = 0, n = 1 + random.below(9); i < n; ++i) {
    const bool upper = word_case == Case::kUpper || (word_case == Case::kCapital && i == 0);
    line += letter(cyrillic, upper, random);
  }
}

// One line of windows-1251 (or ASCII) words and punctuation, ending in a line feed.
std::string line_of_words(bool cyrillic, Random& random) {
  std::string line;
  // A target of 20 to 79 characters. The last word may overshoot it: 78 characters, a space, 9
  // letters, a comma and the line feed make 90.
  const std::size_t length = 20 + random.below(60);
  Case next = Case::kCapital;
  while (line.size() < length) {
    if (!line.empty()) {
      line += ' ';
    }
    append_word(line, cyrillic, random.one_in(16) ? Case::kUpper : next, random);
    next = Case::kLower;
    if (random.one_in(10)) {
      line += ',';
    } else if (random.one_in(20)) {
      line += '.';
      next = Case::kCapital;
    }
  }
  line += '\n';
  return line;
}

// Only the letters line_of_words makes: ASCII, А..я, Ё and ё.
std::string to_utf8(const std::string& cp1251) {
  std::string out;
  out.reserve(cp1251.size() * 2);
  for (const char c : cp1251) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      out += c;
      continue;
    }
    // 0xC0..0xFF map in order to U+0410..U+044F, while Ё and ё lie outside that run. Byte 0xE1
    // gives 0x431, written as D0 B1.
    const unsigned code = byte == 0xA8 ? 0x401 : byte == 0xB8 ? 0x451 : 0x410 + (byte - 0xC0);
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
  return out;
}

}  // namespace

std::string sample_lines(Lines kind, std::size_t size) {
  Random random;
  std::string text;
  text.reserve(size);
  for (;;) {
    std::string line = line_of_words(kind != Lines::kLatin, random);
    if (kind == Lines::kCyrillicUtf8) {
      line = to_utf8(line);
    }
    if (text.size() + line.size() > size) {
      break;
    }
    text += line;
  }
  // A line that does not fit is dropped whole, so no UTF-8 character is cut, and line feeds fill
  // the gap. A size shorter than the first line gives line feeds alone.
  text.resize(size, '\n');
  return text;
}

void write_file(const std::string& path, std::string_view bytes, std::size_t copies) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    throw std::system_error(errno, std::generic_category(), "open " + path);
  }
  for (std::size_t copy = 0; copy < copies; ++copy) {
    if (write_all(fd, bytes) != bytes.size()) {
      // Saved first, because close may overwrite errno.
      const int error = errno;
      ::close(fd);
      throw std::system_error(error, std::generic_category(), "write " + path);
    }
  }
  ::close(fd);
}

}  // namespace filemap::bench
