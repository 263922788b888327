// The case buttons, clicked with the caret at the end of a long text: the caret, the selection
// and the scroll position stay as they were, and so the caret stays in sight. Conversions mixed
// with typing undo and redo to the exact bytes, and the converted text is what another program
// pastes and what a save writes.

#include <gdk/gdkkeysyms.h>
#include <gdkmm/frameclock.h>

#include <string>

#include "memo_behaviour.h"
#include "tests/support/x_selection.h"
#include "text/detail/byte_forms.h"

namespace filemap::app::testing {
namespace {

// The caret's place on screen and the scroll bar's position, together.
struct Seen {
  memo::Selection selection;
  double scroll;
  int caret_top;
  int caret_bottom;
  friend bool operator==(const Seen&, const Seen&) = default;
};

std::ostream& operator<<(std::ostream& out, const Seen& seen) {
  return out << "caret " << seen.selection.caret << " (anchor " << seen.selection.anchor
             << ") drawn at " << seen.caret_top << ".." << seen.caret_bottom << ", scrolled to "
             << seen.scroll;
}

class MemoCase : public MemoBehaviour {
 protected:
  [[nodiscard]] Seen seen() const {
    const auto caret = form->Memo1->caret_rectangle();
    return {selection(), scroll()->get_value(), caret ? caret->get_y() : -1,
            caret ? caret->get_y() + caret->get_height() : -1};
  }
  // Shown whole inside the memo's frame.
  [[nodiscard]] bool caret_in_sight() const {
    const Seen now = seen();
    return now.caret_top >= 0 && now.caret_bottom <= form->Memo1->get_height();
  }
  // Once every frame the click led to has been drawn.
  void settle() {
    flush_events();
    const gint64 frame = form->get_frame_clock()->get_frame_counter();
    form->queue_draw();
    run_until([&] { return form->get_frame_clock()->get_frame_counter() > frame; });
    flush_events();
  }
};

// Upper-case letters are wider: the second text's lines wrap once more in upper case, so every
// row above the caret moves; the first text's lines fit the memo in either case.
struct CaseText {
  const char* line;  // before its number
  bool rewraps;
};
constexpr CaseText kCaseTexts[] = {
    {"word ", false},
    {"line of the file, with a few words to wrap it ", true},
};

TEST_P(MemoCase, ACaseButtonKeepsTheCaretAtTheEndInSightAndTheScrollPosition) {
  for (const CaseText& lines : kCaseTexts) {
    SCOPED_TRACE(lines.line);
    std::string text;
    for (int i = 0; i < 3000; ++i) {
      text += lines.line + std::to_string(i) + "\n";
    }
    text += "the last line";
    show(text);
    click_memo(middle());
    press(GDK_KEY_End, kControl);
    press(GDK_KEY_Left, kShift, 4);
    ASSERT_EQ(selection(), (memo::Selection{text.size(), text.size() - 4}));
    // GTK's text view reaches the end of a long text over a few frames.
    ASSERT_TRUE(run_until([this] { return caret_in_sight(); })) << seen();
    settle();
    const Seen before = seen();
    ASSERT_GT(before.scroll, 0);

    std::string upper = text;
    for (char& c : upper) {
      c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    }
    for (Gtk::Button* button : {form->Button5, form->Button7, form->Button5}) {
      SCOPED_TRACE(button->get_label().raw());
      click_at(*form, *button, {10, 10});
      const std::string& converted = button == form->Button5 ? upper : text;
      ASSERT_TRUE(run_until([&] { return bytes() == converted; }));
      settle();
      const Seen after = seen();
      EXPECT_TRUE(caret_in_sight()) << after;
      EXPECT_EQ(after.selection, before.selection);
      EXPECT_EQ(after.caret_top, before.caret_top);
      if (!lines.rewraps) {
        EXPECT_EQ(after.scroll, before.scroll);
      }
      // A key that moves the caret along its row moves nothing else.
      press(GDK_KEY_Right, kShift);
      settle();
      EXPECT_EQ(seen().scroll, after.scroll);
      EXPECT_EQ(seen().caret_top, after.caret_top);
      press(GDK_KEY_Left, kShift);
      settle();
    }
    EXPECT_EQ(bytes(), upper);
  }
}

// Several of the document's 64 KiB pieces of letters whose case partners are not partners both
// ways (UTF-8: final sigma, ǅ), typed into between conversions; every state is checked in the
// document's bytes, through undo and redo, in the clipboard and in the saved file.
TEST_P(MemoCase, ConversionsMixedWithTypingUndoExactlyAndCopyAndSaveTheConvertedBytes) {
  struct Shown {
    const char* name;
    std::string line;
    text::Encoding encoding;
  };
  const Shown files[] = {
      {"UTF-8", "Zebra ςσΣ ǅ Жук и ёж, line\n", text::Encoding::kUtf8},
      {"windows-1251", "Zebra \xC6\xF3\xEA \xE8 \xB8\xE6, line\r\n", text::Encoding::kWindows1251},
  };
  for (const Shown& shown : files) {
    SCOPED_TRACE(shown.name);
    std::string file;
    while (file.size() < (std::size_t{200} << 10)) {
      file += shown.line;
    }
    const std::string path = folder.write(std::string("case-") + shown.name + ".txt", file);
    show_file(path);
    focus_memo();
    ASSERT_EQ(bytes(), file);
    const auto upper = [&](std::string text) {
      text::to_upper(text, shown.encoding);
      return text;
    };
    const auto lower = [&](std::string text) {
      text::to_lower(text, shown.encoding);
      return text;
    };
    std::vector<std::string> states{file};
    const auto expect_state = [&](const std::string& expected) {
      ASSERT_TRUE(run_until([&] { return bytes() == expected; }))
          << "state " << states.size() << " of " << shown.name;
      states.push_back(expected);
    };
    click_at(*form, *form->Button5, {10, 10});
    expect_state(upper(file));
    // Inside the first converted piece, past "ZEB".
    focus_memo();
    press(GDK_KEY_Home, kControl);
    press(GDK_KEY_Right, kNoModifier, 3);
    type("q");
    expect_state(states.back().substr(0, 3) + "q" + states.back().substr(3));
    click_at(*form, *form->Button7, {10, 10});
    expect_state(lower(states.back()));
    click_at(*form, *form->Button5, {10, 10});
    expect_state(upper(states.back()));

    focus_memo();
    press(GDK_KEY_a, kControl);
    press(GDK_KEY_c, kControl);
    EXPECT_EQ(filemap::testing::read_x_selection("clipboard"),
              text::decode_as(states.back(), shown.encoding));
    click_at(*form, *form->Button6, {10, 10});
    ASSERT_TRUE(run_until([&] { return read_file(path) == states.back(); }));
    EXPECT_TRUE(message_boxes().empty());

    focus_memo();
    for (std::size_t i = states.size() - 1; i > 0; --i) {
      press(GDK_KEY_z, kControl);
      ASSERT_TRUE(run_until([&] { return bytes() == states[i - 1]; })) << "undo to " << i - 1;
    }
    for (std::size_t i = 1; i < states.size(); ++i) {
      press(GDK_KEY_z, kControl | kShift);
      ASSERT_TRUE(run_until([&] { return bytes() == states[i]; })) << "redo to " << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Views, MemoCase,
                         ::testing::Values(TMemo::ViewKind::kSmall, TMemo::ViewKind::kLarge),
                         view_name);

}  // namespace
}  // namespace filemap::app::testing
