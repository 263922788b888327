// Looking up the form description's components by name, as the classic toolkit binds them when it
// loads a form: a component the description lacks is an error that names it, since the form
// cannot be made without it.
#pragma once

#include <gtkmm/builder.h>

#include <stdexcept>
#include <string>

namespace filemap::app {

[[noreturn]] inline void throw_missing_component(const char* name) {
  throw std::runtime_error(std::string("the form description has no ") + name);
}

// A widget of one of GTK's own classes.
template <typename T>
[[nodiscard]] T* required_widget(const Glib::RefPtr<Gtk::Builder>& builder, const char* name) {
  T* widget = builder->get_widget<T>(name);
  if (widget == nullptr) {
    throw_missing_component(name);
  }
  return widget;
}

// A widget of a class of our own over the described GTK one (Form1, Memo1).
template <typename T>
[[nodiscard]] T* required_derived(const Glib::RefPtr<Gtk::Builder>& builder, const char* name) {
  T* widget = Gtk::Builder::get_widget_derived<T>(builder, name);
  if (widget == nullptr) {
    throw_missing_component(name);
  }
  return widget;
}

// An object that is not a widget (the file dialog, its filters).
template <typename T>
[[nodiscard]] Glib::RefPtr<T> required_object(const Glib::RefPtr<Gtk::Builder>& builder,
                                              const char* name) {
  auto object = builder->get_object<T>(name);
  if (!object) {
    throw_missing_component(name);
  }
  return object;
}

}  // namespace filemap::app
