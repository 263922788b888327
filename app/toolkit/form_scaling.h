// The form's scaling: it was laid out for a 13-pixel line of its font at 96 pixels per inch. When
// GTK draws that line higher or lower (another screen resolution, the desktop's text scale, a
// font setting), every control's place, size and own font follow the drawn height over the
// designed one, also when the setting changes while the window is open. The window keeps its
// size; its client area scrolls.
#pragma once

#include <gtkmm/fixed.h>

#include <sigc++/connection.h>

#include <memory>
#include <vector>

#include "app/toolkit/style_sheets.h"

namespace filemap::app {

// A line of the widget's font as GTK draws it now, and the same font at 96 pixels per inch and
// text scale 1, where the form was laid out (what the form description counts as 13 pixels).
struct TextHeight {
  int drawn;
  int designed;
  bool operator==(const TextHeight&) const = default;
};
[[nodiscard]] TextHeight text_height(Gtk::Widget& widget);

// A length or coordinate at the drawn height, rounded to the nearest pixel.
[[nodiscard]] int scaled(int designed, TextHeight height);

class FormScaling {
 public:
  // Takes the designed places and sizes from the children of the layouts as the form description
  // put them, and the designed fonts of the controls that have a font of their own.
  FormScaling(Gtk::Widget& form, const std::vector<Gtk::Fixed*>& layouts,
              const std::vector<Gtk::Widget*>& own_font_controls);
  ~FormScaling();
  FormScaling(const FormScaling&) = delete;
  FormScaling& operator=(const FormScaling&) = delete;

  // The height the form is laid out for now.
  [[nodiscard]] TextHeight applied() const { return applied_; }

 private:
  struct Placed {
    Gtk::Fixed* layout;
    Gtk::Widget* control;
    int left;
    int top;
    int width;
    int height;
  };
  struct OwnFont {
    Gtk::Widget* control;
    double designed_pixels;
    std::unique_ptr<OwnStyle> scaled_size;
  };

  void follow(TextHeight height);
  void follow_settings_soon();

  Gtk::Widget& form_;
  std::vector<Placed> placed_;
  std::vector<OwnFont> own_fonts_;
  TextHeight applied_{1, 1};
  std::vector<sigc::connection> settings_changes_;
  sigc::connection pending_;
};

}  // namespace filemap::app
