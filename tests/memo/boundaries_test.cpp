// The large view's caret after edits where a CR and an LF come to meet, and what an input method
// commits several characters at once (as IBus and others do): the document gets exactly those
// bytes, the caret stays on a character boundary.

#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/memo/memo_window.h"
#include "tests/support/x_input.h"

namespace filemap::memo::testing {
namespace {

using text::Encoding;

struct Key {
  unsigned keysym;
  unsigned modifiers = kNoModifier;
};

bool on_boundaries(const document::Document& document, Selection selection) {
  return document.is_char_boundary(selection.anchor) && document.is_char_boundary(selection.caret);
}

// The only character between a lone CR and a lone LF taken away: the two become one line break
// and the caret goes after it, whichever key took the character.
TEST(Boundaries, TheCaretStaysOnACharacterBoundaryWhereACrAndAnLfMeet) {
  struct Case {
    const char* name;
    std::vector<Key> keys;
  };
  const Case cases[] = {
      {"backspace", {{GDK_KEY_Right}, {GDK_KEY_Right}, {GDK_KEY_BackSpace}}},
      {"delete", {{GDK_KEY_Right}, {GDK_KEY_Delete}}},
      {"delete of the selection", {{GDK_KEY_Right}, {GDK_KEY_Right, kShift}, {GDK_KEY_Delete}}},
      {"cut", {{GDK_KEY_Right}, {GDK_KEY_Right, kShift}, {GDK_KEY_x, kControl}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoWindow memo(Encoding::kUtf8, "\rQ\nz");
    for (const Key& key : c.keys) {
      memo.key(key.keysym, key.modifiers);
      EXPECT_TRUE(on_boundaries(memo.document, memo.view.selection()));
    }
    EXPECT_EQ(memo.bytes(), "\r\nz");
    EXPECT_EQ(memo.view.selection(), (Selection{2, 2}));
    memo.type("y");
    EXPECT_EQ(memo.bytes(), "\r\nyz");
    memo.key(GDK_KEY_z, kControl);
    memo.key(GDK_KEY_z, kControl);
    EXPECT_EQ(memo.bytes(), "\rQ\nz");
    EXPECT_TRUE(on_boundaries(memo.document, memo.view.selection()));
    memo.key(GDK_KEY_z, kControl | kShift);
    EXPECT_EQ(memo.bytes(), "\r\nz");
    EXPECT_TRUE(on_boundaries(memo.document, memo.view.selection()));
  }
}

// The input method the view's keys go through, as GTK hands it the keys.
GtkIMContext* input_method_of(Gtk::Widget& widget) {
  GListModel* controllers = gtk_widget_observe_controllers(widget.gobj());
  GtkIMContext* found = nullptr;
  for (guint i = 0; found == nullptr && i < g_list_model_get_n_items(controllers); ++i) {
    auto* controller = static_cast<GtkEventController*>(g_list_model_get_item(controllers, i));
    if (GTK_IS_EVENT_CONTROLLER_KEY(controller)) {
      found = gtk_event_controller_key_get_im_context(GTK_EVENT_CONTROLLER_KEY(controller));
    }
    g_object_unref(controller);
  }
  g_object_unref(controllers);
  return found;
}

TEST(InputMethodCommit, SeveralCharactersAtOnceAreTypedOneByOne) {
  struct Commit {
    const char* name;
    Encoding encoding;
    std::string before;
    std::vector<Key> keys;
    std::string committed;
    std::string after;
    std::vector<std::string> steps;  // the text after each undo, back to the start
  };
  const Commit commits[] = {
      {"utf-8: a word and the next",
       Encoding::kUtf8,
       "",
       {},
       "a\xD0\xB6\xE2\x82\xAC\xF0\x9F\x98\x80 b",
       "a\xD0\xB6\xE2\x82\xAC\xF0\x9F\x98\x80 b",
       {"a\xD0\xB6\xE2\x82\xAC\xF0\x9F\x98\x80", ""}},
      {"windows-1251: what it cannot hold becomes ?",
       Encoding::kWindows1251,
       "",
       {},
       "a\xD0\x96\xF0\x9F\x98\x80z",
       "a\xC6?z",
       {""}},
      {"over a selection between a lone CR and a lone LF",
       Encoding::kUtf8,
       "\rQ\n",
       {{GDK_KEY_Right}, {GDK_KEY_Right, kShift}},
       "xy",
       "\rxy\n",
       {"\rQ\n"}},
      {"a line break after a lone CR joins it",
       Encoding::kWindows1251,
       "a\r",
       {{GDK_KEY_End, kControl}},
       "\nb",
       "a\r\nb",
       {"a\r\n", "a\r"}},
  };
  for (const Commit& commit : commits) {
    SCOPED_TRACE(commit.name);
    MemoWindow memo(commit.encoding, commit.before);
    for (const Key& key : commit.keys) {
      memo.key(key.keysym, key.modifiers);
    }
    GtkIMContext* input_method = input_method_of(memo.widget());
    ASSERT_NE(input_method, nullptr);
    g_signal_emit_by_name(input_method, "commit", commit.committed.c_str());
    EXPECT_EQ(memo.bytes(), commit.after);
    EXPECT_TRUE(on_boundaries(memo.document, memo.view.selection()));
    for (const std::string& step : commit.steps) {
      memo.key(GDK_KEY_z, kControl);
      EXPECT_EQ(memo.bytes(), step);
    }
    EXPECT_FALSE(memo.document.can_undo());
  }
}

}  // namespace
}  // namespace filemap::memo::testing
