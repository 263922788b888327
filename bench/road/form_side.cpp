// Our side: Form1 itself, its buttons clicked through their own signals, so that the handlers run
// inside the program's click dispatch.
#include "app/unit1.h"
#include "road/road.h"

namespace filemap::bench::road {

void drive_form(Gtk::Application& application, const Scenario& scenario) {
  const std::string& path = scenario.path;
  const auto form = app::TForm1::create();
  show_window(application, *form);
  // Opening and creating the mapping are not timed: the road starts at "Отобразить файл в память".
  form->Edit1->set_text(path);
  click(*form->Button2);
  click(*form->Button3);
  if (!is_descriptor(form->mapped_file.MapHandle)) {
    fail("Form1 did not open and map " + path);
  }
  Clicks clicks;
  clicks.show = [&] { click(*form->Button4); };
  clicks.upper = [&] { click(*form->Button5); };
  clicks.save = [&] { click(*form->Button6); };
  clicks.lower = [&] { click(*form->Button7); };
  clicks.settle = [&] {
    if (!run_until([&] { return !form->Memo1->busy(); }, std::chrono::seconds(300))) {
      fail("the memo stayed busy");
    }
  };
  if (scenario.behind != Behind::kNone) {
    drive_behind_road(*form, scenario, clicks);
    return;
  }
  if (scenario.long_road) {
    drive_long_road(*form, scenario, clicks);
    return;
  }
  clicks.characters = [&] { return static_cast<int>(form->Memo1->document().size_chars()); };
  // The memo chooses its view when the text is set.
  clicks.view = [&]() -> Gtk::Widget& { return form->Memo1->view(); };
  drive(*form, scenario, clicks);
}

}  // namespace filemap::bench::road
