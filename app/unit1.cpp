#include "app/unit1.h"

#include <glibmm/main.h>
#include <gtkmm/fixed.h>
#include <gtkmm/scrolledwindow.h>

#include <new>
#include <string>
#include <utility>

#include "app/document_sink.h"
#include "app/file_drop.h"
#include "app/resources.h"
#include "app/shown.h"
#include "app/toolkit/click_dispatch.h"
#include "app/toolkit/form_description.h"
#include "app/toolkit/message_box.h"
#include "app/toolkit/tab_order.h"
#include "app/toolkit/window_position.h"
#include "app/toolkit/window_size.h"
#include "memo/barrier.h"

namespace filemap::app {
namespace {

// Where the form description puts the window on the screen.
constexpr int kFormLeft = 252;
constexpr int kFormTop = 236;
// Its outer size, frame and title bar included; the description gives the window's default size
// as its client area's.
constexpr int kFormWidth = 689;
constexpr int kFormHeight = 367;

void show_outcome(Gtk::Window& form, Gtk::Label& panel, const Shown& shown) {
  if (shown.caption) {
    panel.set_text(*shown.caption);
  }
  if (shown.message) {
    show_message(form, *shown.message);
  }
}

}  // namespace

std::unique_ptr<TForm1> TForm1::create() {
  const auto builder = Gtk::Builder::create_from_resource("/org/filemap/Filemap/unit1.ui");
  return std::unique_ptr<TForm1>(required_derived<TForm1>(builder, "Form1"));
}

TForm1::TForm1(BaseObjectType* cobject, const Glib::RefPtr<Gtk::Builder>& builder)
    : Gtk::Window(cobject),
      GroupBox1(required_widget<Gtk::Frame>(builder, "GroupBox1")),
      Edit1(required_widget<Gtk::Entry>(builder, "Edit1")),
      Button1(required_widget<Gtk::Button>(builder, "Button1")),
      Button2(required_widget<Gtk::Button>(builder, "Button2")),
      Memo1(required_derived<TMemo>(builder, "Memo1")),
      Label1(required_widget<Gtk::Label>(builder, "Label1")),
      Label2(required_widget<Gtk::Label>(builder, "Label2")),
      OpenDialog1(builder, *this),
      Panel1(required_widget<Gtk::Label>(builder, "Panel1")),
      Panel2(required_widget<Gtk::Label>(builder, "Panel2")),
      Button3(required_widget<Gtk::Button>(builder, "Button3")),
      Label3(required_widget<Gtk::Label>(builder, "Label3")),
      Button4(required_widget<Gtk::Button>(builder, "Button4")),
      Button5(required_widget<Gtk::Button>(builder, "Button5")),
      Button6(required_widget<Gtk::Button>(builder, "Button6")),
      Button7(required_widget<Gtk::Button>(builder, "Button7")),
      Button8(required_widget<Gtk::Button>(builder, "Button8")),
      scaling(*this,
              {required_widget<Gtk::Fixed>(builder, "client"),
               required_widget<Gtk::Fixed>(builder, "group_box_client")},
              {Panel1, Panel2}),
      focus_in_view_(*this, *required_widget<Gtk::ScrolledWindow>(builder, "client_area"),
                     {{Memo1, [this] { return Memo1->caret_rectangle(); }}}) {
  Memo1->set_labelled_by(*Label1);
  // The memo runs out of memory inside GTK's calls (a key, a paste, a frame being drawn), where
  // no box may open: the box opens from the main loop, once however many failures come first.
  memo::set_out_of_memory_report([this] {
    if (!out_of_memory_box.connected()) {
      out_of_memory_box = Glib::signal_idle().connect([this] {
        memo::barrier("form: the out-of-memory box",
                      [this] { show_error(*this, error_box_text(std::bad_alloc())); });
        return false;
      });
    }
  });
  bind_click(*Button1, *this, [this] { Button1Click(); });
  bind_click(*Button2, *this, [this] { OpenFile(); });
  bind_click(*Button3, *this, [this] { CreateMap(); });
  bind_click(*Button4, *this, [this] { DoMap(); });
  bind_click(*Button5, *this, [this] { Button5Click(); });
  bind_click(*Button6, *this, [this] { Button6Click(); });
  bind_click(*Button7, *this, [this] { Button7Click(); });
  bind_click(*Button8, *this, [this] { Button8Click(); });
  // The form's tab order; the group box hands the focus to its own controls first.
  set_tab_order(*this, {Edit1, Button1, Button2, Memo1, Panel1, Panel2, Button3, Button4, Button5,
                        Button6, Button7, Button8});
  take_dropped_file(*this, *Edit1);
  set_icon_name(kApplicationId);
  open_at(*this, kFormLeft, kFormTop);
  open_with_outer_size(*this, *required_widget<Gtk::Fixed>(builder, "client"), kFormWidth,
                       kFormHeight);
}

TForm1::~TForm1() {
  memo::set_out_of_memory_report(nullptr);
  out_of_memory_box.disconnect();
}

void TForm1::OpenFile() {
  show_outcome(*this, *Panel1, shown_after_open(open_file(mapped_file, Edit1->get_text())));
}

void TForm1::Button1Click() {
  if (!OpenDialog1.execute([this](const std::string& path) { Edit1->set_text(path); })) {
    show_message(*this, kCannotShowOpenDialog);
  }
}

void TForm1::CreateMap() {
  show_outcome(*this, *Panel2, shown_after_create_mapping(create_mapping(mapped_file)));
}

void TForm1::DoMap() {
  // The view's text goes straight into the memo's new document, which the memo shows.
  DocumentSink sink;
  if (map_and_read(mapped_file, sink)) {
    Memo1->set_document(sink.finish());
    memo_source = mapped_file.read_from;
    if (!mapped_file.read_whole) {
      show_message(*this, kReadIncompletely);
    }
  }
}

void TForm1::Button5Click() {
  Memo1->convert(&document::Document::to_upper);
}

void TForm1::Button6Click() {
  const auto question = question_before_save(
      risk_of_saving(mapped_file, memo_source, Memo1->document().size_bytes()));
  if (!question) {
    SaveMemo();
    return;
  }
  // The question is modal: the memo's text cannot change before the answer.
  ask(*this, *question, kSaveAnyway, kDoNotSave, [this] { SaveMemo(); });
}

void TForm1::SaveMemo() {
  // The document's own bytes, piece by piece: no copy of the text and no encoding.
  const document::Document& text = Memo1->document();
  const SaveOutcome outcome = save_text(mapped_file, text.size_bytes(), [&text](const auto& take) {
    text.for_each_piece(0, text.size_bytes(), take);
  });
  if (outcome == SaveOutcome::kWritten) {
    // The file now holds the memo's text: a later save compares with the file as it is now.
    memo_source = version_of_descriptor(mapped_file.FileHandle);
  }
  if (const auto message = message_after_save(outcome, text.size_bytes())) {
    show_message(*this, *message);
  }
}

void TForm1::Button7Click() {
  Memo1->convert(&document::Document::to_lower);
}

void TForm1::Button8Click() {
  if (const auto message = message_after_close_all(close_all(mapped_file))) {
    show_message(*this, *message);
  }
}

}  // namespace filemap::app
