// A case conversion of a long text in two steps, for a window that shows what is in sight first:
// the pieces in sight at once on the document's thread, the rest on other threads while its main
// loop goes on, then the whole as one undo step. Document::to_upper and to_lower are the same
// conversion with nothing in sight.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <optional>

#include "document/document.h"

namespace filemap::document {

class CaseConversion {
 public:
  // Converts at once the pieces holding bytes [begin, end) (clamped to the text), and the text
  // shows them converted; no undo step yet. Until finish or abandon the document is changed by
  // nothing else. Throws std::bad_alloc, nothing changed.
  CaseConversion(Document& document, bool upper, std::size_t begin, std::size_t end);
  CaseConversion(const CaseConversion&) = delete;
  CaseConversion& operator=(const CaseConversion&) = delete;
  // Abandons the conversion unless it was finished.
  ~CaseConversion();

  // What the constructor changed (for a redraw), nullopt when nothing in that range changed.
  [[nodiscard]] std::optional<Change> shown() const;

  // Converts the rest on the calling thread, which need not be the document's (a long text by
  // several threads at once); reads only pieces the document never changes and writes only new
  // storage. Returns false early when `stop` becomes true. Throws std::bad_alloc.
  bool run(const std::atomic<bool>& stop);

  // On the document's thread after run returned true: the text becomes the whole conversion as
  // one undo step from the text before the constructor, or stays the text before when no letter
  // changed anywhere (nullopt; history unchanged). Throws std::bad_alloc when the history has no
  // room for the step, the text then being the one before. Throws std::logic_error before run
  // has returned true.
  std::optional<Change> finish();

  // On the document's thread instead of finish (run failed, was stopped or never ran): the text is
  // again exactly the one before the constructor, history unchanged.
  void abandon();

 private:
  struct Work;
  std::unique_ptr<Work> work_;
};

}  // namespace filemap::document
