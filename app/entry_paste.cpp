#include "app/entry_paste.h"

#include <gtk/gtk.h>
#include <gtkmm/entry.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "memo/barrier.h"

namespace filemap::app {
namespace {

// The longest text a path can be, in bytes.
constexpr std::size_t kLongestName = PATH_MAX;

// GTK's text reads these for a string, in this order: UTF-8, then plain text taken as ASCII.
constexpr char kUtf8Text[] = "text/plain;charset=utf-8";
constexpr std::array<const char*, 3> kTextTypes{kUtf8Text, "text/plain", nullptr};

// One paste on its way from the clipboard into the entry's text; it holds the text alive, as
// GTK's own paste does, and is freed when the paste ends however it ends.
struct Paste {
  explicit Paste(GtkText* into) : text(GTK_TEXT(g_object_ref(into))) {}
  ~Paste() {
    if (stream != nullptr) {
      g_input_stream_close(stream, nullptr, nullptr);
      g_object_unref(stream);
    }
    g_object_unref(text);
  }
  Paste(const Paste&) = delete;
  Paste& operator=(const Paste&) = delete;

  GtkText* text;
  // Where a middle click put the text, in characters; a key or the menu puts it at the cursor.
  std::optional<int> clicked_at;
  bool utf8 = true;
  GInputStream* stream = nullptr;
  std::string bytes;
};

void refuse(const Paste& paste) {
  gtk_widget_error_bell(GTK_WIDGET(paste.text));
}

// The text to insert from these bytes, as GTK's paste takes them (its string ends at the first
// NUL; a multi-line text is cut to its first line where the entry asks for that), or nullopt when
// they are not UTF-8 (not ASCII for plain text, which GTK reads as ASCII).
std::optional<std::string_view> text_of(const Paste& paste) {
  const std::string_view bytes = paste.bytes;
  for (std::size_t from = 0; from <= bytes.size();) {
    const std::size_t nul = std::min(bytes.find('\0', from), bytes.size());
    const std::string_view part = bytes.substr(from, nul - from);
    const bool valid =
        paste.utf8 ? g_utf8_validate_len(part.data(), part.size(), nullptr) != FALSE
                   : std::none_of(part.begin(), part.end(), [](char c) { return (c & 0x80) != 0; });
    if (!valid) {
      return std::nullopt;
    }
    from = nul + 1;
  }
  std::string_view text = bytes.substr(0, bytes.find('\0'));
  if (gtk_text_get_truncate_multiline(paste.text) != FALSE) {
    text = text.substr(0, text.find_first_of("\r\n"));
  }
  return text;
}

// As GTK's paste does it: a click outside the selection drops the selection there, a click in
// it or a key replaces it.
void insert(const Paste& paste, std::string_view text) {
  GtkEditable* editable = GTK_EDITABLE(paste.text);
  int start = 0;
  int end = 0;
  gtk_editable_get_selection_bounds(editable, &start, &end);
  if (paste.clicked_at && (*paste.clicked_at < start || *paste.clicked_at > end)) {
    gtk_editable_select_region(editable, *paste.clicked_at, *paste.clicked_at);
  }
  // Through the text's own key signals, which GTK records for undo: GTK 4.18 makes an insertion
  // or deletion from outside them irreversible.
  gtk_editable_get_selection_bounds(editable, &start, &end);
  if (start != end) {
    g_signal_emit_by_name(paste.text, "delete-from-cursor", GTK_DELETE_CHARS, 1);
  }
  const std::string inserted(text);
  g_signal_emit_by_name(paste.text, "insert-at-cursor", inserted.c_str());
}

void read_more(std::unique_ptr<Paste> paste);

void take_block(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Paste> paste(static_cast<Paste*>(data));
  memo::barrier("file name box: a block of the paste", [&] {
    GBytes* block = g_input_stream_read_bytes_finish(G_INPUT_STREAM(source), result, nullptr);
    if (block == nullptr) {
      refuse(*paste);
      return;
    }
    gsize size = 0;
    const auto* data_of = static_cast<const char*>(g_bytes_get_data(block, &size));
    paste->bytes.append(data_of, size);
    g_bytes_unref(block);
    if (paste->bytes.size() > kLongestName) {
      // Longer than any file name: the rest is never read, the stream closes with the paste.
      refuse(*paste);
      return;
    }
    if (size != 0) {
      read_more(std::move(paste));
      return;
    }
    if (const auto text = text_of(*paste)) {
      insert(*paste, *text);
    } else {
      refuse(*paste);
    }
  });
}

// Asks for no more than one byte past the longest name.
void read_more(std::unique_ptr<Paste> paste) {
  GInputStream* stream = paste->stream;
  const std::size_t wanted = kLongestName + 1 - paste->bytes.size();
  g_input_stream_read_bytes_async(stream, wanted, G_PRIORITY_DEFAULT, nullptr, take_block,
                                  paste.release());
}

void take_stream(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Paste> paste(static_cast<Paste*>(data));
  memo::barrier("file name box: the paste's stream", [&] {
    const char* mime_type = nullptr;
    paste->stream = gdk_clipboard_read_finish(GDK_CLIPBOARD(source), result, &mime_type, nullptr);
    if (paste->stream == nullptr) {
      refuse(*paste);
      return;
    }
    paste->utf8 = g_strcmp0(mime_type, kUtf8Text) == 0;
    read_more(std::move(paste));
  });
}

void start_paste(GtkText* text, GdkClipboard* clipboard, std::optional<int> clicked_at) {
  if (gtk_editable_get_editable(GTK_EDITABLE(text)) == FALSE) {
    gtk_widget_error_bell(GTK_WIDGET(text));
    return;
  }
  auto paste = std::make_unique<Paste>(text);
  paste->clicked_at = clicked_at;
  gdk_clipboard_read_async(clipboard, const_cast<const char**>(kTextTypes.data()),
                           G_PRIORITY_DEFAULT, nullptr, take_stream, paste.release());
}

// The character at which a click at x (in the text's own coordinates) puts the cursor, as GTK's
// text finds it: in a layout of its text, shifted by how far the text is scrolled.
int character_at(GtkText* text, double x) {
  int scrolled = 0;
  g_object_get(text, "scroll-offset", &scrolled, nullptr);
  const char* shown = gtk_editable_get_text(GTK_EDITABLE(text));
  PangoLayout* layout = gtk_widget_create_pango_layout(GTK_WIDGET(text), shown);
  int index = 0;
  int trailing = 0;
  pango_layout_line_x_to_index(pango_layout_get_line_readonly(layout, 0),
                               static_cast<int>((x + scrolled) * PANGO_SCALE), &index, &trailing);
  g_object_unref(layout);
  return static_cast<int>(g_utf8_pointer_to_offset(shown, shown + index)) + trailing;
}

bool middle_click_pastes(GtkWidget* widget) {
  gboolean pastes = FALSE;
  g_object_get(gtk_widget_get_settings(widget), "gtk-enable-primary-paste", &pastes, nullptr);
  return pastes != FALSE;
}

// Every press pastes, the second of a double click too, as in GTK's text.
void middle_pressed(GtkGestureClick* gesture, int /*presses*/, double x, double /*y*/,
                    gpointer data) {
  memo::barrier("file name box: a middle click", [&] {
    auto* text = static_cast<GtkText*>(data);
    if (!middle_click_pastes(GTK_WIDGET(text))) {
      return;
    }
    // Taken from GTK's text, which would read the whole primary selection.
    gtk_gesture_set_state(GTK_GESTURE(gesture), GTK_EVENT_SEQUENCE_CLAIMED);
    // Focused as a click focuses it: without selecting all, which would take the primary
    // selection from the program that offers it.
    if (!gtk_widget_has_focus(GTK_WIDGET(text))) {
      gtk_text_grab_focus_without_selecting(text);
    }
    start_paste(text, gtk_widget_get_primary_clipboard(GTK_WIDGET(text)), character_at(text, x));
  });
}

void paste_clipboard(GtkText* text, gpointer /*data*/) {
  memo::barrier("file name box: a paste", [&] {
    // In place of GTK's own paste, which reads the clipboard whole.
    g_signal_stop_emission_by_name(text, "paste-clipboard");
    start_paste(text, gtk_widget_get_clipboard(GTK_WIDGET(text)), std::nullopt);
  });
}

}  // namespace

void paste_only_file_names(Gtk::Entry& file_name_box) {
  auto* text =
      reinterpret_cast<GtkWidget*>(gtk_editable_get_delegate(GTK_EDITABLE(file_name_box.gobj())));
  g_return_if_fail(GTK_IS_TEXT(text));
  // The keys' binding and the context menu's paste action both emit this.
  g_signal_connect(text, "paste-clipboard", G_CALLBACK(paste_clipboard), nullptr);
  GtkGesture* middle = gtk_gesture_click_new();
  gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(middle), GDK_BUTTON_MIDDLE);
  // Before the text's own click gesture, which would paste the primary selection itself.
  gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(middle), GTK_PHASE_CAPTURE);
  g_signal_connect(middle, "pressed", G_CALLBACK(middle_pressed), text);
  gtk_widget_add_controller(text, GTK_EVENT_CONTROLLER(middle));
}

}  // namespace filemap::app
