// A paste into the own view, of any size, with the window answering: this program's own copy
// goes in by sharing its pieces, at once; another program's text is read as it comes, a small
// block at a time, and made ready on a thread of its own (the check of its UTF-8, its
// characters in the text's encoding, its pieces and their counts), then goes in the same way.
// Meanwhile what the user does waits behind it (InputQueue) and the pointer says that work goes on.
#include <gio/gio.h>
#include <glibmm/main.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "editing/caret.h"
#include "editing/pasted.h"
#include "memo/background.h"
#include "memo/barrier.h"
#include "memo/large/provider.h"
#include "memo/large/text.h"

namespace filemap::memo::large {

namespace {

constexpr const char* kUtf8Text = "text/plain;charset=utf-8";
// An owner that has not begun to answer by then never will (GTK's X11 backend can hold a
// selection it serves no one): the paste is given up, and what waited behind it runs.
constexpr unsigned kAnswerWithinMs = 2000;

// Whether the clipboard offers anything GTK reads as text.
bool offers_text(const Glib::RefPtr<Gdk::Clipboard>& clipboard) {
  GdkContentFormats* readable = gdk_content_formats_union_deserialize_gtypes(
      gdk_content_formats_ref(gdk_clipboard_get_formats(clipboard->gobj())));
  const bool text = gdk_content_formats_contain_gtype(readable, G_TYPE_STRING) != FALSE;
  gdk_content_formats_unref(readable);
  return text;
}

}  // namespace

struct LargeText::Paste {
  Paste() = default;
  Paste(const Paste&) = delete;
  Paste& operator=(const Paste&) = delete;
  ~Paste() {
    unanswered.disconnect();
    g_cancellable_cancel(cancellable);
    if (stream != nullptr) {
      g_object_unref(stream);
    }
    if (received != nullptr) {
      g_object_unref(received);
    }
    g_object_unref(cancellable);
  }

  LargeText* view = nullptr;
  Glib::RefPtr<Gdk::Clipboard> clipboard;
  GCancellable* cancellable = g_cancellable_new();
  GInputStream* stream = nullptr;
  GOutputStream* received = nullptr;  // what has come so far
  std::unique_ptr<Background> ready;
  sigc::connection unanswered;  // until the owner begins to answer

  // What a callback of GIO gets: the paste unless it was dropped meanwhile.
  struct Ticket {
    std::weak_ptr<Paste> paste;
  };
  [[nodiscard]] static gpointer ticket(const std::shared_ptr<Paste>& paste) {
    return new Ticket{paste};
  }
  [[nodiscard]] static std::shared_ptr<Paste> redeem(gpointer data) {
    const std::unique_ptr<Ticket> ticket(static_cast<Ticket*>(data));
    return ticket->paste.lock();
  }

  static void stream_opened(GObject* source, GAsyncResult* result, gpointer data);
  // Read as it comes, in GIO's small blocks from the main loop, into memory that grows.
  void read_all(const std::shared_ptr<Paste>& self);
  static void all_read(GObject* source, GAsyncResult* result, gpointer data);
  void make_ready(GBytes* bytes);
  // The text as GTK reads it as a string: another view's, or what the clipboard offers when it
  // is no UTF-8 stream.
  void read_as_text();
};

void LargeText::Paste::stream_opened(GObject* source, GAsyncResult* result, gpointer data) {
  const std::shared_ptr<Paste> paste = redeem(data);
  GError* error = nullptr;
  GInputStream* stream = gdk_clipboard_read_finish(GDK_CLIPBOARD(source), result, nullptr, &error);
  barrier("large view: paste", [&] {
    if (!paste) {
      return;
    }
    paste->unanswered.disconnect();
    if (stream == nullptr) {
      // No UTF-8 stream to be had: GTK converts whatever else the owner offers, or finds none.
      paste->read_as_text();
      return;
    }
    paste->stream = std::exchange(stream, nullptr);
    paste->read_all(paste);
  });
  if (stream != nullptr) {
    g_object_unref(stream);
  }
  if (error != nullptr) {
    g_error_free(error);
  }
}

void LargeText::Paste::read_all(const std::shared_ptr<Paste>& self) {
  received = g_memory_output_stream_new_resizable();
  g_output_stream_splice_async(
      received, stream,
      static_cast<GOutputStreamSpliceFlags>(G_OUTPUT_STREAM_SPLICE_CLOSE_SOURCE |
                                            G_OUTPUT_STREAM_SPLICE_CLOSE_TARGET),
      G_PRIORITY_DEFAULT, cancellable, all_read, ticket(self));
}

void LargeText::Paste::all_read(GObject* source, GAsyncResult* result, gpointer data) {
  const std::shared_ptr<Paste> paste = redeem(data);
  GError* error = nullptr;
  const gssize read = g_output_stream_splice_finish(G_OUTPUT_STREAM(source), result, &error);
  if (error != nullptr) {
    g_error_free(error);
  }
  barrier("large view: paste", [&] {
    if (!paste) {
      return;
    }
    if (read < 0) {
      // A stream that broke off pastes nothing, as GTK's own paste does.
      paste->view->land_paste(document::Document(paste->view->document_.encoding()));
      return;
    }
    try {
      paste->make_ready(
          g_memory_output_stream_steal_as_bytes(G_MEMORY_OUTPUT_STREAM(paste->received)));
    } catch (...) {
      // Out of memory: nothing is pasted, and what waited behind the paste runs.
      paste->view->land_paste(document::Document(paste->view->document_.encoding()));
      throw;
    }
  });
}

void LargeText::Paste::make_ready(GBytes* bytes) {
  auto made = std::make_shared<std::optional<document::Document>>();
  const std::shared_ptr<GBytes> utf8(bytes, g_bytes_unref);
  ready = std::make_unique<Background>(
      [utf8, encoding = view->document_.encoding(), made](const std::atomic<bool>&) {
        gsize size = 0;
        const auto* data = static_cast<const char*>(g_bytes_get_data(utf8.get(), &size));
        made->emplace(editing::pasted_document(std::string_view(data, size), encoding));
      },
      [view = view, made](const std::exception_ptr& error) {
        if (error) {
          view->land_paste(document::Document(view->document_.encoding()));
          std::rethrow_exception(error);
        }
        view->land_paste(std::move(**made));
      });
}

void LargeText::Paste::read_as_text() {
  clipboard->read_text_async(
      [weak = std::weak_ptr<Paste>(view->paste_)](const Glib::RefPtr<Gio::AsyncResult>& result) {
        barrier("large view: paste", [&] {
          const std::shared_ptr<Paste> paste = weak.lock();
          if (!paste) {
            return;
          }
          LargeText& view = *paste->view;
          std::optional<document::Document> pasted;
          try {
            Glib::ustring text;
            try {
              text = paste->clipboard->read_text_finish(result);
            } catch (const Glib::Error&) {
            }
            pasted.emplace(editing::pasted_document(text.raw(), view.document_.encoding()));
          } catch (...) {
            // Out of memory: nothing is pasted, and what waited behind the paste runs.
            view.land_paste(document::Document(view.document_.encoding()));
            throw;
          }
          view.land_paste(std::move(*pasted));
        });
      },
      Glib::wrap(cancellable, true));
}

void LargeText::paste(const Glib::RefPtr<Gdk::Clipboard>& clipboard) {
  if (!go_on(false, [this, clipboard] { paste(clipboard); })) {
    return;
  }
  GdkContentProvider* local = gdk_clipboard_get_content(clipboard->gobj());
  if (paste_shared(local)) {
    return;
  }
  // Nothing to paste, as GTK's own paste would find: nothing waits for it.
  if (!offers_text(clipboard)) {
    return;
  }
  read_pasted(clipboard, local != nullptr);
}

bool LargeText::paste_shared(GdkContentProvider* content) {
  const std::optional<ProvidedText> ours = provided_text(content);
  if (!ours) {
    return false;
  }
  // Kept while the text may be made whole, which may change what the clipboard holds.
  const Glib::RefPtr<Gdk::ContentProvider> kept = Glib::wrap(content, true);
  const document::Document& source = *ours->snapshot;
  const bool beyond_ascii =
      source.encoding() == text::Encoding::kUtf8 &&
      source.char_of_byte(ours->end) - source.char_of_byte(ours->begin) != ours->end - ours->begin;
  if (beyond_ascii && beyond_ascii_waits() && !make_whole()) {
    return true;
  }
  if (source.encoding() != document_.encoding()) {
    return false;
  }
  const std::size_t begin = std::min(selection_.anchor, selection_.caret);
  const std::size_t end = std::max(selection_.anchor, selection_.caret);
  splice_in(begin, end, source, ours->begin, ours->end);
  return true;
}

void LargeText::splice_in(std::size_t begin, std::size_t end, const document::Document& source,
                          std::size_t from, std::size_t to) {
  const document::Change change = editor_.replace_with(begin, end, source, from, to);
  const std::size_t caret = editing::caret_after(document_, change);
  selection_ = {caret, caret};
  after_edit(change);
}

void LargeText::read_pasted(const Glib::RefPtr<Gdk::Clipboard>& clipboard, bool local) {
  paste_ = std::make_shared<Paste>();
  paste_->view = this;
  paste_->clipboard = clipboard;
  queue_->paste_started();
  show_busy(true);
  // Another view's text is in memory already, and GTK hands it over as it is.
  if (local) {
    paste_->read_as_text();
    return;
  }
  paste_->unanswered = Glib::signal_timeout().connect(
      [this] {
        barrier("large view: a paste unanswered", [this] { give_up_paste(); });
        return false;
      },
      kAnswerWithinMs);
  // GDK asks for a writable array it never writes to.
  const char* mime_types[] = {kUtf8Text, nullptr};
  gdk_clipboard_read_async(clipboard->gobj(), mime_types, G_PRIORITY_DEFAULT, paste_->cancellable,
                           Paste::stream_opened, Paste::ticket(paste_));
}

void LargeText::land_paste(document::Document pasted) {
  // What waited runs however this ends; it may set another text, or put another view in this
  // one's place.
  struct Landed {
    explicit Landed(InputQueue& held) : queue(held) {}
    InputQueue& queue;
    Landed(const Landed&) = delete;
    Landed& operator=(const Landed&) = delete;
    ~Landed() { queue.paste_landed(); }
  } landed(*queue_);
  // A character beyond ASCII while the encoding is open: the text is made whole first, as for a
  // key.
  const bool beyond_ascii =
      pasted.encoding() == text::Encoding::kUtf8 && pasted.size_chars() != pasted.size_bytes();
  if (beyond_ascii && beyond_ascii_waits() && !make_whole()) {
    return;
  }
  end_paste();
  if (pasted.encoding() != document_.encoding()) {
    // The text turned out windows-1251 meanwhile: the pasted characters are stored anew.
    pasted = editing::pasted_document(pasted.text(0, pasted.size_bytes()), document_.encoding());
  }
  if (pasted.size_bytes() > 0) {
    const std::size_t begin = std::min(selection_.anchor, selection_.caret);
    const std::size_t end = std::max(selection_.anchor, selection_.caret);
    splice_in(begin, end, pasted, 0, pasted.size_bytes());
  }
}

void LargeText::end_paste() {
  paste_.reset();
  if (pending_ == Pending::kNone) {
    show_busy(false);
  }
}

void LargeText::give_up_paste() {
  drop_paste();
  if (pending_ == Pending::kNone) {
    show_busy(false);
  }
}

void LargeText::drop_paste() {
  if (paste_) {
    paste_.reset();
    queue_->paste_dropped();
  }
}

}  // namespace filemap::memo::large
