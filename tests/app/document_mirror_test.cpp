// The memo's document is the text's truth and the small view's GTK buffer its mirror: after every
// edit made in the view (inserts and deletions anywhere, CRLFs split and joined, undo and redo,
// typed Enter, paste, the case buttons) the document holds exactly the view's text encoded, and a
// save writes it.

#include <gdk/gdkkeysyms.h>

#include <gtkmm/textview.h>

#include <random>
#include <string>
#include <vector>

#include "form_harness.h"
#include "tests/support/x_input.h"
#include "text/codec.h"

namespace filemap::app::testing {
namespace {

struct Mirrored {
  const char* name;
  std::string file;  // the file's bytes
  text::Encoding encoding;
};

const Mirrored kFiles[] = {
    {"windows-1251", "\xCF\xF0\xE8\xE2\xE5\xF2\r\n\xEC\xE8\xF0\rline\n\r\n\xC0\xC1\xC2",
     text::Encoding::kWindows1251},
    {"UTF-8", "Привет\r\nмир\rline\n\r\nАБВ ёЁ", text::Encoding::kUtf8},
};

// What a user or GTK may put in; some of it windows-1251 cannot hold.
const char* const kInsertions[] = {"а", "Ж", "x", "\r", "\n", "\r\n", "日", "ab\r\ncd", "ё€"};

// CRLF, a lone CR and a lone LF each end a line.
std::size_t lines_in(const std::string& text) {
  std::size_t lines = 1;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool crlf = text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n';
    lines += (text[i] == '\n' || (text[i] == '\r' && !crlf)) ? 1 : 0;
  }
  return lines;
}

class DocumentMirror : public FormTest, public ::testing::WithParamInterface<Mirrored> {
 protected:
  // The small view's own buffer, which these tests edit through GTK's API, as GTK's parts do.
  [[nodiscard]] Gtk::TextView& text_view() const {
    return dynamic_cast<Gtk::TextView&>(form->Memo1->view());
  }
  [[nodiscard]] GtkTextBuffer* buffer() const { return text_view().get_buffer()->gobj(); }

  // The document's bytes, counts and lines against what the view shows.
  [[nodiscard]] ::testing::AssertionResult mirrors() const {
    const document::Document& document = form->Memo1->document();
    const std::string shown = text::encode(memo_text(), document.encoding());
    if (document.text(0, document.size_bytes()) != shown) {
      return ::testing::AssertionFailure()
             << "document " << ::testing::PrintToString(document.text(0, document.size_bytes()))
             << ", view " << ::testing::PrintToString(shown);
    }
    if (document.size_chars() !=
        static_cast<std::size_t>(gtk_text_buffer_get_char_count(buffer()))) {
      return ::testing::AssertionFailure() << "character counts differ";
    }
    // GTK's own line count can lag (a lone CR left inside a line after its LF is deleted does
    // not split it), so lines are counted in the text.
    if (document.line_count() != lines_in(shown)) {
      return ::testing::AssertionFailure() << "line counts differ: document "
                                           << document.line_count() << ", view " << lines_in(shown);
    }
    return ::testing::AssertionSuccess();
  }

  [[nodiscard]] GtkTextIter iter_at(int offset) const {
    GtkTextIter iter;
    gtk_text_buffer_get_iter_at_offset(buffer(), &iter, offset);
    return iter;
  }

  [[nodiscard]] int char_count() const { return gtk_text_buffer_get_char_count(buffer()); }

  [[nodiscard]] bool between_cr_and_lf(int offset) const {
    GtkTextIter at = iter_at(offset);
    GtkTextIter before = at;
    return gtk_text_iter_backward_char(&before) && gtk_text_iter_get_char(&before) == '\r' &&
           gtk_text_iter_get_char(&at) == '\n';
  }

  // A place no edit of GTK's may leave a lone CR inside one of its lines: GTK then lays the line
  // out wrong and fails when it draws it.
  [[nodiscard]] int offset_outside_crlf(std::mt19937& random) const {
    int offset = static_cast<int>(random() % (char_count() + 1));
    return between_cr_and_lf(offset) ? offset - 1 : offset;
  }
};

TEST_P(DocumentMirror, EveryEditInTheViewReachesTheDocument) {
  const Mirrored& m = GetParam();
  const std::string path = folder.write("mirrored.txt", m.file);
  show_file(path);
  ASSERT_EQ(form->Memo1->encoding(), m.encoding);
  ASSERT_TRUE(mirrors());
  ASSERT_TRUE(focus_window(*form));
  form->Memo1->grab_focus();
  GtkTextBuffer* buffer = this->buffer();
  std::mt19937 random(8);
  for (int step = 0; step < 400; ++step) {
    const int kind = static_cast<int>(random() % 10);
    const auto offset = [&] { return offset_outside_crlf(random); };
    std::string done;
    switch (kind) {
      case 0:
      case 1: {
        GtkTextIter at = iter_at(offset());
        const char* inserted = kInsertions[random() % std::size(kInsertions)];
        gtk_text_buffer_insert(buffer, &at, inserted, -1);
        done = std::string("insert ") + inserted;
        break;
      }
      case 2:
      case 3: {
        // A range may end between a CR and its LF: it takes the CR alone.
        const int from = offset();
        const int to = std::min(char_count(), from + static_cast<int>(random() % 4));
        GtkTextIter begin = iter_at(from);
        GtkTextIter end = iter_at(to);
        gtk_text_buffer_delete(buffer, &begin, &end);
        done = "delete " + std::to_string(from) + ".." + std::to_string(to);
        break;
      }
      case 4:
        press_key(*form, GDK_KEY_z, kControl);
        done = "undo";
        break;
      case 5:
        press_key(*form, GDK_KEY_z, kControl | kShift);
        done = "redo";
        break;
      case 6: {
        const int place = offset();
        GtkTextIter at = iter_at(place);
        gtk_text_buffer_place_cursor(buffer, &at);
        press_key(*form, random() % 2 == 0 ? GDK_KEY_Return : GDK_KEY_BackSpace);
        done = "key at " + std::to_string(place);
        break;
      }
      case 7: {
        form->Memo1->get_clipboard()->set_text("вставка\r\n日");
        GtkTextIter at = iter_at(offset());
        gtk_text_buffer_place_cursor(buffer, &at);
        const int before = char_count();
        g_signal_emit_by_name(text_view().gobj(), "paste-clipboard");
        ASSERT_TRUE(run_until([&] { return char_count() != before; }));
        done = "paste";
        break;
      }
      case 8:
        click(random() % 2 == 0 ? *form->Button5 : *form->Button7);
        done = "case";
        break;
      default: {
        // A selection typed over.
        GtkTextIter begin = iter_at(offset());
        GtkTextIter end = iter_at(offset());
        gtk_text_buffer_select_range(buffer, &begin, &end);
        type_text(*form, "q");
        done = "typed over a selection";
        break;
      }
    }
    ASSERT_TRUE(mirrors()) << "step " << step << ": " << done;
  }
  click(*form->Button6);
  EXPECT_EQ(read_file(path).substr(0, form->Memo1->document().size_bytes()),
            text::encode(memo_text(), m.encoding));
}

// GTK's API may also insert between a CR and its LF, or delete the LF alone; the document's edit
// then takes in the pair. GTK cannot draw what that leaves, so each is undone before it draws.
TEST_P(DocumentMirror, EditsThatSplitACrlfReachTheDocument) {
  const Mirrored& m = GetParam();
  show_file(folder.write("mirrored.txt", m.file));
  GtkTextBuffer* buffer = this->buffer();
  for (int offset = 0; offset <= char_count(); ++offset) {
    if (!between_cr_and_lf(offset)) {
      continue;
    }
    SCOPED_TRACE(offset);
    GtkTextIter at = iter_at(offset);
    gtk_text_buffer_insert(buffer, &at, "Ж\n", -1);
    ASSERT_TRUE(mirrors()) << "inserted";
    GtkTextIter begin = iter_at(offset);
    GtkTextIter end = iter_at(offset + 2);
    gtk_text_buffer_delete(buffer, &begin, &end);
    ASSERT_TRUE(mirrors()) << "deleted again";
    begin = iter_at(offset);
    end = iter_at(offset + 1);
    gtk_text_buffer_delete(buffer, &begin, &end);
    ASSERT_TRUE(mirrors()) << "the LF deleted";
    at = iter_at(offset);
    gtk_text_buffer_insert(buffer, &at, "\n", -1);
    ASSERT_TRUE(mirrors()) << "the LF back";
  }
  EXPECT_EQ(text::encode(memo_text(), m.encoding), m.file);
}

INSTANTIATE_TEST_SUITE_P(Encodings, DocumentMirror, ::testing::ValuesIn(kFiles),
                         [](const auto& info) {
                           return std::string(info.param.name) == "UTF-8" ? "Utf8" : "Windows1251";
                         });

}  // namespace
}  // namespace filemap::app::testing
