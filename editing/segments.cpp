#include "editing/segments.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace filemap::editing {
namespace {

struct Line {
  std::size_t begin;
  std::size_t end;   // before its break
  std::size_t next;  // after its break
};

Line line_at(const document::Document& document, std::size_t at) {
  const std::size_t line = document.line_of_byte(at);
  const std::size_t begin = document.byte_of_line_start(line);
  if (line + 1 == document.line_count()) {
    return {begin, document.size_bytes(), document.size_bytes()};
  }
  const std::size_t next = document.byte_of_line_start(line + 1);
  std::size_t end = next - 1;
  if (end > begin) {
    std::array<char, 2> last{};
    document.read(end - 1, next, last.data());
    if (last[0] == '\r' && last[1] == '\n') {
      --end;
    }
  }
  return {begin, end, next};
}

// Whether the line is cut at its block `index` (from 1), and where.
std::optional<std::size_t> cut_at(const document::Document& document, const Line& line,
                                  std::size_t index) {
  const std::size_t nominal = line.begin + index * kCutBlock;
  const std::size_t from = std::max(line.begin + 1, nominal - std::min(nominal, kCutLookBack));
  std::array<char, kCutLookBack> window{};
  document.read(from, nominal, window.data());
  const std::string_view bytes(window.data(), nominal - from);
  const std::size_t space = bytes.find_last_of(' ');
  if (space != std::string_view::npos) {
    if (index % (kSegmentStride / kCutBlock) != 0) {
      return std::nullopt;
    }
    return from + space + 1;
  }
  std::size_t cut = nominal;
  while (!document.is_char_boundary(cut)) {
    --cut;
  }
  return cut;
}

// The last block a cut may fall in: cuts lie before the line's end.
std::size_t last_block(const Line& line) {
  return line.end == line.begin ? 0 : (line.end - line.begin - 1) / kCutBlock;
}

}  // namespace

// The cut at or before `at` starts its segment: the one in the block after `at`'s, if it falls
// at or before `at`, else the nearest before (one every kSegmentStride at least); the next cut
// ends it. Each is found within a stride of `at`.
Segment segment_at(const document::Document& document, std::size_t at) {
  const Line line = line_at(document, at);
  const std::size_t last = last_block(line);
  const std::size_t block = std::min((at - line.begin) / kCutBlock, last);
  std::size_t begin = line.begin;
  std::size_t begin_block = 0;
  const auto next = block + 1 <= last ? cut_at(document, line, block + 1) : std::nullopt;
  if (next && *next <= at) {
    begin = *next;
    begin_block = block + 1;
  } else {
    for (std::size_t index = block; index >= 1; --index) {
      if (const auto cut = cut_at(document, line, index)) {
        begin = *cut;
        begin_block = index;
        break;
      }
    }
  }
  for (std::size_t index = begin_block + 1; index <= last; ++index) {
    if (const auto cut = cut_at(document, line, index)) {
      return {begin, *cut, *cut, false};
    }
  }
  return {begin, line.end, line.next, true};
}

std::optional<Segment> segment_after(const document::Document& document, const Segment& segment) {
  if (segment.end == document.size_bytes()) {
    return std::nullopt;
  }
  return segment_at(document, segment.next);
}

std::optional<Segment> segment_before(const document::Document& document, const Segment& segment) {
  if (segment.begin == 0) {
    return std::nullopt;
  }
  // Back over the line break (CRLF is one character) or into the segment before in the line.
  std::size_t before = segment.begin - 1;
  while (!document.is_char_boundary(before)) {
    --before;
  }
  return segment_at(document, before);
}

std::size_t DisplayText::byte_of_display(std::size_t index) const {
  const auto after = std::upper_bound(display_of_byte.begin(), display_of_byte.end(), index);
  std::size_t byte = static_cast<std::size_t>(after - display_of_byte.begin()) - 1;
  // Equal entries belong to one character: its first byte.
  while (byte > 0 && display_of_byte[byte - 1] == display_of_byte[byte]) {
    --byte;
  }
  return byte;
}

namespace {

// Control characters are drawn as their pictures in the Control Pictures block, as GTK's
// view would show only boxes; the tab stays a tab.
bool append_control_picture(std::string& utf8, unsigned char byte) {
  if (byte == '\t' || (byte >= 0x20 && byte != 0x7F)) {
    return false;
  }
  const unsigned picture = byte == 0x7F ? 0x2421U : 0x2400U + byte;
  utf8.push_back(static_cast<char>(0xE0U | (picture >> 12U)));
  utf8.push_back(static_cast<char>(0x80U | ((picture >> 6U) & 0x3FU)));
  utf8.push_back(static_cast<char>(0x80U | (picture & 0x3FU)));
  return true;
}

}  // namespace

DisplayText display_text(const document::Document& document, const Segment& segment) {
  const std::string bytes = document.text(segment.begin, segment.end);
  DisplayText shown;
  shown.utf8.reserve(bytes.size() + bytes.size() / 2);
  shown.display_of_byte.resize(bytes.size() + 1);
  const bool utf8 = document.encoding() == text::Encoding::kUtf8;
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    std::size_t length = 1;
    if (utf8) {
      length = byte < 0xC0U ? 1 : byte < 0xE0U ? 2 : byte < 0xF0U ? 3 : 4;
      length = std::min(length, bytes.size() - i);
    }
    const auto start = static_cast<std::uint32_t>(shown.utf8.size());
    for (std::size_t k = 0; k < length; ++k) {
      shown.display_of_byte[i + k] = start;
    }
    if (!append_control_picture(shown.utf8, byte)) {
      if (utf8) {
        shown.utf8.append(bytes, i, length);
      } else {
        text::append_decoded(shown.utf8, std::string_view(bytes).substr(i, 1), document.encoding());
      }
    }
    i += length;
  }
  shown.display_of_byte[bytes.size()] = static_cast<std::uint32_t>(shown.utf8.size());
  return shown;
}

void lay_in_preedit(DisplayText& shown, std::size_t at, std::string_view preedit) {
  const std::uint32_t start = shown.display_of_byte[at];
  const auto length = static_cast<std::uint32_t>(preedit.size());
  shown.utf8.insert(start, preedit);
  // The bytes of later characters start after the pre-edit; those of the character at `at`
  // keep its first byte's place.
  for (std::size_t i = at + 1; i < shown.display_of_byte.size(); ++i) {
    if (shown.display_of_byte[i] > start) {
      shown.display_of_byte[i] += length;
    }
  }
}

}  // namespace filemap::editing
