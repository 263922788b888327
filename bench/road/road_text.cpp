#include <algorithm>

#include "road/road.h"

namespace filemap::bench::road {
namespace {

constexpr std::size_t kShortest = 60;
constexpr std::size_t kLongest = 100;

bool starts_character(char byte, bool utf8) {
  return !utf8 || (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
}

// The sample's lines (20 to 90 characters) joined in place, a line feed turned into a space, until
// a line has at least 60 characters and the next would take it past 100.
void join_lines(std::string& text, bool utf8) {
  std::size_t line = 0;                  // characters of the line being joined
  std::size_t piece = 0;                 // characters since the last line feed
  std::size_t open = std::string::npos;  // the line feed that ends the line being joined
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n') {
      piece += starts_character(text[i], utf8) ? 1 : 0;
      continue;
    }
    if (open != std::string::npos && line < kShortest && line + 1 + piece <= kLongest) {
      text[open] = ' ';
      line += 1 + piece;
    } else {
      line = piece;
    }
    open = i;
    piece = 0;
  }
}

}  // namespace

std::string road_text(Lines kind, Shape shape, std::size_t size) {
  std::string text = sample_lines(kind, size);
  if (shape == Shape::kOneLine) {
    std::replace(text.begin(), text.end(), '\n', ' ');
  } else {
    join_lines(text, kind == Lines::kCyrillicUtf8);
  }
  return text;
}

}  // namespace filemap::bench::road
