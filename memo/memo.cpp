#include "memo/memo.h"

#include <gtkmm/adjustment.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <utility>

#include "memo/barrier.h"
#include "memo/large/large_view.h"
#include "memo/small_view.h"

namespace filemap::memo {
namespace {

// Whether every line of the document is shorter than `below` bytes, its line break left out.
bool lines_shorter_than(const document::Document& document, std::size_t below) {
  std::size_t line = 0;
  bool shorter = true;
  document.for_each_piece(0, document.size_bytes(), [&](std::string_view run) {
    while (shorter && !run.empty()) {
      const auto* const begin = run.data();
      const auto* const end = begin + run.size();
      const auto* const at =
          std::find_if(begin, end, [](char c) { return c == '\n' || c == '\r'; });
      line += static_cast<std::size_t>(at - begin);
      shorter = line < below;
      if (at == end) {
        return;
      }
      line = 0;
      run.remove_prefix(static_cast<std::size_t>(at - begin) + 1);
    }
  });
  return shorter;
}

bool takes_any(const document::Document&, const TMemo::ViewChoice&) {
  return true;
}

bool fits_small_view(const document::Document& document, const TMemo::ViewChoice& choice) {
  // The size first: the lines of a text too long anyway are not walked.
  return document.size_bytes() < choice.small_text_below &&
         lines_shorter_than(document, choice.small_line_below);
}

template <typename V>
std::unique_ptr<View> make_view(document::Document& document, editing::Editor& editor) {
  return std::make_unique<V>(document, editor);
}

// The views, the one preferred first: a text goes to the first that takes it, or to the last.
struct ViewOption {
  TMemo::ViewKind kind;
  bool (*takes)(const document::Document&, const TMemo::ViewChoice&);
  std::unique_ptr<View> (*make)(document::Document&, editing::Editor&);
};
constexpr ViewOption kViews[] = {
    {TMemo::ViewKind::kSmall, &fits_small_view, &make_view<SmallView>},
    {TMemo::ViewKind::kLarge, &takes_any, &make_view<LargeView>},
};

const ViewOption& option_of(TMemo::ViewKind kind) {
  const auto* const found =
      std::find_if(std::begin(kViews), std::end(kViews),
                   [kind](const ViewOption& view) { return view.kind == kind; });
  return found != std::end(kViews) ? *found : kViews[std::size(kViews) - 1];
}

}  // namespace

TMemo::ViewChoice TMemo::only(ViewKind kind) {
  return kind == ViewKind::kSmall ? ViewChoice{SIZE_MAX, SIZE_MAX} : ViewChoice{0, 0};
}

TMemo::TMemo(BaseObjectType* cobject, const Glib::RefPtr<Gtk::Builder>&)
    : Gtk::ScrolledWindow(cobject) {
  const ViewOption& option = option_of(kind_for_text());
  install(option.kind, option.make(document_, editor_));
}

TMemo::~TMemo() {
  drop_work();
  // GTK may have let go of the scrolled window already, and its child with it.
  if (gobj() != nullptr) {
    unset_child();
  }
}

bool TMemo::grab_focus_vfunc() {
  return barrier("memo: grab_focus", [&] { return view_->widget().grab_focus(); });
}

TMemo::ViewKind TMemo::kind_for_text() const {
  for (const ViewOption& option : kViews) {
    if (option.takes(document_, choice_)) {
      return option.kind;
    }
  }
  return kViews[std::size(kViews) - 1].kind;
}

void TMemo::install(ViewKind kind, std::unique_ptr<View> view) {
  const bool focused = view_ && view_->widget().has_focus();
  // The document is the new text already, which the view shown so far knows nothing of: that view
  // goes before its widget leaves the scrolled window, as leaving hands the widget an adjustment
  // of its own, which the view would set from its positions in the old text.
  view_ = std::move(view);
  view_kind_ = kind;
  large_ = kind == ViewKind::kLarge ? static_cast<LargeView*>(view_.get()) : nullptr;
  if (large_ != nullptr) {
    large_->set_input_queue(input_queue_);
  } else {
    static_cast<SmallView*>(view_.get())
        ->attach(
            input_queue_, [this] { return kind_for_text() == ViewKind::kSmall; },
            [this](std::size_t caret) {
              show_whole_text();
              view_->select({caret, caret});
            });
  }
  // The new view shows its text from the start, and is handed the scroll position there: GTK's
  // view takes the one it is handed as its own, and a scroll GTK still animated on the scrolled
  // window's adjustment for the old view would move the new one (setting the value ends it).
  get_vadjustment()->set_value(0);
  if (label_ != nullptr) {
    gtk_accessible_update_relation(GTK_ACCESSIBLE(view_->widget().gobj()),
                                   GTK_ACCESSIBLE_RELATION_LABELLED_BY, label_->gobj(), nullptr,
                                   -1);
  }
  set_child(view_->widget());
  if (focused) {
    view_->widget().grab_focus();
  }
}

void TMemo::show_whole_text() {
  show_whole_text(kind_for_text());
}

void TMemo::show_whole_text(ViewKind kind) {
  editor_.end_group();
  if (kind == view_kind_) {
    view_->show_anew();
    return;
  }
  // The new view is filled before it replaces the old one, which stays if there is no room.
  std::unique_ptr<View> view = option_of(kind).make(document_, editor_);
  view->show_anew();
  install(kind, std::move(view));
}

void TMemo::set_document(document::Document document) {
  drop_work();
  std::swap(document_, document);
  try {
    show_whole_text();
  } catch (const std::bad_alloc&) {
    std::swap(document_, document);
    throw;
  }
}

void TMemo::set_text(std::string_view utf8) {
  const text::Encoding encoding = document_.encoding();
  const std::string held = text::filter_insertion(utf8, encoding);
  set_document(document::Document::from_bytes(
      encoding, encoding == text::Encoding::kUtf8 ? held : text::encode(held, encoding)));
}

void TMemo::convert(LetterCase to) {
  editor_.end_group();
  const auto change = to == LetterCase::kUpper ? document_.to_upper() : document_.to_lower();
  if (!change) {
    return;
  }
  try {
    view_->show_changed(*change);
  } catch (const std::bad_alloc&) {
    // The view had no room for the converted text: the document goes back to what it shows.
    (void)document_.undo();
    throw;
  }
}

Selection TMemo::selection() const {
  return view_->selection();
}

void TMemo::select(Selection selection) {
  editor_.end_group();
  view_->select(selection);
}

std::optional<Gdk::Rectangle> TMemo::caret_rectangle() {
  auto caret = view_->caret_rectangle();
  if (!caret) {
    return std::nullopt;
  }
  const graphene_point_t in_view{static_cast<float>(caret->get_x()),
                                 static_cast<float>(caret->get_y())};
  graphene_point_t in_memo;
  if (!gtk_widget_compute_point(view_->widget().gobj(), GTK_WIDGET(gobj()), &in_view, &in_memo)) {
    return std::nullopt;
  }
  caret->set_x(static_cast<int>(std::lround(in_memo.x)));
  caret->set_y(static_cast<int>(std::lround(in_memo.y)));
  return caret;
}

Gtk::Widget& TMemo::view() {
  return view_->widget();
}

void TMemo::set_view_choice(ViewChoice choice) {
  choice_ = choice;
  // A text not yet whole stays in its view; the choice holds from when it is.
  if (!busy() && kind_for_text() != view_kind_) {
    show_whole_text();
  }
}

void TMemo::set_labelled_by(Gtk::Widget& label) {
  label_ = &label;
  gtk_accessible_update_relation(GTK_ACCESSIBLE(view_->widget().gobj()),
                                 GTK_ACCESSIBLE_RELATION_LABELLED_BY, label.gobj(), nullptr, -1);
}

}  // namespace filemap::memo
