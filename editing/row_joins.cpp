#include "editing/row_joins.h"

#include <algorithm>
#include <array>

namespace filemap::editing {

bool RowJoins::starts_line(std::size_t byte) const {
  if (byte == 0) {
    return true;
  }
  std::array<char, 1> before{};
  document_.read(byte - 1, byte, before.data());
  return before[0] == '\n' || before[0] == '\r';
}

std::size_t RowJoins::line_end(std::size_t byte) const {
  const std::size_t line = document_.line_of_byte(byte);
  return line + 1 < document_.line_count() ? document_.byte_of_line_start(line + 1)
                                           : document_.size_bytes();
}

std::optional<std::size_t> RowJoins::row_start(const Segment& segment) const {
  if (starts_line(segment.begin)) {
    return segment.begin;
  }
  const auto found = starts_.find(segment.begin);
  if (found == starts_.end()) {
    return std::nullopt;
  }
  return found->second;
}

Segment RowJoins::chain_from(const Segment& segment) {
  Segment first = segment;
  while (!row_start(first)) {
    if (segment.begin - first.begin >= kChainLead) {
      starts_[first.begin] = first.begin;
      break;
    }
    // Not a line's first segment: there is one before it in its line.
    first = *segment_before(document_, first);
  }
  return first;
}

bool RowJoins::join(std::size_t next, std::size_t start) {
  const auto [found, added] = starts_.try_emplace(next, start);
  if (added || found->second == start) {
    return false;
  }
  found->second = start;
  return true;
}

std::size_t RowJoins::forget_after(std::size_t byte, std::size_t through) {
  const std::size_t end = line_end(through);
  starts_.erase(starts_.upper_bound(byte), starts_.upper_bound(end));
  return end;
}

// A row start depends on the bytes before its segment and on where that segment is cut, which
// the bytes up to a block after its begin decide: those close before the change are cut again
// to see.
void RowJoins::edited(const document::Change& change) {
  starts_.erase(starts_.upper_bound(change.begin), starts_.end());
  auto near = starts_.lower_bound(change.begin - std::min(change.begin, kCutBlock));
  while (near != starts_.end()) {
    if (segment_at(document_, near->first).begin != near->first) {
      near = starts_.erase(near);
    } else {
      ++near;
    }
  }
}

}  // namespace filemap::editing
