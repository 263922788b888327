// Map and read's text goes straight into a new document: room for what map and read expects is
// taken at once, when a window's room is left after it, and the document's encoding is decided
// as the bytes arrive. The copy may run on another thread, which can be asked to stop.
#pragma once

#include <atomic>
#include <cstddef>
#include <exception>
#include <optional>
#include <span>

#include "document/document.h"
#include "mapping/text_sink.h"
#include "memo/address_room.h"

namespace filemap::app {

// What ends a copy whose stop was asked for.
struct Stopped : std::exception {
  [[nodiscard]] const char* what() const noexcept override { return "the copy was stopped"; }
};

class DocumentSink final : public TextSink {
 public:
  DocumentSink() = default;
  // A copy on another thread ends at its next block once `stop` is set.
  explicit DocumentSink(const std::atomic<bool>* stop) : stop_(stop) {}

  void expect(std::size_t length) override {
    memo::ensure_room_to_hold(length);
    loader_.emplace(length);
  }
  std::span<char> next_block(std::size_t max) override {
    check_stop();
    return loader_->next_block(max);
  }
  void commit(std::size_t written) override { loader_->commit(written); }
  std::span<char> whole_room() override { return loader_->whole_room(); }
  void begin_runs(std::span<const std::size_t> starts) override {
    loader_->begin_stretches(starts);
  }
  void run_filled(std::size_t run, std::size_t end) override {
    check_stop();
    loader_->stretch_filled(run, end);
  }
  void join_runs(std::size_t count) override { loader_->join_stretches(count); }

  // UTF-8 when the whole text is valid UTF-8, windows-1251 otherwise.
  [[nodiscard]] document::Document finish() {
    return loader_ ? loader_->finish() : document::Document();
  }

 private:
  void check_stop() const {
    if (stop_ != nullptr && stop_->load(std::memory_order_relaxed)) {
      throw Stopped();
    }
  }

  const std::atomic<bool>* stop_ = nullptr;
  std::optional<document::Loader> loader_;
};

}  // namespace filemap::app
