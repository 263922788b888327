// Where map and read puts a file's text, and where a save takes it from: the caller's own
// storage, so that mapping/ neither owns the text nor needs it in one piece.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string_view>

namespace filemap {

// Filled block by block; each block is copied straight out of the view.
class TextSink {
 public:
  // Called once, before any block: the text is at most `length` bytes. May throw std::bad_alloc.
  virtual void expect(std::size_t length) = 0;
  // Room for at least one and at most `max` (> 0) more bytes. A block that was not committed may
  // be offered again.
  virtual std::span<char> next_block(std::size_t max) = 0;
  // The first `written` bytes of the block last offered are text.
  virtual void commit(std::size_t written) = 0;

  // A sink that can be filled by several threads at once, each copying its own run of the text,
  // gives room for the whole expected length in one block (after expect, before any block);
  // one filled only block by block gives none.
  virtual std::span<char> whole_room() { return {}; }
  // The runs start at these offsets of the room: starts[0] is 0, the rest ascending.
  virtual void begin_runs(std::span<const std::size_t> /*starts*/) {}
  // Called by run `run`'s own thread, while other runs' threads call it for theirs: the room's
  // bytes from the run's start up to `end` are copied (end only grows).
  virtual void run_filled(std::size_t /*run*/, std::size_t /*end*/) {}
  // The text is runs [0, count), each but the last filled up to the next one's start.
  virtual void join_runs(std::size_t /*count*/) {}

 protected:
  TextSink() = default;
  TextSink(const TextSink&) = default;
  TextSink& operator=(const TextSink&) = default;
  ~TextSink() = default;
};

// Hands every run of a text's bytes, in order, to `take`.
using TextPieces = std::function<void(const std::function<void(std::string_view)>& take)>;

}  // namespace filemap
