#include "app/toolkit/message_box.h"

#include <glibmm/main.h>
#include <glibmm/miscutils.h>
#include <gtkmm/box.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/version.h>
#include <gtkmm/window.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/toolkit/window_position.h"
#include "memo/barrier.h"

#if GTKMM_CHECK_VERSION(4, 10, 0)
#include <gtkmm/alertdialog.h>
#include <gtkmm/error.h>
#else
#include <gtkmm/messagedialog.h>
#endif

namespace filemap::app {
namespace {

// The GNOME guidelines' spacing: the text stands clear of the box's edges, and an icon is one
// 12-pixel gap from its text. GTK's own side margins (30 pixels) are already clear.
constexpr int kTextMarginTop = 24;
constexpr int kIconGap = 12;
// The size of the classic message box's icons.
constexpr int kIconSize = 32;

enum class Look { kMessage, kError, kQuestion };

// What a box offers: its buttons' labels, and the answer Enter and Esc give, the one that
// changes nothing.
struct Answers {
  std::vector<std::string> labels;
  int safe;
};

Gtk::Label* label_showing(Gtk::Widget& widget, const Glib::ustring& text) {
  if (auto* label = dynamic_cast<Gtk::Label*>(&widget);
      label != nullptr && label->get_text() == text) {
    return label;
  }
  for (Gtk::Widget* child = widget.get_first_child(); child != nullptr;
       child = child->get_next_sibling()) {
    if (Gtk::Label* found = label_showing(*child, text)) {
      return found;
    }
  }
  return nullptr;
}

// The box's caption is the application's title, as the classic box's is. GTK 4 draws no icon for
// any kind of box: the error box shows the theme's own beside the text, in the row that holds it.
void dress(Gtk::Window& box, std::string_view text, Look look) {
  box.set_title(Glib::get_application_name());
  Gtk::Label* label = label_showing(box, Glib::ustring(std::string(text)));
  Gtk::Widget* text_area = label != nullptr ? label->get_parent() : nullptr;
  if (text_area == nullptr) {
    return;
  }
  text_area->set_margin_top(kTextMarginTop);
  auto* row = dynamic_cast<Gtk::Box*>(text_area->get_parent());
  if (look != Look::kError || row == nullptr) {
    return;
  }
  auto* icon = Gtk::make_managed<Gtk::Image>();
  icon->set_from_icon_name("dialog-error");
  icon->set_pixel_size(kIconSize);
  icon->set_margin_top(kTextMarginTop);
  icon->set_valign(Gtk::Align::START);
  row->set_spacing(kIconGap);
  row->prepend(*icon);
}

// The keys go to the form again once its box has gone: where no window manager hands the focus
// back, it would go to no window at all.
void give_back_the_keyboard(Gtk::Window& parent) {
  parent.present();
}

#if GTKMM_CHECK_VERSION(4, 10, 0)

// GTK's alert dialog makes its window and presents it inside choose(): the one toplevel over
// `parent` that was not there before.
Gtk::Window* new_box_over(Gtk::Window& parent, const std::vector<Gtk::Window*>& before) {
  for (Gtk::Window* window : Gtk::Window::list_toplevels()) {
    if (window->get_transient_for() == &parent &&
        std::find(before.begin(), before.end(), window) == before.end()) {
      return window;
    }
  }
  return nullptr;
}

void show_box(Gtk::Window& parent, std::string_view text, Look look, const Answers& answers,
              std::function<void(int answer)> on_answer) {
  auto alert = Gtk::AlertDialog::create(std::string(text));
  alert->set_modal(true);
  alert->set_buttons(std::vector<Glib::ustring>(answers.labels.begin(), answers.labels.end()));
  alert->set_default_button(answers.safe);
  alert->set_cancel_button(answers.safe);
  const std::vector<Gtk::Window*> before = Gtk::Window::list_toplevels();
  auto box = std::make_shared<Gtk::Window*>(nullptr);
  alert->choose(parent,
                [&parent, alert, box, safe = answers.safe,
                 on_answer = std::move(on_answer)](const Glib::RefPtr<Gio::AsyncResult>& result) {
                  memo::barrier("message box answer", [&] {
                    if (*box != nullptr) {
                      (*box)->set_visible(false);
                    }
                    give_back_the_keyboard(parent);
                    // Finishing destroys the box's window: not from inside its own answer, while
                    // the key that gave it is still being handled.
                    Glib::signal_idle().connect_once([alert, result, safe, on_answer] {
                      memo::barrier("message box answer", [&] {
                        int answer = safe;
                        try {
                          answer = alert->choose_finish(result);
                        } catch (const Gtk::DialogError&) {
                          // Closed without a button: as Esc.
                        }
                        on_answer(answer);
                      });
                    });
                  });
                });
  // The alert dialog has no caption, icon or placement of its own to set.
  *box = new_box_over(parent, before);
  if (*box != nullptr) {
    // Esc hides it, as a button does, until it is finished.
    (*box)->set_hide_on_close(true);
    // Shown already at the size and place GTK gave it: shown again, dressed, from its start.
    (*box)->set_visible(false);
    gtk_widget_unrealize(GTK_WIDGET((*box)->gobj()));
    dress(**box, text, look);
    open_centred(**box);
    (*box)->present();
  }
}

#else

Gtk::MessageType message_type(Look look) {
  switch (look) {
    case Look::kError:
      return Gtk::MessageType::ERROR;
    case Look::kQuestion:
      return Gtk::MessageType::QUESTION;
    case Look::kMessage:
      break;
  }
  return Gtk::MessageType::OTHER;
}

void show_box(Gtk::Window& parent, std::string_view text, Look look, const Answers& answers,
              std::function<void(int answer)> on_answer) {
  auto* box = Gtk::make_managed<Gtk::MessageDialog>(
      parent, std::string(text), false, message_type(look), Gtk::ButtonsType::NONE, true);
  for (std::size_t i = 0; i < answers.labels.size(); ++i) {
    box->add_button(answers.labels[i], static_cast<int>(i));
  }
  box->set_default_response(answers.safe);
  dress(*box, text, look);
  box->set_hide_on_close(true);
  open_centred(*box);
  box->signal_response().connect(
      [&parent, box, safe = answers.safe, on_answer = std::move(on_answer)](int response) {
        memo::barrier("message box answer", [&] {
          box->hide();
          give_back_the_keyboard(parent);
          // Not from inside its own response: Esc reaches here from GTK's close handling of the
          // box.
          Glib::signal_idle().connect_once(
              [box] { memo::barrier("message box destruction", [box] { box->destroy(); }); });
          on_answer(response >= 0 ? response : safe);
        });
      });
  box->show();
}

#endif

void show_box(Gtk::Window& parent, std::string_view text, Look look) {
  show_box(parent, text, look, Answers{{"OK"}, 0}, [](int) {});
}

}  // namespace

void show_message(Gtk::Window& parent, std::string_view text) {
  show_box(parent, text, Look::kMessage);
}

void show_error(Gtk::Window& parent, std::string_view text) {
  show_box(parent, text, Look::kError);
}

void ask(Gtk::Window& parent, std::string_view text, std::string_view yes, std::string_view no,
         std::function<void()> on_yes) {
  constexpr int kYes = 0;
  show_box(parent, text, Look::kQuestion, Answers{{std::string(yes), std::string(no)}, 1},
           [on_yes = std::move(on_yes)](int answer) {
             if (answer == kYes) {
               on_yes();
             }
           });
}

}  // namespace filemap::app
