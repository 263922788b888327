// The large view's clipboard: what is copied reads back as UTF-8 however the text is encoded,
// paste inserts it through the Editor, the primary selection follows the selection, and the
// context menu has the memo's items.

#include <gdk/gdkkeysyms.h>
#include <giomm/menumodel.h>
#include <gtest/gtest.h>
#include <gtkmm/popovermenu.h>

#include <array>
#include <string>
#include <vector>

#include "tests/memo/memo_window.h"
#include "tests/support/main_loop.h"
#include "tests/support/x_input.h"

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
