// The memo's own view as a screen reader reads it over AT-SPI (GTK 4.14 and later, where the view
// is an accessible text): from another connection to the accessibility bus, as another process
// would, the text given around the caret is the file's own text decoded, the caret and the
// selection are where the keys put them, and the events a screen reader hears tell what a typed
// key and Ctrl+End changed. GTK 4.8 gives screen readers no text of the view: there are no such
// tests there.

#include <gdk/gdkkeysyms.h>
#include <gio/gio.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "accessibility_bus.h"
#include "editing/reading_window.h"
#include "form_harness.h"

#if GTK_CHECK_VERSION(4, 14, 0)

namespace filemap::app::testing {
namespace {

using editing::kReadingChars;

// One event of the view's text, as AT-SPI carries it.
struct Heard {
  std::string member;  // "TextChanged", "TextCaretMoved"
  std::string kind;    // "insert", "delete"
  int offset;
  int length;
  std::string text;
};

// AT-SPI's granularity of a line.
constexpr guint32 kLine = 3;

// A screen reader's side of the accessibility bus, enough to read one accessible text.
class Reader {
 public:
  Reader() = default;
  ~Reader() {
    if (subscription_ != 0) {
      g_dbus_connection_signal_unsubscribe(bus_.connection(), subscription_);
    }
  }
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  [[nodiscard]] bool connected() const { return bus_.connected(); }

  // The first accessible below the registry's root whose name holds `name`.
  std::optional<Reference> find(const std::string& name) {
    std::vector<Reference> pending{
        {.bus_name = "org.a11y.atspi.Registry", .path = "/org/a11y/atspi/accessible/root"}};
    while (!pending.empty()) {
      Reference at = std::move(pending.back());
      pending.pop_back();
      if (GVariant* reply =
              bus_.call(at, "org.freedesktop.DBus.Properties", "Get",
                        g_variant_new("(ss)", "org.a11y.atspi.Accessible", "Name"), "(v)")) {
        GVariant* value = nullptr;
        g_variant_get(reply, "(v)", &value);
        const bool named = std::string_view(g_variant_get_string(value, nullptr)).starts_with(name);
        g_variant_unref(value);
        g_variant_unref(reply);
        if (named) {
          return at;
        }
      }
      GVariant* reply =
          bus_.call(at, "org.a11y.atspi.Accessible", "GetChildren", nullptr, "(a(so))");
      if (reply == nullptr) {
        continue;
      }
      GVariantIter* children = nullptr;
      g_variant_get(reply, "(a(so))", &children);
      const char* bus_name = nullptr;
      const char* path = nullptr;
      while (g_variant_iter_next(children, "(&s&o)", &bus_name, &path)) {
        pending.push_back({bus_name, path});
      }
      g_variant_iter_free(children);
      g_variant_unref(reply);
    }
    return std::nullopt;
  }

  std::string role(const Reference& at) {
    return string_of(bus_.call(at, "org.a11y.atspi.Accessible", "GetRoleName", nullptr, "(s)"));
  }
  int character_count(const Reference& at) { return text_property(at, "CharacterCount"); }
  int caret_offset(const Reference& at) { return text_property(at, "CaretOffset"); }
  std::string text(const Reference& at, int start, int end) {
    return string_of(
        bus_.call(at, "org.a11y.atspi.Text", "GetText", g_variant_new("(ii)", start, end), "(s)"));
  }
  // The line holding the offset: its text and where it starts.
  std::pair<std::string, int> line_at(const Reference& at, int offset) {
    GVariant* reply = bus_.call(at, "org.a11y.atspi.Text", "GetStringAtOffset",
                                g_variant_new("(iu)", offset, kLine), "(sii)");
    if (reply == nullptr) {
      return {"", -1};
    }
    const char* text = nullptr;
    int start = 0;
    int end = 0;
    g_variant_get(reply, "(&sii)", &text, &start, &end);
    std::pair<std::string, int> line{text, start};
    g_variant_unref(reply);
    return line;
  }

  // The first selected range, or (-1, -1) when none is.
  std::pair<int, int> selection(const Reference& at) {
    GVariant* reply =
        bus_.call(at, "org.a11y.atspi.Text", "GetSelection", g_variant_new("(i)", 0), "(ii)");
    std::pair<int, int> range{-1, -1};
    if (reply != nullptr) {
      g_variant_get(reply, "(ii)", &range.first, &range.second);
      g_variant_unref(reply);
    }
    return range;
  }

  // From now on every text event of the accessible is heard.
  void listen(const Reference& at) {
    if (subscription_ != 0) {
      g_dbus_connection_signal_unsubscribe(bus_.connection(), subscription_);
    }
    heard.clear();
    subscription_ = g_dbus_connection_signal_subscribe(
        bus_.connection(), nullptr, "org.a11y.atspi.Event.Object", nullptr, at.path.c_str(),
        nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
        [](GDBusConnection* /*bus*/, const char* /*sender*/, const char* /*path*/,
           const char* /*interface*/, const char* member, GVariant* parameters, gpointer data) {
          const std::string name = member;
          if (name != "TextChanged" && name != "TextCaretMoved") {
            return;
          }
          const char* kind = nullptr;
          int offset = 0;
          int length = 0;
          GVariant* value = nullptr;
          g_variant_get(parameters, "(&siiv@a{sv})", &kind, &offset, &length, &value, nullptr);
          std::string text = g_variant_is_of_type(value, G_VARIANT_TYPE_STRING) != FALSE
                                 ? g_variant_get_string(value, nullptr)
                                 : "";
          g_variant_unref(value);
          static_cast<Reader*>(data)->heard.push_back(
              {name, kind, offset, length, std::move(text)});
        },
        this, nullptr);
    // GTK sends events only while the registry tells it that someone listens.
    for (const char* event : {"object:text-changed", "object:text-caret-moved"}) {
      if (GVariant* reply =
              bus_.call({.bus_name = "org.a11y.atspi.Registry", .path = "/org/a11y/atspi/registry"},
                        "org.a11y.atspi.Registry", "RegisterEvent",
                        g_variant_new("(s@as)", event, g_variant_new_strv(nullptr, 0)), "()")) {
        g_variant_unref(reply);
      }
    }
    // The registry told the program before it answered; the program has heard it once it
    // answers what was asked after it.
    caret_offset(at);
  }
  std::vector<Heard> heard;

  // Waits for `count` more events than are heard now, and gives them.
  std::vector<Heard> take(std::size_t count) {
    if (!run_until([&] { return heard.size() >= count; })) {
      ADD_FAILURE() << "heard " << heard.size() << " events of " << count;
    }
    return std::exchange(heard, {});
  }

 private:
  static std::string string_of(GVariant* reply) {
    if (reply == nullptr) {
      return "(no answer)";
    }
    const char* text = nullptr;
    g_variant_get(reply, "(&s)", &text);
    std::string got = text;
    g_variant_unref(reply);
    return got;
  }
  int text_property(const Reference& at, const char* name) {
    GVariant* reply = bus_.call(at, "org.freedesktop.DBus.Properties", "Get",
                                g_variant_new("(ss)", "org.a11y.atspi.Text", name), "(v)");
    if (reply == nullptr) {
      return -1;
    }
    GVariant* value = nullptr;
    g_variant_get(reply, "(v)", &value);
    const int got = g_variant_get_int32(value);
    g_variant_unref(value);
    g_variant_unref(reply);
    return got;
  }

  AccessibilityBus bus_;
  guint subscription_ = 0;
};

// Characters [from, from + count) of a UTF-8 text; from the end when `from` is negative.
std::string characters(const std::string& utf8, long from, long count) {
  const long length = g_utf8_strlen(utf8.c_str(), static_cast<gssize>(utf8.size()));
  if (from < 0) {
    from += length;
  }
  const char* begin = g_utf8_offset_to_pointer(utf8.c_str(), from);
  const char* end = g_utf8_offset_to_pointer(begin, count);
  return {begin, end};
}

// Numbered lines of a little over 4.5 Mi characters, so over 4 MiB in either encoding: the memo
// shows them in its own view.
std::string numbered_lines(const std::string& words) {
  const auto words_length = static_cast<std::size_t>(g_utf8_strlen(words.c_str(), -1));
  std::string text;
  for (std::size_t line = 0, length = 0; length < std::size_t{9} * 512 * 1024; ++line) {
    const std::string number = std::to_string(line);
    text += number;
    text += ' ';
    text += words;
    text += '\n';
    length += number.size() + words_length + 2;
  }
  return text;
}

struct FileCase {
  const char* name;
  std::string utf8;  // the file's text as the reader is to read it
  bool windows1251;  // the file holds it in windows-1251
};

using LargeViewReading = FormTest;

TEST_F(LargeViewReading, AScreenReaderReadsTheFilesTextAroundTheCaretAndHearsItsEdits) {
  Reader reader;
  ASSERT_TRUE(reader.connected()) << "no accessibility bus";
  const FileCase cases[] = {
      {.name = "ASCII", .utf8 = numbered_lines("lines of plain text"), .windows1251 = false},
      {.name = "UTF-8 Cyrillic",
       .utf8 = numbered_lines("строка текста по-русски"),
       .windows1251 = false},
      {.name = "windows-1251",
       .utf8 = numbered_lines("строка в кодировке windows-1251"),
       .windows1251 = true},
  };
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes = c.utf8;
    if (c.windows1251) {
      gchar* converted = g_convert(c.utf8.data(), static_cast<gssize>(c.utf8.size()), "CP1251",
                                   "UTF-8", nullptr, nullptr, nullptr);
      ASSERT_NE(converted, nullptr);
      bytes = converted;
      g_free(converted);
    }
    show_file(folder.write(std::string(c.name) + ".txt", bytes));
    ASSERT_EQ(form->Memo1->view_kind(), TMemo::ViewKind::kLarge);
    ASSERT_TRUE(focus_window(*form));
    form->Memo1->view().grab_focus();
    ASSERT_TRUE(run_until([&] { return form->Memo1->view().has_focus(); }));

    std::optional<Reference> memo;
    ASSERT_TRUE(run_until([&] { return (memo = reader.find("Содержимое файла")).has_value(); }));
    EXPECT_EQ(reader.role(*memo), "text box");

    // At the start: the first window of the text, the caret at its start.
    const int count = reader.character_count(*memo);
    EXPECT_EQ(count, static_cast<int>(kReadingChars));
    EXPECT_EQ(reader.text(*memo, 0, count), characters(c.utf8, 0, count));
    EXPECT_EQ(reader.text(*memo, 0, -1), characters(c.utf8, 0, count));
    for (const int start : {0, 1, 777, count - 13}) {
      EXPECT_EQ(reader.text(*memo, start, start + 13), characters(c.utf8, start, 13)) << start;
    }
    EXPECT_EQ(reader.caret_offset(*memo), 0);
    const std::string first_line = c.utf8.substr(0, c.utf8.find('\n') + 1);
    EXPECT_EQ(reader.line_at(*memo, 3), (std::pair<std::string, int>{first_line, 0}));

    // Ctrl+End: the window goes to the end, the old one removed first; the caret at its end.
    reader.listen(*memo);
    press_key(*form, GDK_KEY_End, kControl);
    std::vector<Heard> heard = reader.take(3);
    ASSERT_GE(heard.size(), 3u);
    EXPECT_EQ(heard[0].kind, "delete");
    EXPECT_EQ(heard[0].offset, 0);
    EXPECT_EQ(heard[0].length, count);
    EXPECT_EQ(heard[1].kind, "insert");
    EXPECT_EQ(heard[1].offset, 0);
    const int end_count = reader.character_count(*memo);
    EXPECT_EQ(heard[1].length, end_count);
    EXPECT_EQ(heard[1].text, characters(c.utf8, -end_count, end_count));
    EXPECT_EQ(heard[2].member, "TextCaretMoved");
    EXPECT_EQ(heard[2].offset, end_count);
    EXPECT_EQ(reader.caret_offset(*memo), end_count);
    EXPECT_EQ(reader.text(*memo, end_count - 100, end_count), characters(c.utf8, -100, 100));

    // A typed letter: its insertion at the caret, then the caret after it.
    type_text(*form, "ж");
    heard = reader.take(2);
    ASSERT_GE(heard.size(), 2u);
    EXPECT_EQ(heard[0].member, "TextChanged");
    EXPECT_EQ(heard[0].kind, "insert");
    EXPECT_EQ(heard[0].offset, end_count);
    EXPECT_EQ(heard[0].length, 1);
    EXPECT_EQ(heard[0].text, "ж");
    EXPECT_EQ(heard[1].member, "TextCaretMoved");
    EXPECT_EQ(heard[1].offset, end_count + 1);
    EXPECT_EQ(reader.text(*memo, end_count - 3, end_count + 1), characters(c.utf8, -3, 3) + "ж");

    // Shift+Left selects it.
    press_key(*form, GDK_KEY_Left, kShift);
    EXPECT_EQ(reader.selection(*memo), (std::pair<int, int>{end_count, end_count + 1}));
    EXPECT_EQ(reader.caret_offset(*memo), end_count);
  }
}

}  // namespace
}  // namespace filemap::app::testing

#endif
