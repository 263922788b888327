// A picture of the window with a file shown, for a person to look at: `./dev screenshot` runs
// this on a display of its own and names the picture.
#include <glibmm/miscutils.h>
#include <gtkmm/application.h>
#include <gtkmm/snapshot.h>
#include <gtkmm/widgetpaintable.h>

#include <cstdio>
#include <string>

#include "app/resources.h"
#include "app/toolkit/application_title.h"
#include "app/unit1.h"
#include "tests/support/main_loop.h"
#include "tests/support/temp_folder.h"

namespace filemap::testing {
namespace {

// The paintable takes the window's picture when the window next draws itself.
bool save_picture(app::TForm1& form, const std::string& png) {
  const auto paintable = Gtk::WidgetPaintable::create(form);
  bool drawn = false;
  paintable->signal_invalidate_contents().connect([&drawn] { drawn = true; });
  // Requested once the handler is in place; otherwise the drawing could pass unnoticed and the
  // wait would fail.
  form.queue_draw();
  if (!run_until([&drawn] { return drawn; })) {
    return false;
  }
  const auto snapshot = Gtk::Snapshot::create();
  const int width = form.get_width();
  const int height = form.get_height();
  paintable->snapshot(snapshot, width, height);
  GskRenderNode* node = gtk_snapshot_to_node(snapshot->gobj());
  // A window that drew nothing gives no node, and there is nothing to render.
  if (node == nullptr) {
    return false;
  }
  const graphene_rect_t viewport =
      GRAPHENE_RECT_INIT(0, 0, static_cast<float>(width), static_cast<float>(height));
  GdkTexture* texture = gsk_renderer_render_texture(
      gtk_native_get_renderer(GTK_NATIVE(form.gobj())), node, &viewport);
  gsk_render_node_unref(node);
  if (texture == nullptr) {
    return false;
  }
  const bool saved = gdk_texture_save_to_png(texture, png.c_str()) != FALSE;
  // The texture is this function's own and is needed until the PNG is written.
  g_object_unref(texture);
  return saved;
}

// The folder is declared first and so destroyed last, after the form that has its file open.
bool show_and_save(const std::string& png) {
  const TempFolder folder;
  const std::string path = folder.write(
      "shown.txt",
      "\xcf\xf0\xe8\xec\xe5\xf0 \xf2\xe5\xea\xf1\xf2\xe0 \xe2 windows-1251.\r\n"
      "A long line that the memo wraps at its width, at a word boundary where there is one.\r\n"
      "\xc5\xf9\xb8 \xf1\xf2\xf0\xee\xea\xe0.\r\n");
  const auto form = app::TForm1::create();
  form->present();
  // A window that is not mapped draws nothing, so the picture has to wait for this.
  if (!run_until([&form] { return form->get_mapped(); })) {
    return false;
  }
  form->Edit1->set_text(path);
  click(*form->Button2);
  click(*form->Button3);
  click(*form->Button4);
  // Lets the events left by the clicks run before the picture is asked for.
  flush_events();
  const bool saved = save_picture(*form, png);
  close_all(form->mapped_file);
  return saved;
}

}  // namespace
}  // namespace filemap::testing

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s PICTURE.png\n", argv[0]);
    // The exit status tells a wrong command line (2) from a picture that could not be made (1).
    return 2;
  }
  const std::string png = argv[1];
  // GTK is given no command line of its own.
  int gtk_argc = 1;
  Glib::set_application_name(filemap::app::application_title(argv[0]).c_str());
  // NON_UNIQUE keeps the activation in this process; with a running instance of the same id it
  // would otherwise be passed on to that one.
  const auto application = Gtk::Application::create("org.filemap.Filemap.Screenshot",
                                                    Gio::Application::Flags::NON_UNIQUE);
  // Counts as failed until the handler says otherwise, so a run that never activates does not
  // report success.
  int status = 1;
  application->signal_startup().connect([] { filemap::app::install_application_resources(); });
  // All the work is done inside this handler, and the form is gone when it returns, so run() is
  // not kept going by an open window.
  application->signal_activate().connect([&] {
    status = filemap::testing::show_and_save(png) ? 0 : 1;
    if (status != 0) {
      std::fprintf(stderr, "%s: the window's picture was not saved\n", argv[0]);
    }
  });
  // With a count of 1, the picture's path is not taken for a file to open. The result comes from
  // the handler through status, not from run().
  application->run(gtk_argc, argv);
  return status;
}
