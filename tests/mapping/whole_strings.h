// The operations' tests read and save whole strings: map and read into a string that grows block
// by block, and a save of one string as a single run.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "mapping/mapped_file.h"
#include "mapping/text_sink.h"

namespace filemap {

namespace testing {

class StringSink final : public TextSink {
 public:
  void expect(std::size_t length) override {
    ++expected_calls;
    expected = length;
    text.reserve(length);
  }
  std::span<char> next_block(std::size_t max) override {
    block_.resize(std::min(max, block_limit));
    return block_;
  }
  void commit(std::size_t written) override { text.append(block_.data(), written); }

  std::size_t block_limit = SIZE_MAX;  // a sink may offer less room than asked for
  std::string text;
  std::size_t expected = 0;
  int expected_calls = 0;

 private:
  std::string block_;
};

}  // namespace testing

inline std::optional<std::string> map_and_read(MappedFileState& state,
                                               std::size_t max_text_length = SIZE_MAX) {
  testing::StringSink sink;
  if (!map_and_read(state, sink, max_text_length)) {
    return std::nullopt;
  }
  return std::move(sink.text);
}

inline SaveOutcome save_text(MappedFileState& state, std::string_view text) {
  return save_text(state, text.size(), [text](const auto& take) { take(text); });
}

}  // namespace filemap
