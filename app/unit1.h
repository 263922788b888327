// Unit1: the program's one window, Form1, built from its form description (unit1.ui in the
// executable's resource): its components, its eight click handlers and the mapped file it holds.
#pragma once

#include <gtkmm/builder.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/frame.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include <memory>
#include <optional>

#include "app/toolkit/focus_in_view.h"
#include "app/toolkit/form_scaling.h"
#include "app/toolkit/open_dialog.h"
#include "mapping/mapped_file.h"
#include "memo/memo.h"

namespace filemap::app {

using memo::TMemo;

class TForm1 : public Gtk::Window {
 public:
  // Builds Form1 from the form description; throws std::runtime_error naming any component the
  // description lacks.
  [[nodiscard]] static std::unique_ptr<TForm1> create();

  // For Gtk::Builder::get_widget_derived.
  TForm1(BaseObjectType* cobject, const Glib::RefPtr<Gtk::Builder>& builder);
  ~TForm1() override;
  TForm1(const TForm1&) = delete;
  TForm1& operator=(const TForm1&) = delete;

  Gtk::Frame* GroupBox1;
  Gtk::Entry* Edit1;
  Gtk::Button* Button1;
  Gtk::Button* Button2;
  TMemo* Memo1;
  Gtk::Label* Label1;
  Gtk::Label* Label2;
  TOpenDialog OpenDialog1;
  Gtk::Label* Panel1;
  Gtk::Label* Panel2;
  Gtk::Button* Button3;
  Gtk::Label* Label3;
  Gtk::Button* Button4;
  Gtk::Button* Button5;
  Gtk::Button* Button6;
  Gtk::Button* Button7;
  Gtk::Button* Button8;

  void OpenFile();
  void Button1Click();
  void CreateMap();
  void DoMap();
  void Button5Click();
  void Button6Click();
  void Button7Click();
  void Button8Click();

  MappedFileState mapped_file;

  // Places, sizes and the panels' font follow the height of a line of the form's font.
  FormScaling scaling;

 private:
  void SaveMemo();

  void show_read_text(document::Document text);

  // The client area shows the focused control, or the memo's caret.
  FocusInView focus_in_view_;

  // The file Memo1's text was read from, as it was then; nullopt while no file gave the text.
  std::optional<FileVersion> memo_source;
  // The error box for the memo's running out of memory, while it waits for the main loop.
  sigc::connection out_of_memory_box;
};

}  // namespace filemap::app
