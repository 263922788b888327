/*
 * Records the designed places, sizes and own fonts once, then lays the form out by the ratio of
 * two measured line heights: the font as drawn now and the same font at 96 pixels per inch. The
 * constructor applies the first ratio; later changes of the font settings queue one idle call that
 * measures again. Each layout starts from the recorded values, so rounding errors do not add up.
 */
#include "app/toolkit/form_scaling.h"

#include <glibmm/main.h>
#include <glibmm/stringutils.h>
#include <gtkmm/settings.h>
#include <pangomm/layout.h>

#include <pango/pangocairo.h>

#include <cmath>

namespace filemap::app {
namespace {

// GTK gives fonts in pixels, already grown by the screen's resolution; a point is 1/72 inch.
constexpr double kDesignedResolution = 96.0;

double resolution(const Glib::RefPtr<Pango::Context>& context) {
  const double dpi = pango_cairo_context_get_resolution(context->gobj());
  // Pango reports a negative resolution when none has been set.
  return dpi > 0 ? dpi : kDesignedResolution;
}

// The font's size at the designed resolution, in pixels.
double designed_pixels(Gtk::Widget& widget) {
  const auto context = widget.get_pango_context();
  const auto font = context->get_font_description();
  const double size = static_cast<double>(font.get_size()) / PANGO_SCALE;
  // A size in points becomes pixels first: 12 points at 120 pixels per inch are 20 pixels, and the
  // next line brings them back to 16 at 96.
  const double pixels = font.get_size_is_absolute() ? size : size * resolution(context) / 72.0;
  return pixels * kDesignedResolution / resolution(context);
}

int line_height(const Glib::RefPtr<Pango::Context>& context, const Pango::FontDescription& font) {
  const auto layout = Pango::Layout::create(context);
  layout->set_font_description(font);
  // The classic forms measure the height of "0".
  layout->set_text("0");
  int width = 0;
  int height = 0;
  layout->get_pixel_size(width, height);
  return height;
}

}  // namespace

TextHeight text_height(Gtk::Widget& widget) {
  const auto context = widget.get_pango_context();
  Pango::FontDescription font = context->get_font_description();
  const int drawn = line_height(context, font);
  // Only the size is replaced, so both measurements use the same family, weight and style.
  font.set_absolute_size(designed_pixels(widget) * PANGO_SCALE);
  return {drawn, line_height(context, font)};
}

// With a drawn height of 16 over a designed 13, 75 becomes 92 (92.3 rounded). The designed height
// must not be zero; follow() checks that before it calls this.
int scaled(int designed, TextHeight height) {
  return static_cast<int>(
      std::lround(static_cast<double>(designed) * height.drawn / height.designed));
}

FormScaling::FormScaling(Gtk::Widget& form, const std::vector<Gtk::Fixed*>& layouts,
                         const std::vector<Gtk::Widget*>& own_font_controls)
    : form_(form) {
  for (Gtk::Fixed* layout : layouts) {
    for (Gtk::Widget* child = layout->get_first_child(); child != nullptr;
         child = child->get_next_sibling()) {
      // The child's place as the description gives it: its outer box's corner.
      graphene_point_t corner{0, 0};
      if (GskTransform* transform = gtk_fixed_get_child_transform(layout->gobj(), child->gobj())) {
        gsk_transform_to_translate(transform, &corner.x, &corner.y);
      }
      int width = 0;
      int height = 0;
      // A dimension without a request comes back as -1, and follow() passes it on as -1 so that
      // the control keeps its natural size.
      child->get_size_request(width, height);
      placed_.push_back(
          {layout, child, static_cast<int>(corner.x), static_cast<int>(corner.y), width, height});
    }
  }
  for (Gtk::Widget* control : own_font_controls) {
    own_fonts_.push_back({control, designed_pixels(*control), {}});
  }
  const auto settings = Gtk::Settings::get_for_display(form.get_display());
  settings_changes_.push_back(settings->property_gtk_xft_dpi().signal_changed().connect(
      [this] { follow_settings_soon(); }));
  settings_changes_.push_back(settings->property_gtk_font_name().signal_changed().connect(
      [this] { follow_settings_soon(); }));
  follow(text_height(form_));
}

FormScaling::~FormScaling() {
  // The settings object and the idle source can outlive the form, and their callbacks hold this
  // object's address.
  for (sigc::connection& change : settings_changes_) {
    change.disconnect();
  }
  pending_.disconnect();
}

void FormScaling::follow_settings_soon() {
  // GTK recomputes the fonts when it next lays the window out, after this notification.
  pending_.disconnect();
  // Replacing the idle call still waiting merges several notifications into one layout.
  pending_ = Glib::signal_idle().connect(
      [this] {
        follow(text_height(form_));
        return false;
      },
      Glib::PRIORITY_LOW);
}

void FormScaling::follow(TextHeight height) {
  if (height.drawn <= 0 || height.designed <= 0) {
    return;
  }
  // Cross-multiplied to compare the ratios without division: 26 over 26 equals the initial 1 over
  // 1, so an unscaled form is left as the description placed it.
  const bool same_scale = height.drawn * applied_.designed == applied_.drawn * height.designed;
  applied_ = height;
  if (same_scale) {
    return;
  }
  for (const Placed& placed : placed_) {
    // Both edges are scaled, so that controls that meet on the designed form still meet.
    const int left = scaled(placed.left, height);
    const int top = scaled(placed.top, height);
    placed.layout->move(*placed.control, left, top);
    // The width is the scaled right edge minus the scaled left one. At 16 over 13, a control at 10
    // and 75 wide spans 12 to 105, 93 wide, and a neighbour designed at 85 starts at 105 too.
    placed.control->set_size_request(
        placed.width < 0 ? -1 : scaled(placed.left + placed.width, height) - left,
        placed.height < 0 ? -1 : scaled(placed.top + placed.height, height) - top);
  }
  for (OwnFont& own : own_fonts_) {
    // The previous override goes first; at the designed height none replaces it.
    own.scaled_size.reset();
    if (height.drawn == height.designed) {
      continue;
    }
    // Ascii::dtostr writes a decimal point in every locale, as CSS requires; a decimal comma would
    // make the size invalid.
    own.scaled_size = std::make_unique<OwnStyle>(
        *own.control,
        "font-size: " + Glib::Ascii::dtostr(own.designed_pixels * height.drawn / height.designed) +
            "px;");
  }
}

}  // namespace filemap::app
