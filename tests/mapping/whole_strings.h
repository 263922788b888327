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
#include <vector>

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

  // With in_runs, the sink offers room for the whole text and takes it in runs, one thread each.
  std::span<char> whole_room() override {
    if (!in_runs) {
      return {};
    }
    room_.assign(expected, '\0');
    return room_;
  }
  void begin_runs(std::span<const std::size_t> starts) override {
    starts_.assign(starts.begin(), starts.end());
    ends_ = starts_;
  }
  void run_filled(std::size_t run, std::size_t end) override { ends_.at(run) = end; }
  void join_runs(std::size_t count) override {
    for (std::size_t i = 0; i + 1 < count; ++i) {
      if (ends_[i] != starts_[i + 1]) {
        text = "a run was not filled up to the next";
        return;
      }
    }
    runs = starts_.size();
    text.assign(room_, 0, ends_.at(count - 1));
  }

  bool in_runs = false;
  std::size_t runs = 0;                // how many the text was copied in
  std::size_t block_limit = SIZE_MAX;  // a sink may offer less room than asked for
  std::string text;
  std::size_t expected = 0;
  int expected_calls = 0;

 private:
  std::string block_;
  std::string room_;
  std::vector<std::size_t> starts_;
  std::vector<std::size_t> ends_;
};

}  // namespace testing

inline std::optional<std::string> map_and_read(MappedFileState& state,
                                               std::size_t max_text_length = SIZE_MAX,
                                               bool in_runs = false) {
  testing::StringSink sink;
  sink.in_runs = in_runs;
  if (!map_and_read(state, sink, max_text_length)) {
    return std::nullopt;
  }
  return std::move(sink.text);
}

inline SaveOutcome save_text(MappedFileState& state, std::string_view text) {
  return save_text(state, text.size(), [text](const auto& take) { take(text); });
}

}  // namespace filemap
