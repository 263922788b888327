// The document store driven by whatever operations the fuzzer makes up, straight and through the
// Editor (the user's road, with its undo grouping), given the rest of its text as map and read
// gives it, reads of any range cut anywhere (inside characters too, where a converted piece
// must still give converted bytes), and another document's range (or its own snapshot's) spliced
// in, compared after every one with a plain string; after each of the Editor's the caret must
// stand on a character boundary. A difference aborts, which libFuzzer reports with the input that
// made it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "editing/caret.h"
#include "editing/editor.h"
#include "tests/document/model.h"
#include "tests/editing/editor_model.h"

namespace {

using filemap::document::Document;
using filemap::document::Loader;
using filemap::document::Step;
using filemap::document::testing::Model;
using filemap::document::testing::Operation;
using filemap::editing::EditKind;
using filemap::editing::Editor;
using filemap::editing::testing::EditorModel;
using filemap::text::Encoding;

class Input {
 public:
  explicit Input(std::string_view bytes) : bytes_(bytes) {}
  [[nodiscard]] bool empty() const { return bytes_.empty(); }
  std::uint8_t byte() {
    if (bytes_.empty()) {
      return 0;
    }
    const auto b = static_cast<std::uint8_t>(bytes_.front());
    bytes_.remove_prefix(1);
    return b;
  }
  std::string_view take(std::size_t n) {
    const std::string_view taken = bytes_.substr(0, n);
    bytes_.remove_prefix(taken.size());
    return taken;
  }

 private:
  std::string_view bytes_;
};

// UTF-8 documents take only valid UTF-8: the fuzzer's bytes become characters of every length.
std::string characters(std::string_view raw, Encoding encoding) {
  if (encoding == Encoding::kWindows1251) {
    return std::string(raw);
  }
  // Among them letters whose other case differs in an early byte only (a case conversion
  // changes part of the character), and letters whose partners are not partners both ways or
  // have another length (ς Σ σ, ǅ, ẞ ß), so that conversions one after another compose.
  static const char* const kCharacters[] = {"a",
                                            "Z",
                                            " ",
                                            "\r",
                                            "\n",
                                            "ж",
                                            "Ё",
                                            "€",
                                            "😀",
                                            "ß",
                                            "\xCF\x8C" /* ό */,
                                            "\n",
                                            "\r",
                                            "\xE1\x83\x90" /* ა */,
                                            "ς",
                                            "Σ",
                                            "σ",
                                            "ǅ",
                                            "\xE1\xBA\x9E" /* ẞ */};
  std::string out;
  for (const char c : raw) {
    out += kCharacters[static_cast<unsigned char>(c) % std::size(kCharacters)];
  }
  return out;
}

// The Editor's operations, after the store's own and the append of a rest: an edit of each kind
// (EditKind's order), undo, redo, the case buttons.
enum class EditorOperation { kEdit, kUndo = 4, kRedo, kUpper, kLower, kEnd };
constexpr unsigned kStoreOperations = 8;
constexpr unsigned kAppend = kStoreOperations;
constexpr unsigned kEditorOperations = kAppend + 1;
// Last come a read of a range that may start and end inside characters, and the splice.
constexpr unsigned kRead = kEditorOperations + static_cast<unsigned>(EditorOperation::kEnd);
constexpr unsigned kSplice = kRead + 1;
constexpr unsigned kOperations = kSplice + 1;

// Bytes [begin, end) read whole, into memory and piece by piece; returns what went wrong, or an
// empty string.
std::string check_read(const Document& document, const std::string& text, std::size_t begin,
                       std::size_t end) {
  const std::string expected = text.substr(begin, end - begin);
  if (document.text(begin, end) != expected) {
    return "text of a range cut anywhere: " + std::to_string(begin) + ".." + std::to_string(end);
  }
  std::string read(end - begin, '\0');
  document.read(begin, end, read.data());
  if (read != expected) {
    return "read of a range cut anywhere";
  }
  std::string runs;
  document.for_each_piece(begin, end, [&](std::string_view run) { runs += run; });
  if (runs != expected) {
    return "for_each_piece of a range cut anywhere";
  }
  return {};
}

// One of the Editor's operations on both, as the memo takes it (a case button ends the typing
// group first); returns what went wrong, or an empty string.
std::string apply_through_editor(Document& document, Editor& editor, Model& model,
                                 EditorModel& editor_model, unsigned code, std::size_t a,
                                 std::size_t b, std::string_view utf8) {
  using filemap::document::testing::boundary_from;
  const std::string before = model.text();
  const Encoding encoding = document.encoding();
  std::optional<filemap::document::Change> change;
  const auto operation = static_cast<EditorOperation>(code);
  switch (operation) {
    case EditorOperation::kUndo:
      change = editor.undo();
      if (change.has_value() != editor_model.undo()) {
        return "undo available";
      }
      break;
    case EditorOperation::kRedo:
      change = editor.redo();
      if (change.has_value() != editor_model.redo()) {
        return "redo available";
      }
      break;
    case EditorOperation::kUpper:
    case EditorOperation::kLower: {
      const bool upper = operation == EditorOperation::kUpper;
      editor.end_group();
      editor_model.end_group();
      std::string next = before;
      upper ? filemap::text::to_upper(next, encoding) : filemap::text::to_lower(next, encoding);
      change = upper ? document.to_upper() : document.to_lower();
      if (change) {
        model.edit(std::move(next), Step::kNew);
      }
      break;
    }
    default: {
      const auto kind = static_cast<EditKind>(code);
      const std::size_t begin = boundary_from(before, std::min(a, b), encoding);
      const std::size_t end = boundary_from(before, std::max(a, b), encoding);
      try {
        change = editor.replace(begin, end, utf8, kind);
      } catch (const std::invalid_argument&) {
        return "the store refused the Editor's edit";
      }
      editor_model.replace(begin, end, utf8, kind);
      break;
    }
  }
  if (document.can_undo() != model.can_undo() || document.can_redo() != model.can_redo()) {
    return "can_undo or can_redo";
  }
  if (change) {
    if (!filemap::document::testing::covers(*change, before, model.text())) {
      return "the change reported does not cover what changed";
    }
    const std::size_t caret = filemap::editing::caret_after(document, *change);
    if (!filemap::document::testing::is_boundary(model.text(), caret, encoding)) {
      return "the caret after a change is no character boundary: " + std::to_string(caret);
    }
  }
  return filemap::document::testing::mismatch(document, model.text());
}

// Bytes [begin, end) become source's [from, to) on both; from a snapshot of the document itself
// when `own`, else from a text of the fuzzer's, loaded in blocks of its pieces' size.
std::string apply_splice(Document& document, Model& model, std::size_t a, std::size_t b, bool own,
                         std::string_view raw, std::uint8_t c, std::uint8_t d, Step step) {
  using filemap::document::testing::boundary_from;
  const std::string before = model.text();
  const Encoding encoding = document.encoding();
  const Document source =
      own ? document.snapshot() : Document::from_bytes(encoding, characters(raw, encoding));
  const std::string bytes = source.text(0, source.size_bytes());
  const std::size_t begin = boundary_from(before, std::min(a, b), encoding);
  const std::size_t end = boundary_from(before, std::max(a, b), encoding);
  const std::size_t first = c * (bytes.size() + 1) / 256;
  const std::size_t last = first + d * (bytes.size() - first + 1) / 256;
  const std::size_t from = boundary_from(bytes, std::min(first, last), encoding);
  const std::size_t to = boundary_from(bytes, std::max(from, last), encoding);
  filemap::document::Change change;
  try {
    change = document.replace_with(begin, end, source, from, to, step);
  } catch (const std::invalid_argument&) {
    return "the store refused a splice between characters";
  }
  if (begin != end || from != to) {
    std::string next = before;
    next.replace(begin, end - begin, bytes.substr(from, to - from));
    model.edit(std::move(next), step);
  }
  if (source.text(0, source.size_bytes()) != bytes) {
    return "the splice changed its source";
  }
  if (document.can_undo() != model.can_undo() || document.can_redo() != model.can_redo()) {
    return "can_undo or can_redo";
  }
  if (!filemap::document::testing::covers(change, before, model.text())) {
    return "the change reported does not cover what changed";
  }
  return filemap::document::testing::mismatch(document, model.text());
}

void require(const std::string& fault, int step) {
  if (!fault.empty()) {
    std::fprintf(stderr, "step %d: %s\n", step, fault.c_str());
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input input(std::string_view(reinterpret_cast<const char*>(data), size));
  const Encoding encoding = input.byte() % 2 == 0 ? Encoding::kUtf8 : Encoding::kWindows1251;
  // Up to about 1 KiB: more than one group of the blocks in which line lookups count breaks.
  const std::string initial = characters(input.take(std::size_t{input.byte()} * 4), encoding);
  Loader loader(encoding, input.byte() % 2 == 0 ? initial.size() : 0);
  for (std::string_view rest = initial; !rest.empty();) {
    const std::size_t block = 1 + input.byte() % 16;
    const std::string_view part = rest.substr(0, block);
    loader.append(part);
    rest.remove_prefix(part.size());
  }
  Document document = loader.finish();
  // A history limit of at most 16 KiB, so that the oldest steps go often (a few dozen nodes).
  document.limit_history(std::size_t{input.byte()} << 6);
  Model model(initial);
  model.follow(document);
  Editor editor(document);
  // Made again when an append changes the document's encoding.
  std::optional<EditorModel> editor_model;
  editor_model.emplace(model, encoding);
  require(filemap::document::testing::mismatch(document, model.text()), -1);
  for (int step = 0; !input.empty(); ++step) {
    const std::uint8_t code = input.byte();
    const unsigned chosen = code % kOperations;
    const Step grouping = (code & 0x80) != 0 ? Step::kMergeWithPrevious : Step::kNew;
    const std::size_t text_size = model.text().size();
    const std::size_t a = input.byte() * (text_size + 1) / 256;
    const std::size_t b = std::min(a + input.byte() % 8, text_size);
    const std::string_view raw = input.take(input.byte() % 8);
    const Encoding now = document.encoding();
    if (chosen == kSplice) {
      editor.end_group();
      editor_model->end_group();
      const std::uint8_t c = input.byte();
      const std::uint8_t d = input.byte();
      require(apply_splice(document, model, a, b, (code & 0x40) != 0, raw, c, d, grouping), step);
      continue;
    }
    if (chosen == kRead) {
      const std::size_t end = std::min(text_size, a + input.byte() * (text_size / 4 + 8) / 16);
      require(check_read(document, model.text(), a, end), step);
      continue;
    }
    if (chosen < kEditorOperations) {
      // An edit past the Editor leaves nothing for its typing to go on in.
      editor.end_group();
      editor_model->end_group();
    }
    if (chosen < kStoreOperations) {
      require(filemap::document::testing::apply(document, model, static_cast<Operation>(chosen), a,
                                                b, characters(raw, now), grouping),
              step);
    } else if (chosen == kAppend) {
      // The rest may follow a CR typed at the very end, and be UTF-8 or any bytes at all.
      if ((code & 0x40) != 0) {
        require(filemap::document::testing::apply(document, model, Operation::kInsert, text_size,
                                                  text_size, "\r", grouping),
                step);
      }
      const std::string rest =
          (code & 0x20) != 0 ? std::string(raw) : characters(raw, Encoding::kUtf8);
      require(filemap::document::testing::append_rest(document, model, rest), step);
      if (document.encoding() != now) {
        editor_model.emplace(model, document.encoding());
      }
    } else {
      // The Editor takes what is typed as UTF-8, whatever the document's encoding.
      require(
          apply_through_editor(document, editor, model, *editor_model, chosen - kEditorOperations,
                               a, b, characters(raw, Encoding::kUtf8)),
          step);
    }
    // Positions inside a character are refused and change nothing.
    const std::size_t probe = input.byte() * (model.text().size() + 1) / 256;
    if (!document.is_char_boundary(probe)) {
      bool refused = false;
      try {
        (void)document.insert(probe, "x");
      } catch (const std::invalid_argument&) {
        refused = true;
      }
      if (!refused) {
        require("an edit inside a character was taken", step);
      }
      require(filemap::document::testing::mismatch(document, model.text()), step);
    }
  }
  return 0;
}
