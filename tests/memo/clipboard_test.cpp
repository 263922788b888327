// The large view's clipboard: what is copied reads back as UTF-8 however the text is encoded,
// paste inserts it through the Editor, the primary selection follows the selection, and the
// context menu has the memo's items; another program reads copies of any size whole.

#include <gdk/gdkkeysyms.h>
#include <giomm/menumodel.h>
#include <gtest/gtest.h>
#include <gtkmm/popovermenu.h>

#include <algorithm>
#include <array>
#include <functional>
#include <list>
#include <optional>
#include <string>
#include <vector>

#include "tests/memo/memo_window.h"
#include "tests/support/logged_warnings.h"
#include "tests/support/main_loop.h"
#include "tests/support/x_input.h"
#include "tests/support/x_killed_reader.h"
#include "tests/support/x_selection.h"

namespace filemap::memo::testing {
namespace {

using text::Encoding;

// Reads the clipboard as a stream of text/plain UTF-8, as another program would get it: the
// bytes come through a pipe that the main loop fills.
std::string read_stream(GdkClipboard* clipboard) {
  struct Reading {
    GOutputStream* sink = g_memory_output_stream_new_resizable();
    bool done = false;
  } reading;
  std::array<const char*, 2> types{"text/plain;charset=utf-8", nullptr};
  gdk_clipboard_read_async(
      clipboard, types.data(), G_PRIORITY_DEFAULT, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto* reading = static_cast<Reading*>(data);
        GInputStream* stream =
            gdk_clipboard_read_finish(GDK_CLIPBOARD(source), result, nullptr, nullptr);
        if (stream == nullptr) {
          reading->done = true;
          return;
        }
        g_output_stream_splice_async(
            reading->sink, stream,
            static_cast<GOutputStreamSpliceFlags>(G_OUTPUT_STREAM_SPLICE_CLOSE_SOURCE |
                                                  G_OUTPUT_STREAM_SPLICE_CLOSE_TARGET),
            G_PRIORITY_DEFAULT, nullptr,
            [](GObject* /*sink*/, GAsyncResult* /*result*/, gpointer data) {
              static_cast<Reading*>(data)->done = true;
            },
            reading);
        g_object_unref(stream);
      },
      &reading);
  filemap::testing::run_until([&] { return reading.done; });
  auto* memory = G_MEMORY_OUTPUT_STREAM(reading.sink);
  std::string text(static_cast<const char*>(g_memory_output_stream_get_data(memory)),
                   g_memory_output_stream_get_data_size(memory));
  g_object_unref(reading.sink);
  return text;
}

TEST(Clipboard, ACopyReadsBackAsUtf8AndPastesBack) {
  // Past one block of the provider's writing, and windows-1251 with a CRLF and a control byte.
  std::string text;
  for (int i = 0; text.size() < 300'000; ++i) {
    text += "\xF1\xF2\xF0\xEE\xEA\xE0 " + std::to_string(i) + "\r\n\x01";
  }
  MemoWindow memo(Encoding::kWindows1251, text);
  memo.key(GDK_KEY_a, kControl);
  memo.key(GDK_KEY_c, kControl);
  std::string expected;
  text::append_decoded(expected, text, Encoding::kWindows1251);
  EXPECT_EQ(read_stream(memo.widget().get_clipboard()->gobj()), expected);

  memo.key(GDK_KEY_End, kControl);
  memo.key(GDK_KEY_Insert, kShift);
  filemap::testing::run_until([&] { return memo.document.size_bytes() == 2 * text.size(); });
  EXPECT_EQ(memo.bytes(), text + text);
}

// Lines of Cyrillic words ending in CRLF, `size` bytes or a little more, in `encoding`.
std::string cyrillic_lines(Encoding encoding, std::size_t size) {
  const std::string word = encoding == Encoding::kUtf8
                               ? "\xD1\x81\xD1\x82\xD1\x80\xD0\xBE\xD0\xBA\xD0\xB0 "
                               : "\xF1\xF2\xF0\xEE\xEA\xE0 ";
  std::string text;
  for (int line = 0; text.size() < size; ++line) {
    text += word + std::to_string(line) + "\r\n";
  }
  return text;
}

// Byte for byte, without printing megabytes when they differ.
::testing::AssertionResult same_bytes(const std::optional<std::string>& got,
                                      const std::string& expected) {
  if (!got) {
    return ::testing::AssertionFailure() << "xclip got nothing";
  }
  if (*got == expected) {
    return ::testing::AssertionSuccess();
  }
  std::size_t at = 0;
  while (at < got->size() && at < expected.size() && (*got)[at] == expected[at]) {
    ++at;
  }
  return ::testing::AssertionFailure() << "got " << got->size() << " bytes of " << expected.size()
                                       << ", the first difference at " << at;
}

// Past one INCR step (the provider writes 256 KiB at a time) and past many, in both encodings: what
// another program pastes is the text, as UTF-8, whole.
TEST(Clipboard, AnotherProgramReadsTheCopyAndThePrimarySelectionWhole) {
  struct Transfer {
    Encoding encoding;
    std::size_t size;
  };
  for (const Transfer transfer :
       {Transfer{Encoding::kWindows1251, 1'000'000}, Transfer{Encoding::kUtf8, 1'000'000},
        Transfer{Encoding::kWindows1251, 10'000'000}, Transfer{Encoding::kUtf8, 10'000'000}}) {
    SCOPED_TRACE(std::to_string(transfer.size) + " bytes of " +
                 (transfer.encoding == Encoding::kUtf8 ? "UTF-8" : "windows-1251"));
    const std::string text = cyrillic_lines(transfer.encoding, transfer.size);
    MemoWindow memo(transfer.encoding, text);
    memo.key(GDK_KEY_a, kControl);
    memo.key(GDK_KEY_c, kControl);
    std::string expected;
    text::append_decoded(expected, text, transfer.encoding);
    EXPECT_TRUE(same_bytes(filemap::testing::read_x_selection("clipboard"), expected));
    EXPECT_TRUE(same_bytes(filemap::testing::read_x_selection("primary"), expected));
  }
}

// Copies offered on a selection, each watched until it is released.
class Offered {
 public:
  Offered() = default;
  Offered(const Offered&) = delete;
  Offered& operator=(const Offered&) = delete;
  ~Offered() {
    for (Watched& watched : watched_) {
      if (!watched.released) {
        g_object_weak_unref(watched.provider, note_released, &watched.released);
      }
    }
  }

  void watch(GdkContentProvider* provider) {
    Watched& watched = watched_.emplace_back(Watched{G_OBJECT(provider), false});
    g_object_weak_ref(watched.provider, note_released, &watched.released);
  }
  [[nodiscard]] bool all_released() const {
    return std::all_of(watched_.begin(), watched_.end(),
                       [](const Watched& watched) { return watched.released; });
  }

 private:
  struct Watched {
    GObject* provider;
    bool released;
  };
  static void note_released(gpointer released, GObject* /*provider*/) {
    *static_cast<bool*>(released) = true;
  }
  std::list<Watched> watched_;
};

// A paste into another program that goes away in the middle of it (killed as it asks, before it
// took a byte, after some, near the end) leaves every later paste whole, from the same copy or a
// new one, in both encodings and from both selections, logs nothing, and keeps nothing of the copy
// once another one replaces it.
TEST(Clipboard, AReaderGoneInTheMiddleLeavesLaterReadsWhole) {
  constexpr std::size_t kTextBytes = 20'000'000;
  using filemap::testing::KillPoint;
  struct Kill {
    const char* when;
    KillPoint (*point)(int whole);  // of the values a whole read takes
    bool copy_anew;                 // before the next read
  };
  const Kill kills[] = {
      {"as it asks", [](int /*whole*/) { return KillPoint{.at_request = true}; }, false},
      {"before the first byte", [](int /*whole*/) { return KillPoint{.taken = 0}; }, false},
      {"after some bytes", [](int whole) { return KillPoint{.taken = whole / 3}; }, false},
      {"after some bytes, then copied anew",
       [](int whole) { return KillPoint{.taken = whole / 2}; }, true},
      {"near the end", [](int whole) { return KillPoint{.taken = whole - 2}; }, false},
  };
  for (const Encoding encoding : {Encoding::kUtf8, Encoding::kWindows1251}) {
    const std::string text = cyrillic_lines(encoding, kTextBytes);
    std::string expected;
    text::append_decoded(expected, text, encoding);
    MemoWindow memo(encoding, text);
    GdkDisplay* display = memo.widget().get_display()->gobj();
    Offered offered;
    memo.key(GDK_KEY_a, kControl);
    memo.key(GDK_KEY_c, kControl);
    for (const std::string selection : {"clipboard", "primary"}) {
      const int whole = filemap::testing::values_taken_in_a_whole_read(display, selection);
      ASSERT_GT(whole, 4) << selection;
      for (const Kill& kill : kills) {
        SCOPED_TRACE(std::string(encoding == Encoding::kUtf8 ? "UTF-8" : "windows-1251") + ", " +
                     selection + ", killed " + kill.when);
        filemap::testing::take_logged_warnings();
        offered.watch(gdk_clipboard_get_content(
            selection == "clipboard" ? memo.widget().get_clipboard()->gobj()
                                     : memo.widget().get_primary_clipboard()->gobj()));
        ASSERT_TRUE(filemap::testing::kill_reader_at(display, selection, kill.point(whole)));
        if (kill.copy_anew) {
          memo.key(GDK_KEY_c, kControl);
        }
        EXPECT_TRUE(same_bytes(filemap::testing::read_x_selection(selection), expected));
        EXPECT_TRUE(same_bytes(filemap::testing::read_x_selection(selection), expected));
        for (const auto& message : filemap::testing::take_logged_warnings()) {
          ADD_FAILURE() << message.domain << ": " << message.text;
        }
      }
    }
    memo.document = document::Document::from_bytes(encoding, "another text");
    memo.view.show_anew();
    memo.key(GDK_KEY_a, kControl);
    memo.key(GDK_KEY_c, kControl);
    EXPECT_TRUE(filemap::testing::run_until([&] { return offered.all_released(); }));
  }
}

TEST(Clipboard, CutTakesTheSelectionAndTheCopyOutlivesEdits) {
  MemoWindow memo(Encoding::kUtf8, "keep \xD0\xB6\xD0\xB6 cut");
  memo.key(GDK_KEY_End);
  for (int i = 0; i < 3; ++i) {
    memo.key(GDK_KEY_Left, kShift);
  }
  memo.key(GDK_KEY_x, kControl);
  EXPECT_EQ(memo.bytes(), "keep \xD0\xB6\xD0\xB6 ");
  memo.key(GDK_KEY_a, kControl);
  memo.key(GDK_KEY_Insert, kControl);
  memo.key(GDK_KEY_Delete, kShift);
  EXPECT_EQ(memo.bytes(), "");
  EXPECT_EQ(read_stream(memo.widget().get_clipboard()->gobj()), "keep \xD0\xB6\xD0\xB6 ");
  memo.key(GDK_KEY_v, kControl);
  filemap::testing::run_until([&] { return memo.document.size_bytes() > 0; });
  EXPECT_EQ(memo.bytes(), "keep \xD0\xB6\xD0\xB6 ");
}

TEST(Clipboard, ThePrimarySelectionFollowsTheSelectionAndMiddleClickPastesIt) {
  MemoWindow memo(Encoding::kUtf8, "abc def");
  memo.key(GDK_KEY_Right, kShift | kControl);
  EXPECT_EQ(read_stream(memo.widget().get_primary_clipboard()->gobj()), "abc");
  int width = 0;
  int height = 0;
  memo.widget().create_pango_layout("abc def")->get_pixel_size(width, height);
  click_at(memo.window, memo.widget(), {width + 10.0, height / 2.0}, Button::kMiddle);
  filemap::testing::run_until([&] { return memo.document.size_bytes() > 7; });
  EXPECT_EQ(memo.bytes(), "abc defabc");
}

// A drag claims the primary selection once, when it ends, with what it selected; here a drag by
// words, begun with a double click, each of its steps choosing words afresh.
TEST(Clipboard, ADragClaimsThePrimarySelectionOnceAtItsEnd) {
  MemoWindow memo(Encoding::kUtf8, "alpha beta gamma\nsecond line\nthird line\n");
  GdkClipboard* primary = memo.widget().get_primary_clipboard()->gobj();
  int claims = 0;
  const gulong counting = g_signal_connect_swapped(
      primary, "notify::content", G_CALLBACK(+[](int* count) { ++*count; }), &claims);
  int width = 0;
  int height = 0;
  memo.widget().create_pango_layout("alpha beta")->get_pixel_size(width, height);
  click_at(memo.window, memo.widget(), {2, height * 0.5});
  drag(memo.window, memo.widget(), {2, height * 0.5}, {2.0 + width, height * 1.5});
  settle_frames();
  g_signal_handler_disconnect(primary, counting);
  EXPECT_EQ(claims, 1);
  const Selection selection = memo.view.selection();
  ASSERT_LT(selection.anchor, selection.caret);
  EXPECT_EQ(read_stream(primary),
            memo.bytes().substr(selection.anchor, selection.caret - selection.anchor));
}

// What was selected in a text goes with it: once another text is shown, what was offered as the
// primary selection is gone, and with it the snapshot that held the old text's pieces. (How much
// of that memory the allocator hands back to the system at once is its own affair, and differs
// between machines: a benchmark's matter, not a test's.)
TEST(Clipboard, ThePrimarySelectionKeepsNothingOfATextReplaced) {
  constexpr std::size_t kTextBytes = std::size_t{32} << 20;
  const std::string text = cyrillic_lines(Encoding::kWindows1251, kTextBytes);
  struct Selecting {
    const char* name;
    std::function<void(MemoWindow&)> select;
  };
  const Selecting selectings[] = {
      {"a word double-clicked",
       [](MemoWindow& memo) {
         click_at(memo.window, memo.widget(), {10, 5}, Button::kLeft, 2);
       }},
      {"all selected", [](MemoWindow& memo) { memo.key(GDK_KEY_a, kControl); }},
  };
  for (const Selecting& selecting : selectings) {
    SCOPED_TRACE(selecting.name);
    MemoWindow memo(Encoding::kWindows1251, text);
    GdkClipboard* primary = memo.widget().get_primary_clipboard()->gobj();
    selecting.select(memo);
    ASSERT_TRUE(filemap::testing::run_until(
        [&] { return gdk_clipboard_is_local(primary) && gdk_clipboard_get_content(primary); }));
    GObject* offered = G_OBJECT(gdk_clipboard_get_content(primary));
    bool gone = false;
    const GWeakNotify note_gone = [](gpointer flag, GObject* /*offered*/) {
      *static_cast<bool*>(flag) = true;
    };
    g_object_weak_ref(offered, note_gone, &gone);
    memo.document = document::Document::from_bytes(Encoding::kWindows1251, "another text");
    memo.view.show_anew();
    settle_frames();
    EXPECT_TRUE(gone);
    if (!gone) {
      g_object_weak_unref(offered, note_gone, &gone);
    }
  }
}

TEST(Clipboard, TheContextMenuHasTheMemosItems) {
  MemoWindow memo(Encoding::kUtf8, "text");
  click_at(memo.window, memo.widget(), {10, 5}, Button::kRight);
  Gtk::PopoverMenu* menu = nullptr;
  for (Gtk::Widget* child = memo.widget().get_first_child(); child != nullptr;
       child = child->get_next_sibling()) {
    if (auto* popover = dynamic_cast<Gtk::PopoverMenu*>(child)) {
      menu = popover;
    }
  }
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(filemap::testing::run_until([&] { return menu->get_visible(); }));
  std::vector<std::string> labels;
  const Glib::RefPtr<Gio::MenuModel> model = menu->get_menu_model();
  for (int section = 0; section < model->get_n_items(); ++section) {
    const auto items = model->get_item_link(section, Gio::MenuModel::Link::SECTION);
    for (int i = 0; i < items->get_n_items(); ++i) {
      gchar* label = nullptr;
      g_menu_model_get_item_attribute(items->gobj(), i, G_MENU_ATTRIBUTE_LABEL, "s", &label);
      labels.emplace_back(label != nullptr ? label : "");
      g_free(label);
    }
  }
  EXPECT_EQ(labels, (std::vector<std::string>{"Отменить", "Вырезать", "Копировать", "Вставить",
                                              "Удалить", "Выделить все"}));
  menu->popdown();
  EXPECT_TRUE(memo.widget().activate_action("memo.select-all"));
  EXPECT_EQ(memo.view.selection(), (Selection{0, 4}));
  EXPECT_TRUE(memo.widget().activate_action("memo.delete"));
  EXPECT_EQ(memo.bytes(), "");
  EXPECT_TRUE(memo.widget().activate_action("memo.undo"));
  EXPECT_EQ(memo.bytes(), "text");
}

}  // namespace
}  // namespace filemap::memo::testing
