// The memo's text as the file's own bytes, in one encoding, never converted as a whole: pieces of
// at most 64 KiB over an owned copy of the file and over what is typed, in a balanced tree that
// sums bytes, characters and line breaks. Positions are byte offsets. No GTK here.
//
// What holds after every operation (tests/fuzz/document_fuzz.cpp checks it against a plain
// string):
// - The text is the pieces in tree order. Each node sums its subtree's bytes, characters (UTF-8:
//   code points; windows-1251: bytes) and line breaks (a CRLF, a lone CR and a lone LF count one
//   each), and its priority is above its children's.
// - A piece holds 1 to 64 KiB of whole characters (a kUtf8 text is valid UTF-8 in every piece)
//   and never ends between a CR and the LF after it, so a CR at a piece's end is a line break.
// - A piece's bytes never change once it exists: storage is written only past what pieces cover,
//   so the history and snapshots share pieces instead of copying them.
// - A piece's text is its stored bytes read through its casing (detail/casing.h), which only a
//   case conversion sets and which a split keeps on both halves: a conversion is the casing of the
//   pieces it covers, not a copy. Casing changes no count and no CR, LF, UTF-8 lead or
//   continuation byte, so the sums, the boundaries and the breaks are those of the stored bytes.
// - Every edit starts and ends on a character boundary: never inside a UTF-8 sequence, never
//   between a CR and its LF. An edit (or an append) after which a CR and an LF meet takes the
//   neighbour into its change, so that the pair lands in one piece; the bytes are the same.
// - history[0, done) can be undone and the rest redone; each step keeps whole trees, so an undo
//   gives back the exact bytes, case conversions included.
// - The steps kept cost at most the history's limit together, or are the newest step alone: each
//   step is charged the tree nodes it made (the paths its edit copied and the pieces it brought)
//   and the bytes of the pieces it brought, and the oldest go first. What a dropped step alone
//   held goes back at once: a snapshot keeps only the text it was taken of.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "text/codec.h"

namespace filemap::document {

// Bytes [begin, begin + removed) of the text before became [begin, begin + inserted) after.
struct Change {
  std::size_t begin = 0;
  std::size_t removed = 0;
  std::size_t inserted = 0;
  friend bool operator==(const Change&, const Change&) = default;
};

// kMergeWithPrevious makes an edit one undo step with the one before (typing, as GTK groups it).
enum class Step { kNew, kMergeWithPrevious };

class Document {
 public:
  explicit Document(text::Encoding encoding = text::Encoding::kUtf8);
  // For short texts; a file's bytes come through Loader. kUtf8 bytes must be valid UTF-8.
  [[nodiscard]] static Document from_bytes(text::Encoding encoding, std::string_view bytes);
  Document(Document&&) noexcept;
  Document& operator=(Document&&) noexcept;
  ~Document();

  // The text as it is now, sharing its pieces (no copy of the bytes) and with no history: what a
  // clipboard or a background reader keeps while the document goes on being edited.
  [[nodiscard]] Document snapshot() const;

  [[nodiscard]] text::Encoding encoding() const;
  [[nodiscard]] std::size_t size_bytes() const;
  [[nodiscard]] std::size_t size_chars() const;  // UTF-8: code points; windows-1251: bytes
  [[nodiscard]] std::size_t line_count() const;  // CRLF, lone CR and lone LF each end a line

  // Conversions in O(log n). Out-of-range arguments throw std::out_of_range.
  [[nodiscard]] std::size_t byte_of_char(std::size_t char_offset) const;
  [[nodiscard]] std::size_t char_of_byte(std::size_t byte) const;  // characters starting before
  [[nodiscard]] std::size_t line_of_byte(std::size_t byte) const;  // breaks complete before
  [[nodiscard]] std::size_t byte_of_line_start(std::size_t line) const;
  [[nodiscard]] bool is_char_boundary(std::size_t byte) const;

  void read(std::size_t begin, std::size_t end, char* out) const;
  [[nodiscard]] std::string text(std::size_t begin, std::size_t end) const;
  // The text of [begin, end) in order, as runs of the store's own memory (no copy), but a piece
  // under a case conversion is read converted into room of the document's (a piece's size, or
  // for a long stretch of them 4 MiB batches converted by several threads while the caller takes
  // the batch before): a run lasts until take returns. take runs on the caller's thread.
  void for_each_piece(std::size_t begin, std::size_t end,
                      const std::function<void(std::string_view)>& take) const;

  // The bytes are in the document's encoding (kUtf8: valid UTF-8). A position that is not a
  // character boundary, or invalid UTF-8, throws std::invalid_argument and changes nothing.
  Change insert(std::size_t at, std::string_view bytes, Step step = Step::kNew);
  Change erase(std::size_t begin, std::size_t end, Step step = Step::kNew);
  Change replace(std::size_t begin, std::size_t end, std::string_view bytes,
                 Step step = Step::kNew);
  // The same with source's bytes [from, to) as the bytes, sharing source's pieces: no byte is
  // copied, in O(pieces of the range + log n). Source (this document too) is left as it was;
  // it must have this document's encoding, and its range start and end between characters
  // (std::invalid_argument otherwise, and nothing changes).
  Change replace_with(std::size_t begin, std::size_t end, const Document& source, std::size_t from,
                      std::size_t to, Step step = Step::kNew);

  // With the encoding's letters; one undo step, or nothing at all when no letter changes. No byte
  // is copied: the pieces from the first byte that changes to the last take the conversion.
  std::optional<Change> to_upper();
  std::optional<Change> to_lower();

  // The rest of a text first shown in part: rest's text goes on at the end of this text and of
  // every text in the history, so that undo and redo keep it; no undo step of its own, and rest's
  // history is dropped. The result is windows-1251 when either is (a windows-1251 rest of a kUtf8
  // text: the first part was valid UTF-8, the whole is not). The kUtf8 side then reads as
  // windows-1251, which needs every byte that an edit brought into it (edited_beyond_ascii) to be
  // ASCII, the same in both: std::invalid_argument otherwise (std::bad_alloc when out of
  // memory), and nothing changes.
  void append(Document rest);
  // Whether an edit (insert, erase's join, replace, case conversion) ever brought a byte above
  // 0x7F into the text or history since the document was made (from_bytes, a Loader, or empty);
  // a case conversion brings the whole of each piece it covers (and in windows-1251, where only
  // a read of every byte could tell, counts as bringing one). It stays so once that step has left
  // the history.
  [[nodiscard]] bool edited_beyond_ascii() const;

  [[nodiscard]] bool can_undo() const;
  [[nodiscard]] bool can_redo() const;
  [[nodiscard]] std::size_t undo_steps() const;  // how far back undo reaches
  std::optional<Change> undo();
  std::optional<Change> redo();
  void clear_history();

  // What the history may keep, in bytes. By default a sixteenth of the machine's physical memory
  // and at least 64 MiB: the text itself and GTK's copy of what is shown come on top, and a few
  // documents with their snapshots still leave most of the machine to the rest of the system,
  // while 64 MiB still keeps some 13,000 scattered steps in a 1 GiB text. A lower
  // limit drops the oldest steps at once.
  [[nodiscard]] static std::size_t default_history_limit();
  void limit_history(std::size_t bytes);

 private:
  struct State;
  explicit Document(std::unique_ptr<State> state);
  std::optional<Change> convert_case(bool upper);
  std::unique_ptr<State> state_;
  friend class Loader;
};

// Fills a new document's own copy of a file block by block, straight from wherever the caller
// reads: write up to next_block's size into it, then commit what was written.
class Loader {
 public:
  // Reserves expected_size bytes at once; more may follow. Throws std::bad_alloc.
  Loader(text::Encoding encoding, std::size_t expected_size);
  // The same, with the encoding left to finish: UTF-8 when the whole text is valid UTF-8 (as
  // text::is_utf8 judges), windows-1251 otherwise. Each piece is checked as it is cut, while it
  // is still in cache.
  explicit Loader(std::size_t expected_size);
  Loader(Loader&&) noexcept;
  Loader& operator=(Loader&&) noexcept;
  ~Loader();

  [[nodiscard]] std::span<char> next_block(std::size_t max);
  void commit(std::size_t written);
  void append(std::string_view bytes);

  // Filling by several threads at once, each writing its own stretch of the text straight into
  // one block of room. whole_room gives the room reserved for the expected size (empty when
  // none was, or when something was committed already). begin_stretches says where each stretch
  // starts (starts[0] == 0, the rest ascending, inside the room). Then each stretch's own thread
  // calls stretch_filled as its bytes arrive, while the others do the same for theirs: the
  // room's bytes from the stretch's start up to `end` are written (end only grows), and are cut
  // into pieces and counted while still in cache. join_stretches ends it: the text is stretches
  // [0, count), each but the last filled up to the next one's start (std::invalid_argument
  // otherwise); room past the text is given back.
  [[nodiscard]] std::span<char> whole_room();
  void begin_stretches(std::span<const std::size_t> starts);
  void stretch_filled(std::size_t stretch, std::size_t end);
  void join_stretches(std::size_t count);

  [[nodiscard]] Document finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace filemap::document
