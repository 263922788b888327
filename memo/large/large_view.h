// The memo's view for texts of any size: a widget of our own that lays out and draws only what
// is visible, straight from the document's bytes, and edits through the Editor.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <utility>

#include "document/document.h"
#include "editing/editor.h"
#include "memo/view.h"

namespace filemap::memo {

class InputQueue;

namespace large {
class LargeText;
}

class LargeView final : public View {
 public:
  LargeView(document::Document& document, editing::Editor& editor);
  ~LargeView() override;

  [[nodiscard]] Gtk::Widget& widget() override;
  void show_anew() override;
  void show_changed(const document::Change& change) override;
  [[nodiscard]] Selection selection() const override;
  void select(Selection selection) override;
  [[nodiscard]] std::optional<Gdk::Rectangle> caret_rectangle() override;

  // While the text is not whole: see large::LargeText::set_pending; `finish` makes it whole.
  void wait_for_rest(std::function<void()> finish);
  void text_is_whole();
  // The text grew at its end past old_size bytes; recoded: its encoding changed.
  void show_appended(std::size_t old_size, bool recoded);
  void show_busy(bool busy);
  // Where its input waits behind a paste on its way.
  void set_input_queue(InputQueue& queue);

  // For the tests: the widget's inner workings.
  [[nodiscard]] large::LargeText& text() { return *text_; }

 private:
  std::unique_ptr<large::LargeText> text_;
};

}  // namespace filemap::memo
