#include "app/unit1.h"

#include <glibmm/main.h>
#include <gtkmm/fixed.h>
#include <gtkmm/scrolledwindow.h>

#include <new>
#include <string>
#include <utility>

#include "app/document_sink.h"
#include "app/entry_paste.h"
#include "app/file_drop.h"
#include "app/read_in_part.h"
#include "app/resources.h"
#include "app/shown.h"
#include "app/toolkit/click_dispatch.h"
#include "app/toolkit/form_description.h"
#include "app/toolkit/message_box.h"
#include "app/toolkit/tab_order.h"
#include "app/toolkit/window_position.h"
#include "app/toolkit/window_size.h"
#include "mapping/view_text.h"
#include "memo/barrier.h"

namespace filemap::app {
namespace {

// Where the form description puts the window on the screen.
constexpr int kFormLeft = 252;
constexpr int kFormTop = 236;
// A long text's first part, read before its rest: more than any screen shows.
constexpr std::size_t kFirstPartBytes = std::size_t{256} << 10;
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
  // A click that needs the memo's whole text while its rest is being copied has the memo
  // finish the copy first, on the spot: the window takes no other event meanwhile, so what the
  // user does after the click comes after its work. "Задать" needs no text, and map and read
  // drops the copy for the new text.
  enum class Text { kNeeded, kNotNeeded };
  // Behind a paste on its way into the memo every click waits, as the memo's own input does.
  const auto bind = [this](Gtk::Button& button, void (TForm1::*handler)(), Text text) {
    button.signal_clicked().connect([this, handler, text] {
      Memo1->run_in_order([this, handler] { dispatch_click(*this, [&] { (this->*handler)(); }); },
                          text == Text::kNeeded);
    });
  };
  bind(*Button1, &TForm1::Button1Click, Text::kNotNeeded);
  bind(*Button2, &TForm1::OpenFile, Text::kNeeded);
  bind(*Button3, &TForm1::CreateMap, Text::kNeeded);
  bind(*Button4, &TForm1::DoMap, Text::kNotNeeded);
  bind(*Button5, &TForm1::Button5Click, Text::kNeeded);
  bind(*Button6, &TForm1::Button6Click, Text::kNeeded);
  bind(*Button7, &TForm1::Button7Click, Text::kNeeded);
  bind(*Button8, &TForm1::Button8Click, Text::kNeeded);
  // The form's tab order; the group box hands the focus to its own controls first.
  set_tab_order(*this, {Edit1, Button1, Button2, Memo1, Panel1, Panel2, Button3, Button4, Button5,
                        Button6, Button7, Button8});
  take_dropped_file(*this, *Edit1);
  paste_only_file_names(*Edit1);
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
  const std::optional<ViewToRead> read = map_view_to_read(mapped_file);
  if (!read) {
    return;
  }
  if (!Memo1->shows_in_part(read->limit)) {
    // The view's text goes straight into the memo's new document, which the memo shows.
    DocumentSink sink;
    note_read(mapped_file, *read, read_view_text(read->view, read->limit, SIZE_MAX, sink));
    show_read_text(sink.finish());
    return;
  }
  // Its first screen shows at once; the rest is read on other threads meanwhile.
  memo::ensure_room_to_hold(read->limit);
  FirstPart first = read_first_part(*read, kFirstPartBytes);
  if (first.whole) {
    note_read(mapped_file, *read, first.fault_at);
    show_read_text(std::move(first.text));
    return;
  }
  const std::size_t first_size = first.text.size_bytes();
  auto fault_at = std::make_shared<std::optional<std::size_t>>();
  Memo1->show_in_part(
      std::move(first.text),
      [read = *read, first_size, fault_at](const std::atomic<bool>& stop) {
        return read_rest(read, first_size, stop, *fault_at);
      },
      [this, read = *read, fault_at](std::exception_ptr error) {
        if (error) {
          dispatch_click(*this, [&] { std::rethrow_exception(error); });
          return;
        }
        note_read(mapped_file, read, *fault_at);
        memo_source = mapped_file.read_from;
        if (!mapped_file.read_whole) {
          show_message(*this, kReadIncompletely);
        }
      });
}

void TForm1::show_read_text(document::Document text) {
  Memo1->set_document(std::move(text));
  memo_source = mapped_file.read_from;
  if (!mapped_file.read_whole) {
    show_message(*this, kReadIncompletely);
  }
}

void TForm1::Button5Click() {
  Memo1->convert(TMemo::LetterCase::kUpper);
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
  Memo1->convert(TMemo::LetterCase::kLower);
}

void TForm1::Button8Click() {
  if (const auto message = message_after_close_all(close_all(mapped_file))) {
    show_message(*this, *message);
  }
}

}  // namespace filemap::app
