// A paste into GTK's view, of any size, with the window answering: the clipboard's text is read
// as it comes, made ready on a thread of its own (the check of its UTF-8, its characters in the
// text's encoding, its pieces), put into the document as one step, and then into GTK's buffer a
// part at a time from the main loop, as one insertion of a few megabytes holds it long. A text
// the paste makes too large for this view goes to the own view instead, never into GTK's buffer.
// Meanwhile what the user does waits behind it (InputQueue), keys as the events they came in.
#include <gio/gio.h>
#include <gtkmm/gestureclick.h>

#include <algorithm>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <utility>

#include "editing/caret.h"
#include "editing/pasted.h"
#include "memo/background.h"
#include "memo/barrier.h"
#include "memo/small_view.h"
#include "memo/text_buffer_offsets.h"

namespace filemap::memo {

namespace {

constexpr const char* kUtf8Text = "text/plain;charset=utf-8";
// As in the own view: an owner that has not begun to answer by then never will.
constexpr unsigned kAnswerWithinMs = 2000;
// After each frame's drawing, before GTK's text view lays out the text in the background (its
// validation's priority is GDK_PRIORITY_REDRAW + 5): what is pasted is all in before it is all
// laid out, and the frames go on meanwhile.
constexpr int kFeedPriority = GDK_PRIORITY_REDRAW + 2;
// What GTK's buffer takes in one go, well within a frame.
constexpr std::size_t kPartBytes = std::size_t{256} << 10;

// Whether the clipboard offers anything GTK reads as text.
bool offers_text(const Glib::RefPtr<Gdk::Clipboard>& clipboard) {
  GdkContentFormats* readable = gdk_content_formats_union_deserialize_gtypes(
      gdk_content_formats_ref(gdk_clipboard_get_formats(clipboard->gobj())));
  const bool text = gdk_content_formats_contain_gtype(readable, G_TYPE_STRING) != FALSE;
  gdk_content_formats_unref(readable);
  return text;
}

}  // namespace

struct SmallView::Paste {
  Paste() = default;
  Paste(const Paste&) = delete;
  Paste& operator=(const Paste&) = delete;
  ~Paste() {
    unanswered.disconnect();
    feeding.disconnect();
    g_cancellable_cancel(cancellable);
    if (received != nullptr) {
      g_object_unref(received);
    }
    g_object_unref(cancellable);
  }

  SmallView* view = nullptr;
  Glib::RefPtr<Gdk::Clipboard> clipboard;
  GCancellable* cancellable = g_cancellable_new();
  GOutputStream* received = nullptr;  // what has come so far
  sigc::connection unanswered;        // until the owner begins to answer
  std::unique_ptr<Background> ready;
  GtkTextMark* at = nullptr;  // a middle click's place
  bool scroll = true;         // to the caret once in, as GTK does but for a middle click
  bool local = false;         // what this program holds
  // The pasted text in GTK's buffer: what is still to go in, at the mark.
  std::string utf8;
  std::size_t fed = 0;
  GtkTextMark* feed_at = nullptr;
  sigc::connection feeding;

  // What a callback of GIO gets: the paste unless it was dropped meanwhile.
  using Ticket = std::weak_ptr<Paste>;
  static void stream_opened(GObject* source, GAsyncResult* result, gpointer data);
  static void all_read(GObject* source, GAsyncResult* result, gpointer data);
  void read_as_text();
  // The bytes read, as GTK takes them as a string, become the text to paste off the main loop.
  void make_ready(std::shared_ptr<const std::string> utf8);
};

void SmallView::Paste::stream_opened(GObject* source, GAsyncResult* result, gpointer data) {
  const std::shared_ptr<Paste> paste = std::unique_ptr<Ticket>(static_cast<Ticket*>(data))->lock();
  GError* error = nullptr;
  GInputStream* stream = gdk_clipboard_read_finish(GDK_CLIPBOARD(source), result, nullptr, &error);
  if (error != nullptr) {
    g_error_free(error);
  }
  barrier("small view: paste", [&] {
    if (!paste) {
      return;
    }
    paste->unanswered.disconnect();
    if (stream == nullptr) {
      // No UTF-8 stream to be had: GTK converts whatever else the owner offers, or finds none.
      paste->read_as_text();
      return;
    }
    paste->received = g_memory_output_stream_new_resizable();
    g_output_stream_splice_async(
        paste->received, stream,
        static_cast<GOutputStreamSpliceFlags>(G_OUTPUT_STREAM_SPLICE_CLOSE_SOURCE |
                                              G_OUTPUT_STREAM_SPLICE_CLOSE_TARGET),
        G_PRIORITY_DEFAULT, paste->cancellable, all_read, new Ticket(paste));
  });
  if (stream != nullptr) {
    g_object_unref(stream);
  }
}

void SmallView::Paste::all_read(GObject* source, GAsyncResult* result, gpointer data) {
  const std::shared_ptr<Paste> paste = std::unique_ptr<Ticket>(static_cast<Ticket*>(data))->lock();
  GError* error = nullptr;
  const gssize read = g_output_stream_splice_finish(G_OUTPUT_STREAM(source), result, &error);
  if (error != nullptr) {
    g_error_free(error);
  }
  barrier("small view: paste", [&] {
    if (!paste) {
      return;
    }
    SmallView& view = *paste->view;
    if (read < 0) {
      // A stream that broke off pastes nothing, as GTK's own paste does.
      view.land_paste(document::Document(view.document_.encoding()));
      return;
    }
    try {
      auto* memory = G_MEMORY_OUTPUT_STREAM(paste->received);
      paste->make_ready(std::make_shared<const std::string>(
          static_cast<const char*>(g_memory_output_stream_get_data(memory)),
          g_memory_output_stream_get_data_size(memory)));
    } catch (...) {
      // Out of memory: nothing is pasted, and what waited behind the paste runs.
      view.land_paste(document::Document(view.document_.encoding()));
      throw;
    }
  });
}

void SmallView::Paste::read_as_text() {
  clipboard->read_text_async(
      [weak = Ticket(view->paste_)](const Glib::RefPtr<Gio::AsyncResult>& result) {
        barrier("small view: paste", [&] {
          const std::shared_ptr<Paste> paste = weak.lock();
          if (!paste) {
            return;
          }
          SmallView& view = *paste->view;
          try {
            Glib::ustring text;
            try {
              text = paste->clipboard->read_text_finish(result);
            } catch (const Glib::Error&) {
            }
            paste->make_ready(std::make_shared<const std::string>(text.raw()));
          } catch (...) {
            view.land_paste(document::Document(view.document_.encoding()));
            throw;
          }
        });
      },
      Glib::wrap(cancellable, true));
}

void SmallView::Paste::make_ready(std::shared_ptr<const std::string> utf8) {
  // A short text lands at once, in the read's answer, where GTK's own paste lands it.
  if (utf8->size() <= kPartBytes) {
    view->land_paste(editing::pasted_document(*utf8, view->document_.encoding()));
    return;
  }
  auto made = std::make_shared<std::optional<document::Document>>();
  ready = std::make_unique<Background>(
      [utf8 = std::move(utf8), encoding = view->document_.encoding(), made](
          const std::atomic<bool>&) { made->emplace(editing::pasted_document(*utf8, encoding)); },
      [view = view, made](const std::exception_ptr& error) {
        if (error) {
          view->land_paste(document::Document(view->document_.encoding()));
          std::rethrow_exception(error);
        }
        view->land_paste(std::move(**made));
      });
}

void SmallView::attach(InputQueue& queue, std::function<bool()> still_fits,
                       std::function<void(std::size_t)> show_elsewhere) {
  queue_ = &queue;
  still_fits_ = std::move(still_fits);
  show_elsewhere_ = std::move(show_elsewhere);
}

void SmallView::add_pastes() {
  // Before GTK's own handler, which is not to run.
  g_signal_connect(view_.gobj(), "paste-clipboard",
                   G_CALLBACK(+[](GtkTextView* view, gpointer self) {
                     g_signal_stop_emission_by_name(view, "paste-clipboard");
                     barrier("small view: paste", [self] {
                       auto* small = static_cast<SmallView*>(self);
                       small->paste(small->view_.get_clipboard(), std::nullopt, true);
                     });
                   }),
                   this);
  auto middle = Gtk::GestureClick::create();
  middle->set_button(GDK_BUTTON_MIDDLE);
  middle->set_propagation_phase(Gtk::PropagationPhase::CAPTURE);
  middle->signal_pressed().connect([this, middle = middle.get()](int, double x, double y) {
    barrier("small view: middle click", [&] {
      gboolean primary_paste = TRUE;
      g_object_get(gtk_widget_get_settings(GTK_WIDGET(view_.gobj())), "gtk-enable-primary-paste",
                   &primary_paste, nullptr);
      if (primary_paste == FALSE) {
        return;
      }
      middle->set_state(Gtk::EventSequenceState::CLAIMED);
      view_.grab_focus();
      int buffer_x = 0;
      int buffer_y = 0;
      gtk_text_view_window_to_buffer_coords(view_.gobj(), GTK_TEXT_WINDOW_WIDGET,
                                            static_cast<int>(x), static_cast<int>(y), &buffer_x,
                                            &buffer_y);
      GtkTextIter at;
      gtk_text_view_get_iter_at_location(view_.gobj(), &at, buffer_x, buffer_y);
      paste(view_.get_primary_clipboard(), on_boundary(offset_of(&at)), false);
    });
  });
  view_.add_controller(middle);
}

bool SmallView::hold_key(Gtk::EventControllerKey& keys) {
  if (queue_ == nullptr || !queue_->holding()) {
    return false;
  }
  GdkEvent* event = gtk_event_controller_get_current_event(GTK_EVENT_CONTROLLER(keys.gobj()));
  if (event == nullptr) {
    return false;
  }
  // Handled anew as the window's, by this view when it is still there, even if a click on a
  // button after the key has taken the focus meanwhile.
  queue_->hold([alive = std::weak_ptr<int>(lifetime_), this,
                held = std::shared_ptr<GdkEvent>(gdk_event_ref(event), &gdk_event_unref)] {
    GdkSurface* surface = gdk_event_get_surface(held.get());
    if (surface == nullptr || gdk_surface_is_destroyed(surface) != FALSE) {
      return;
    }
    GtkWidget* focus = nullptr;
    if (alive.lock()) {
      if (GtkRoot* root = gtk_widget_get_root(GTK_WIDGET(view_.gobj())); root != nullptr) {
        focus = gtk_root_get_focus(root);
      }
      view_.grab_focus();
    }
    gboolean handled = FALSE;
    g_signal_emit_by_name(surface, "event", held.get(), &handled);
    // The key may have moved the focus itself (Tab), or gone with the view.
    if (focus != nullptr && alive.lock() && focus != GTK_WIDGET(view_.gobj()) &&
        view_.has_focus()) {
      gtk_widget_grab_focus(focus);
    }
  });
  return true;
}

void SmallView::paste(const Glib::RefPtr<Gdk::Clipboard>& clipboard, std::optional<std::size_t> at,
                      bool scroll) {
  if (queue_ != nullptr && queue_->holding()) {
    queue_->hold([alive = std::weak_ptr<int>(lifetime_), this, clipboard, at, scroll] {
      if (alive.lock()) {
        paste(clipboard, at, scroll);
      }
    });
    return;
  }
  if (!gtk_text_view_get_editable(view_.gobj())) {
    return;
  }
  // Nothing to paste, as GTK's own paste would find: nothing waits for it.
  if (!offers_text(clipboard)) {
    return;
  }
  flush_pending();
  key_kind_ = editing::EditKind::kOther;
  paste_ = std::make_shared<Paste>();
  paste_->view = this;
  paste_->clipboard = clipboard;
  paste_->scroll = scroll;
  if (at) {
    const GtkTextIter place = iter_at(buffer_, std::min<std::size_t>(*at, document_.size_chars()));
    paste_->at = gtk_text_buffer_create_mark(buffer_, nullptr, &place, FALSE);
  }
  if (queue_ != nullptr) {
    queue_->paste_started();
  }
  // Another view's text is in memory already, and GTK hands it over as it is.
  paste_->local = gdk_clipboard_is_local(clipboard->gobj()) != FALSE;
  if (paste_->local) {
    // A text view of this program hands over its text at once, as GTK's paste reads it: its
    // selection (the primary selection) or, for a copy, the whole of the copy's buffer.
    GValue value = G_VALUE_INIT;
    g_value_init(&value, GTK_TYPE_TEXT_BUFFER);
    const std::shared_ptr<Paste> held = paste_;
    GdkContentProvider* content = gdk_clipboard_get_content(clipboard->gobj());
    if (content != nullptr && gdk_content_provider_get_value(content, &value, nullptr) != FALSE &&
        g_value_get_object(&value) != nullptr) {
      auto* source = GTK_TEXT_BUFFER(g_value_get_object(&value));
      GtkTextIter from;
      GtkTextIter to;
      if (gtk_text_buffer_get_selection_bounds(source, &from, &to) == FALSE) {
        gtk_text_buffer_get_bounds(source, &from, &to);
      }
      const std::unique_ptr<char, decltype(&g_free)> text(
          gtk_text_buffer_get_text(source, &from, &to, TRUE), &g_free);
      g_value_unset(&value);
      held->make_ready(std::make_shared<const std::string>(text.get()));
      return;
    }
    g_value_unset(&value);
    held->read_as_text();
    return;
  }
  paste_->unanswered = Glib::signal_timeout().connect(
      [this] {
        barrier("small view: a paste unanswered", [this] { end_paste(); });
        return false;
      },
      kAnswerWithinMs);
  // GDK asks for a writable array it never writes to.
  const char* mime_types[] = {kUtf8Text, nullptr};
  gdk_clipboard_read_async(clipboard->gobj(), mime_types, G_PRIORITY_DEFAULT, paste_->cancellable,
                           Paste::stream_opened, new Paste::Ticket(paste_));
}

void SmallView::land_paste(document::Document pasted) {
  if (pasted.size_bytes() == 0 || pasted.encoding() != document_.encoding()) {
    end_paste();
    return;
  }
  // Where GTK's paste puts it: a middle click outside the selection pastes at its place, and
  // leaves the selection be.
  GtkTextIter start;
  GtkTextIter end;
  gtk_text_buffer_get_selection_bounds(buffer_, &start, &end);
  std::size_t begin_char = offset_of(&start);
  std::size_t end_char = offset_of(&end);
  if (paste_->at != nullptr) {
    GtkTextIter at;
    gtk_text_buffer_get_iter_at_mark(buffer_, &at, paste_->at);
    if (offset_of(&at) < begin_char || offset_of(&at) > end_char) {
      begin_char = end_char = offset_of(&at);
    }
  }
  const std::size_t begin = document_.byte_of_char(begin_char);
  const std::size_t end_byte = document_.byte_of_char(end_char);
  // GTK pastes its own selection over itself as nothing at all, no undo step either.
  if (paste_->local && end_byte - begin == pasted.size_bytes() &&
      document_.text(begin, end_byte) == pasted.text(0, pasted.size_bytes())) {
    end_paste();
    return;
  }
  const document::Change change =
      editor_.replace_with(begin, end_byte, pasted, 0, pasted.size_bytes());
  if (!still_fits_()) {
    // This view goes: nothing of it is to be touched once the own view shows the text.
    const std::size_t caret = editing::caret_after(document_, change);
    InputQueue* queue = queue_;
    const std::function<void(std::size_t)> show = show_elsewhere_;
    GtkTextMark* place = std::exchange(paste_->at, nullptr);
    paste_.reset();
    if (place != nullptr) {
      gtk_text_buffer_delete_mark(buffer_, place);
    }
    show(caret);
    queue->paste_landed();
    return;
  }
  std::optional<Mirrored> mirrored;
  try {
    mirrored.emplace(to_mirror(change));
  } catch (const std::bad_alloc&) {
    // No room to show the paste: the document goes back to what the view shows.
    (void)editor_.undo();
    end_paste();
    throw;
  }
  const Mirroring mirroring(*this);
  GtkTextIter from = iter_at(buffer_, mirrored->begin_char);
  GtkTextIter to = iter_at(buffer_, mirrored->begin_char + mirrored->removed_chars);
  gtk_text_buffer_delete(buffer_, &from, &to);
  paste_->feed_at = gtk_text_buffer_create_mark(buffer_, nullptr, &from, FALSE);
  paste_->utf8 = std::move(mirrored->utf8);
  if (feed_paste()) {
    paste_->feeding = Glib::signal_idle().connect(
        [this] {
          return barrier(
              "small view: a paste going in", [this] { return feed_paste(); }, false);
        },
        kFeedPriority);
  }
}

bool SmallView::feed_paste() {
  Paste& paste = *paste_;
  const std::string& utf8 = paste.utf8;
  std::size_t part_end = std::min(paste.fed + kPartBytes, utf8.size());
  // Whole characters, and a CR with its LF: GTK makes one line break of them only when one
  // insertion holds both.
  while (part_end < utf8.size() && ((static_cast<unsigned char>(utf8[part_end]) & 0xC0U) == 0x80U ||
                                    (utf8[part_end] == '\n' && utf8[part_end - 1] == '\r'))) {
    ++part_end;
  }
  {
    const Mirroring mirroring(*this);
    GtkTextIter at;
    gtk_text_buffer_get_iter_at_mark(buffer_, &at, paste.feed_at);
    gtk_text_buffer_insert(buffer_, &at, utf8.data() + paste.fed,
                           static_cast<int>(part_end - paste.fed));
  }
  paste.fed = part_end;
  if (paste.fed < utf8.size()) {
    return true;
  }
  // All is in: the caret is where GTK's marks took it, as after GTK's own paste.
  const std::size_t caret = mark_offset(buffer_, gtk_text_buffer_get_insert(buffer_));
  const std::size_t bound = mark_offset(buffer_, gtk_text_buffer_get_selection_bound(buffer_));
  {
    const Mirroring mirroring(*this);
    const GtkTextIter caret_iter = iter_at(buffer_, on_boundary(caret));
    const GtkTextIter bound_iter = iter_at(buffer_, on_boundary(bound));
    gtk_text_buffer_select_range(buffer_, &caret_iter, &bound_iter);
  }
  if (paste.scroll) {
    GtkTextIter at_caret = iter_at(buffer_, on_boundary(caret));
    gtk_text_view_scroll_to_iter(view_.gobj(), &at_caret, 0, FALSE, 0, 0);
  }
  paste.feeding.disconnect();
  end_paste();
  return false;
}

void SmallView::forget_paste() {
  for (GtkTextMark* mark : {paste_->at, paste_->feed_at}) {
    if (mark != nullptr) {
      gtk_text_buffer_delete_mark(buffer_, mark);
    }
  }
  paste_.reset();
}

void SmallView::end_paste() {
  if (!paste_) {
    return;
  }
  forget_paste();
  update_actions();
  if (queue_ != nullptr) {
    queue_->paste_landed();
  }
}

void SmallView::drop_paste() {
  if (!paste_) {
    return;
  }
  forget_paste();
  if (queue_ != nullptr) {
    queue_->paste_dropped();
  }
}

}  // namespace filemap::memo
