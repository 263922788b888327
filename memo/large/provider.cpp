#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include "memo/barrier.h"
#include "memo/large/provider.h"
#include "memo/large/x11_reader.h"

namespace filemap::memo::large {
namespace {

constexpr const char* kMimeType = "text/plain;charset=utf-8";
// Decoded and written a block at a time from the main loop, so that a reader of a huge copy
// never holds the window up.
constexpr std::size_t kBlock = std::size_t{256} * 1024;

struct TextProvider {
  // Must stay the first member: GObject treats a pointer to the instance as a pointer to its
  // parent.
  GdkContentProvider parent_instance;
  // Owned, and a plain pointer because GObject allocates the instance without running C++
  // constructors or destructors; text_provider_finalize deletes it.
  document::Document* snapshot;
  std::size_t begin;
  std::size_t end;
};
struct TextProviderClass {
  GdkContentProviderClass parent_class;
};

G_DEFINE_TYPE(TextProvider, text_provider, GDK_TYPE_CONTENT_PROVIDER)

TextProvider* as_provider(gpointer object) {
  return G_TYPE_CHECK_INSTANCE_CAST(object, text_provider_get_type(), TextProvider);
}

std::string decoded(const document::Document& snapshot, std::size_t begin, std::size_t end) {
  std::string utf8;
  snapshot.for_each_piece(begin, end, [&](std::string_view bytes) {
    text::append_decoded(utf8, bytes, snapshot.encoding());
  });
  return utf8;
}

// One reader's progress through the range, shared by the task and the write in flight: that
// write may end after the reader was found gone and the task returned, or never (GTK's X11 stream
// to a program that went away, see x11_reader.h), and its block stays until it ends.
struct Writing {
  Writing(GTask* task, GOutputStream* stream, std::size_t at)
      : task(task), stream(G_OUTPUT_STREAM(g_object_ref(stream))), at(at) {}
  Writing(const Writing&) = delete;
  Writing& operator=(const Writing&) = delete;
  ~Writing() {
    g_object_unref(stream);
    if (error != nullptr) {
      g_error_free(error);
    }
  }

  GTask* task;  // the reference that returns it, null once it is returned
  GOutputStream* stream;
  // The first byte not yet decoded; it moves on when a block is handed to the stream, not when the
  // write is done.
  std::size_t at;
  // GIO does not copy what it writes, so this must stay unchanged until the write has finished.
  std::string block;
  GError* error = nullptr;  // how the last write ended, until the main loop takes it up
};
using SharedWriting = std::shared_ptr<Writing>;

GError* not_written_out() {
  return g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, "The text was not written out");
}

// Ends a task that no writing took up yet, with `error`.
void fail(GTask* task, GError* error) {
  // Takes ownership of the error, so callers must not free it.
  g_task_return_error(task, error);
  g_object_unref(task);
}

// Returns the task, with `error` (taken) or success, unless it was returned already.
void finish(Writing& writing, GError* error) {
  GTask* task = std::exchange(writing.task, nullptr);
  if (task == nullptr) {
    if (error != nullptr) {
      g_error_free(error);
    }
    return;
  }
  if (error != nullptr) {
    g_task_return_error(task, error);
  } else {
    g_task_return_boolean(task, TRUE);
  }
  g_object_unref(task);
}

void block_written(GObject* stream, GAsyncResult* result, gpointer data);

void write_next(const SharedWriting& writing) {
  auto* provider = as_provider(g_task_get_source_object(writing->task));
  const document::Document& snapshot = *provider->snapshot;
  if (writing->at >= provider->end) {
    finish(*writing, nullptr);
    return;
  }
  std::unique_ptr<SharedWriting> in_flight;
  try {
    in_flight = std::make_unique<SharedWriting>(writing);
    std::size_t until = std::min(provider->end, writing->at + kBlock);
    while (!snapshot.is_char_boundary(until)) {
      ++until;
    }
    writing->block = decoded(snapshot, writing->at, until);
    writing->at = until;
  } catch (...) {
    finish(*writing, not_written_out());
    throw;
  }
  g_output_stream_write_all_async(writing->stream, writing->block.data(), writing->block.size(),
                                  g_task_get_priority(writing->task),
                                  g_task_get_cancellable(writing->task), block_written,
                                  in_flight.release());
}

gboolean write_on(gpointer data) {
  barrier("the large view's copy, writing on", [data] {
    const std::unique_ptr<SharedWriting> writing(static_cast<SharedWriting*>(data));
    if ((*writing)->task == nullptr) {
      return;
    }
    if (GError* error = std::exchange((*writing)->error, nullptr)) {
      finish(**writing, error);
      return;
    }
    write_next(*writing);
  });
  return G_SOURCE_REMOVE;
}

// GDK's X11 selection stream reports a write done from inside its own flush, before it forgets
// that write: another write, or the end of this task (after which GDK closes the stream), issued
// from here would meet that write still pending and abort the program. So whatever comes next
// waits for the main loop.
void block_written(GObject* stream, GAsyncResult* result, gpointer data) {
  barrier("the large view's copy, a block written", [&] {
    std::unique_ptr<SharedWriting> writing(static_cast<SharedWriting*>(data));
    GError* error = nullptr;
    (void)g_output_stream_write_all_finish(G_OUTPUT_STREAM(stream), result, nullptr, &error);
    if ((*writing)->task == nullptr) {
      if (error != nullptr) {
        g_error_free(error);
      }
      return;
    }
    (*writing)->error = error;
    g_idle_add(write_on, writing.release());
  });
}

GdkContentFormats* text_provider_ref_formats(GdkContentProvider* /*provider*/) {
  GdkContentFormatsBuilder* builder = gdk_content_formats_builder_new();
  // The string type serves readers inside the program, the MIME type those that take a stream.
  gdk_content_formats_builder_add_gtype(builder, G_TYPE_STRING);
  gdk_content_formats_builder_add_mime_type(builder, kMimeType);
  return gdk_content_formats_builder_free_to_formats(builder);
}

void text_provider_write_mime_type_async(GdkContentProvider* provider, const char* mime_type,
                                         GOutputStream* stream, int io_priority,
                                         GCancellable* cancellable, GAsyncReadyCallback callback,
                                         gpointer data) {
  barrier("the large view's copy, asked for", [&] {
    GTask* task = g_task_new(provider, cancellable, callback, data);
    g_task_set_priority(task, io_priority);
    g_task_set_source_tag(task, reinterpret_cast<gpointer>(&text_provider_write_mime_type_async));
    if (g_strcmp0(mime_type, kMimeType) != 0) {
      fail(task, g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_SUPPORTED, "Cannot provide contents as %s",
                             mime_type));
      return;
    }
    SharedWriting writing;
    try {
      writing = std::make_shared<Writing>(task, stream, as_provider(provider)->begin);
    } catch (...) {
      fail(task, not_written_out());
      throw;
    }
    try {
      watch_x11_reader(stream, [gone = std::weak_ptr<Writing>(writing)] {
        if (const SharedWriting writing = gone.lock()) {
          finish(*writing, g_error_new_literal(G_IO_ERROR, G_IO_ERROR_BROKEN_PIPE,
                                               "The program reading the text went away"));
        }
      });
    } catch (...) {
      finish(*writing, not_written_out());
      throw;
    }
    if (writing->task != nullptr) {
      write_next(writing);
    }
  });
}

gboolean text_provider_write_mime_type_finish(GdkContentProvider* /*provider*/,
                                              GAsyncResult* result, GError** error) {
  // True only if write_next reached the end of the range; otherwise the task's error moves to the
  // caller.
  return g_task_propagate_boolean(G_TASK(result), error);
}

// Asked for a string inside the program (a paste into itself), the text is decoded at once.
gboolean text_provider_get_value(GdkContentProvider* provider, GValue* value, GError** error) {
  return barrier(
      "the large view's copy, asked for as a string",
      [&]() -> gboolean {
        // Any other type is left to the parent class.
        if (!G_VALUE_HOLDS(value, G_TYPE_STRING)) {
          return GDK_CONTENT_PROVIDER_CLASS(text_provider_parent_class)
              ->get_value(provider, value, error);
        }
        const auto* self = as_provider(provider);
        try {
          g_value_set_string(value, decoded(*self->snapshot, self->begin, self->end).c_str());
        } catch (...) {
          // Set before rethrowing, so that the failure reaches the caller with a reason.
          g_set_error_literal(error, G_IO_ERROR, G_IO_ERROR_FAILED, "The text was not read out");
          throw;
        }
        return TRUE;
      },
      FALSE);
}

void text_provider_finalize(GObject* object) {
  // Our own data goes first and the parent's finalize last. Deleting null is harmless, so an
  // instance that never got a snapshot can be finalized too.
  delete as_provider(object)->snapshot;
  G_OBJECT_CLASS(text_provider_parent_class)->finalize(object);
}

void text_provider_init(TextProvider* self) {
  self->snapshot = nullptr;
  self->begin = 0;
  self->end = 0;
}

void text_provider_class_init(TextProviderClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = text_provider_finalize;
  GdkContentProviderClass* provider_class = GDK_CONTENT_PROVIDER_CLASS(klass);
  provider_class->ref_formats = text_provider_ref_formats;
  // Storable formats are the same ones, so the text can also be stored by a clipboard manager.
  provider_class->ref_storable_formats = text_provider_ref_formats;
  provider_class->write_mime_type_async = text_provider_write_mime_type_async;
  provider_class->write_mime_type_finish = text_provider_write_mime_type_finish;
  provider_class->get_value = text_provider_get_value;
}

}  // namespace

GdkContentProvider* new_text_provider(document::Document snapshot, std::size_t begin,
                                      std::size_t end) {
  notice_x11_readers();
  auto* self = static_cast<TextProvider*>(g_object_new(text_provider_get_type(), nullptr));
  self->snapshot = new document::Document(std::move(snapshot));
  self->begin = begin;
  self->end = end;
  return GDK_CONTENT_PROVIDER(self);
}

std::optional<ProvidedText> provided_text(GdkContentProvider* provider) {
  if (provider == nullptr || !G_TYPE_CHECK_INSTANCE_TYPE(provider, text_provider_get_type())) {
    return std::nullopt;
  }
  const TextProvider* self = as_provider(provider);
  return ProvidedText{self->snapshot, self->begin, self->end};
}

}  // namespace filemap::memo::large
