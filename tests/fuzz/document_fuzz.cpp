// The document store driven by whatever operations the fuzzer makes up, straight and through the
// Editor (the user's road, with its undo grouping), given the rest of its text as map and read
// gives it, and the two-step case conversion over a range in sight, compared after every one with
// a plain string, and another document's range (or its own snapshot's) spliced in; after each of
// the Editor's the caret must stand on a character boundary. A
// difference aborts, which libFuzzer reports with the input that made it.
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "document/case_conversion.h"
#include "editing/caret.h"
#include "editing/editor.h"
#include "tests/document/model.h"
#include "tests/editing/editor_model.h"

namespace {

using filemap::document::CaseConversion;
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
  // Among them letters whose other case differs in an early byte only: a case conversion
  // changes part of the character.
  static const char* const kCharacters[] = {"a",  "Z",  " ",           "\r", "\n",       "ж",
                                            "Ё",  "€",  "😀",           "ß",  "\xCF\x8C",  // ό
                                            "\n", "\r", "\xE1\x83\x90"};                  // ა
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
// Last come the two-step case conversion and the splice.
constexpr unsigned kTwoStepCase = kEditorOperations + static_cast<unsigned>(EditorOperation::kEnd);
constexpr unsigned kSplice = kTwoStepCase + 1;
constexpr unsigned kOperations = kSplice + 1;

// How a two-step conversion ends: finished after its run, or abandoned at once, after its run,
// after a stopped run, or by being destroyed.
enum class Ending { kFinish, kAbandon, kAbandonAfterRun, kAbandonAfterStop, kDestroy, kEnd };

// What is shown after the first step differs from the text before only where it is the whole
// conversion's text, within what shown() tells, and covers every byte of the range that the
// conversion changes. Returns what went wrong, or an empty string.
std::string check_shown(const CaseConversion& conversion, const Document& document,
                        const std::string& before, const std::string& converted, std::size_t begin,
                        std::size_t end) {
  const std::string shown = document.text(0, document.size_bytes());
  const std::optional<filemap::document::Change> change = conversion.shown();
  if (!change) {
    if (shown != before) {
      return "the first step changed the text and says it did not";
    }
  } else {
    const std::size_t first = change->begin;
    const std::size_t last = change->begin + change->removed;
    if (change->removed != change->inserted || last > before.size() ||
        shown.substr(0, first) != before.substr(0, first) ||
        shown.substr(last) != before.substr(last) ||
        shown.substr(first, last - first) != converted.substr(first, last - first)) {
      return "the first step's change does not tell what it showed";
    }
  }
  end = std::min(end, before.size());
  for (std::size_t at = std::min(begin, end); at < end; ++at) {
    if (shown[at] != converted[at]) {
      return "a byte in sight is not converted: " + std::to_string(at);
    }
  }
  return filemap::document::testing::mismatch(document, shown);
}

// One two-step conversion of the range [a, b) (which may reach past the end) on both.
std::string apply_two_step(Document& document, Model& model, bool upper, std::size_t a,
                           std::size_t b, Ending ending) {
  const std::string before = model.text();
  const Encoding encoding = document.encoding();
  std::string converted = before;
  upper ? filemap::text::to_upper(converted, encoding)
        : filemap::text::to_lower(converted, encoding);
  const bool could_undo = document.can_undo();
  const bool could_redo = document.can_redo();
  std::optional<filemap::document::Change> change;
  {
    CaseConversion conversion(document, upper, a, b);
    std::string fault = check_shown(conversion, document, before, converted, a, b);
    if (!fault.empty()) {
      return fault;
    }
    const std::atomic<bool> stop{ending == Ending::kAbandonAfterStop};
    if (ending == Ending::kFinish || ending == Ending::kAbandonAfterRun ||
        ending == Ending::kAbandonAfterStop) {
      if (conversion.run(stop) != (ending != Ending::kAbandonAfterStop)) {
        return "run tells wrongly whether it converted everything";
      }
    }
    if (ending == Ending::kFinish) {
      change = conversion.finish();
      if (change.has_value() != (converted != before)) {
        return "the two-step conversion tells wrongly whether it changed the text";
      }
      if (change) {
        model.edit(std::move(converted), Step::kNew);
      }
    } else if (ending != Ending::kDestroy) {
      conversion.abandon();
    }
  }
  if (!change && (document.can_undo() != could_undo || document.can_redo() != could_redo)) {
    return "a conversion that changed nothing changed the history";
  }
  if (document.can_undo() != model.can_undo() || document.can_redo() != model.can_redo()) {
    return "can_undo or can_redo";
  }
  if (change && !filemap::document::testing::covers(*change, before, model.text())) {
    return "the change reported does not cover what changed";
  }
  return filemap::document::testing::mismatch(document, model.text());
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
  const std::string initial = characters(input.take(input.byte()), encoding);
  Loader loader(encoding, input.byte() % 2 == 0 ? initial.size() : 0);
  for (std::string_view rest = initial; !rest.empty();) {
    const std::size_t block = 1 + input.byte() % 16;
    const std::string_view part = rest.substr(0, block);
    loader.append(part);
    rest.remove_prefix(part.size());
  }
  Document document = loader.finish();
  Model model(initial);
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
    if (chosen == kTwoStepCase) {
      editor.end_group();
      editor_model->end_group();
      // The range may reach past the end, by up to a quarter of the text and some.
      const std::size_t end = a + input.byte() * (text_size / 4 + 8) / 16;
      const auto ending = static_cast<Ending>(raw.size() % static_cast<unsigned>(Ending::kEnd));
      require(apply_two_step(document, model, (code & 0x40) != 0, a, end, ending), step);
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
