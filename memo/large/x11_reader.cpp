#include "memo/large/x11_reader.h"

#include <gtk/gtk.h>

#include <iterator>
#include <list>
#include <utility>

#include "memo/barrier.h"

// Last: Xlib's macros (None, Bool, Status) would clash with the names of the headers before.
#include <gdk/x11/gdkx.h>

// Deprecated with the whole X11 backend, which still runs them; GTK's streams need them here.
#if GTK_CHECK_VERSION(4, 18, 0)
G_GNUC_BEGIN_IGNORE_DEPRECATIONS
#endif

namespace filemap::memo::large {
namespace {

// The last X program that asked for a selection: GTK answers a request within the event that
// brought it, so a stream of GTK's for a request that reaches us is for this one.
struct Request {
  GdkDisplay* display = nullptr;
  ::Window requestor = 0;
};
Request last_request;

// One of GTK's streams to an X program's window, until the window is destroyed.
struct Reader {
  Reader(GdkDisplay* display, ::Window window, GOutputStream* stream, std::function<void()> gone)
      : display(display), window(window), gone(std::move(gone)) {
    g_weak_ref_init(&this->stream, stream);
  }
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;
  ~Reader() { g_weak_ref_clear(&stream); }

  GdkDisplay* display;
  ::Window window;
  GWeakRef stream;
  std::function<void()> gone;
};

std::list<Reader>& readers() {
  static std::list<Reader> watched;
  return watched;
}

// GTK's stream connects to the display's events with itself as the handlers' data.
void cut_off(Reader& reader) {
  if (GObject* stream = G_OBJECT(g_weak_ref_get(&reader.stream))) {
    g_signal_handlers_disconnect_matched(reader.display, G_SIGNAL_MATCH_DATA, 0, 0, nullptr,
                                         nullptr, stream);
    g_object_unref(stream);
  }
}

void window_destroyed(GdkDisplay* display, ::Window window) {
  std::list<Reader> gone;
  std::list<Reader>& watched = readers();
  for (auto reader = watched.begin(); reader != watched.end();) {
    const auto next = std::next(reader);
    if (reader->display == display && reader->window == window) {
      gone.splice(gone.end(), watched, reader);
    }
    reader = next;
  }
  for (Reader& reader : gone) {
    cut_off(reader);
  }
  for (Reader& reader : gone) {
    reader.gone();
  }
}

gboolean notice_event(GSignalInvocationHint* /*hint*/, guint /*n_values*/, const GValue* values,
                      gpointer /*data*/) {
  barrier("the X11 readers of the large view's copies", [values] {
    auto* display = GDK_DISPLAY(g_value_get_object(&values[0]));
    const auto* event = static_cast<const XEvent*>(g_value_get_pointer(&values[1]));
    if (event->type == SelectionRequest) {
      last_request = {display, event->xselectionrequest.requestor};
    } else if (event->type == DestroyNotify) {
      window_destroyed(display, event->xdestroywindow.window);
    }
  });
  return TRUE;
}

// GTK's stream that a stream given for a selection request writes through, or null.
GOutputStream* x11_selection_stream(GOutputStream* stream) {
  if (G_IS_FILTER_OUTPUT_STREAM(stream)) {
    stream = g_filter_output_stream_get_base_stream(G_FILTER_OUTPUT_STREAM(stream));
  }
  const GType x11_stream = g_type_from_name("GdkX11SelectionOutputStream");
  return x11_stream != 0 && G_TYPE_CHECK_INSTANCE_TYPE(stream, x11_stream) ? stream : nullptr;
}

// Asks the X server for the window's destruction (on top of what GTK asked for of it); false when
// it is gone already.
bool destruction_told(GdkDisplay* display, ::Window window) {
  Display* xdisplay = gdk_x11_display_get_xdisplay(display);
  gdk_x11_display_error_trap_push(display);
  XWindowAttributes attributes;
  if (XGetWindowAttributes(xdisplay, window, &attributes) != 0) {
    XSelectInput(xdisplay, window, attributes.your_event_mask | StructureNotifyMask);
  }
  return gdk_x11_display_error_trap_pop(display) == Success;
}

}  // namespace

void notice_x11_readers() {
  // Until an X11 display has been opened there is no one to notice (and no signal to look up).
  static bool noticing = false;
  if (!noticing && g_type_class_peek(GDK_TYPE_X11_DISPLAY) != nullptr) {
    g_signal_add_emission_hook(g_signal_lookup("xevent", GDK_TYPE_X11_DISPLAY), 0, notice_event,
                               nullptr, nullptr);
    noticing = true;
  }
}

void watch_x11_reader(GOutputStream* stream, std::function<void()> gone) {
  GOutputStream* x11_stream = x11_selection_stream(stream);
  if (x11_stream == nullptr || last_request.display == nullptr) {
    return;
  }
  std::list<Reader>& watched = readers();
  watched.remove_if([](Reader& reader) {
    GObject* alive = G_OBJECT(g_weak_ref_get(&reader.stream));
    if (alive != nullptr) {
      g_object_unref(alive);
    }
    return alive == nullptr;
  });
  watched.emplace_back(last_request.display, last_request.requestor, x11_stream, std::move(gone));
  if (!destruction_told(last_request.display, last_request.requestor)) {
    std::list<Reader> lost;
    lost.splice(lost.end(), watched, std::prev(watched.end()));
    cut_off(lost.front());
    lost.front().gone();
  }
}

}  // namespace filemap::memo::large

#if GTK_CHECK_VERSION(4, 18, 0)
G_GNUC_END_IGNORE_DEPRECATIONS
#endif
