// Our side of the road behind the first frame: DoMap and the case buttons show their first screen
// at once and finish the rest on worker threads (the memo is busy until then). Each click is
// timed to its first frame and to "all done", the first frame painted after the memo stopped
// being busy. During DoMap's copy: keys typed, Ctrl+End and the main loop's longest gap.
#include <gtkmm/adjustment.h>
#include <gtkmm/eventcontrollerkey.h>
#include <gtkmm/textview.h>

#include <fstream>

#include "app/unit1.h"
#include "memo/barrier.h"
#include "road/road.h"
#include "tests/support/x_selection.h"

// After gtkmm: Xlib's macros would clash with its names.
#include "road/x_keyboard.h"

namespace filemap::bench::road {
namespace {

using namespace std::chrono_literals;

// Map and read is clicked again this many times, each once its copy has run this long (it
// starts within 50 ms of the first frame); a copy over by then does not count, up to the most.
constexpr int kAgainRuns = 5;
constexpr int kMostAgainTries = 20;
constexpr std::chrono::milliseconds kCopyUnderWay{100};
// What is pasted into the whole text: a part of its own copy, all of it, and this much of it
// from another program.
constexpr std::size_t kOwnPastePart = std::size_t{300} * 1000 * 1000;
constexpr std::size_t kOtherPaste = std::size_t{100} * 1000 * 1000;
// What GTK's own view pastes from another program, into an empty text: as much as it shows.
constexpr std::size_t kSmallViewPaste = std::size_t{4} * 1000 * 1000;
// How long a click's work behind its first frame may take: 4 GB from a slow device.
constexpr std::chrono::seconds kDoneBound = 300s;
// Keys are typed during copies until this many went in while the memo was busy, in as many copies
// as that takes, up to the most.
constexpr int kKeysWhileBusy = 30;
constexpr int kMostCopies = 12;
// Keys come at least a frame clock interval apart, as a quick typist's do. Typed the moment the
// last key's frame is painted, each would wait out the frame clock's whole interval, and the figure
// would be that interval rather than what the key costs.
constexpr std::chrono::milliseconds kBetweenKeys{20};
// The frames after Ctrl+End has moved the caret within which the view shows the text's end.
constexpr int kFramesToTheEnd = 10;

class BehindRoad {
 public:
  BehindRoad(app::TForm1& form, FrameWatch& frames, XKeyboard& keyboard)
      : form_(form), frames_(frames), keyboard_(keyboard) {
    // Ahead of every other handler: the key has arrived once this ran and its dispatch returned.
    keys_->set_propagation_phase(Gtk::PropagationPhase::CAPTURE);
    keys_->signal_key_pressed().connect(
        [this](guint, guint, Gdk::ModifierType) {
          return memo::barrier("road key watch", [this] {
            key_arrived_ = true;
            return false;
          });
        },
        false);
    form_.add_controller(keys_);
  }
  ~BehindRoad() { form_.remove_controller(keys_); }
  BehindRoad(const BehindRoad&) = delete;
  BehindRoad& operator=(const BehindRoad&) = delete;

  [[nodiscard]] bool busy() const { return form_.Memo1->busy(); }

  // The click to its first frame; when it painted. The click meets the frame clock at rest, at
  // every size: right after frames painted before it, its first frame would wait for the clock's
  // next beat, up to an interval, on a phase that the untimed work before the click set.
  Clock::time_point first_frame(const std::string& step, const std::function<void()>& click) {
    begin_step(step, kDoneBound);
    frames_.wait_until_at_rest();
    start_ = Clock::now();
    click();
    report(step + ".call", ms_between(start_, Clock::now()));
    const auto first = frames_.next_frame();
    report(step + ".first", ms_between(start_, first));
    return first;
  }

  // The first frame painted after the memo's work behind the click ended; the first frame itself
  // when there was none left.
  void all_done(const std::string& step, Clock::time_point first) {
    Clock::time_point done = first;
    if (busy()) {
      if (!run_until([this] { return !busy(); }, kDoneBound)) {
        fail(step + ": the memo stayed busy");
      }
      done = frames_.next_frame();
    }
    report(step + ".done", ms_between(start_, done));
  }

  void click_to_done(const std::string& step, const std::function<void()>& click) {
    all_done(step, first_frame(step, click));
  }

  // A letter typed, from its press to the first frame begun after GTK dispatched it.
  double time_key() {
    const auto start = Clock::now();
    key_arrived_ = false;
    keyboard_.type_letter();
    if (!run_until([this] { return key_arrived_; }, 10s)) {
      fail("a typed key did not reach the window");
    }
    return ms_between(start, frames_.next_frame());
  }

  // Ctrl+End from its press to the first frame that shows the caret at the text's true end.
  double time_control_end() {
    const auto start = Clock::now();
    keyboard_.press_control_end();
    const memo::TMemo& memo = *form_.Memo1;
    if (!run_until(
            [&] { return !busy() && memo.selection().caret == memo.document().size_bytes(); },
            kDoneBound)) {
      fail("Ctrl+End did not reach the text's end");
    }
    const Glib::RefPtr<Gtk::Adjustment> scroll = form_.Memo1->get_vadjustment();
    for (int frame = 0; frame < kFramesToTheEnd; ++frame) {
      const auto painted = frames_.next_frame();
      if (scroll->get_value() + scroll->get_page_size() >= scroll->get_upper() - 1) {
        return ms_between(start, painted);
      }
    }
    fail("the view did not show the text's end after Ctrl+End");
  }

  // DoMap again and again, keys typed from its first frame for as long as its copy runs; then one
  // more with Ctrl+End pressed at its first frame. The main loop is watched from each first frame
  // to all done.
  void during_copies(const std::function<void()>& show) {
    std::vector<double> keys;
    int keys_while_busy = 0;
    double longest_gap = 0;
    for (int copy = 0; copy < kMostCopies && keys_while_busy < kKeysWhileBusy; ++copy) {
      const auto first = first_frame("copy", show);
      form_.Memo1->grab_focus();
      const GapWatch gaps;
      int typed_while_busy = 0;
      do {
        run_for(kBetweenKeys);
        // Only a key typed while the copy runs counts.
        const bool was_busy = busy();
        const double key = time_key();
        if (was_busy) {
          keys.push_back(key);
          ++typed_while_busy;
        }
      } while (busy());
      all_done("copy", first);
      longest_gap = std::max(longest_gap, gaps.longest_ms());
      keys_while_busy += typed_while_busy;
      // A copy over before its first key gives no time for more.
      if (typed_while_busy == 0) {
        break;
      }
    }
    // Ctrl+End needs the whole text: the main loop waits for the rest of the copy, by design,
    // and that wait is a figure of its own.
    const auto first = first_frame("end", show);
    form_.Memo1->grab_focus();
    const GapWatch gaps;
    report("copy.end", time_control_end());
    all_done("end", first);
    report("copy.end.gap", gaps.longest_ms());

    report("copy.key.p50", percentile(keys, 0.5));
    report("copy.key.p99", percentile(keys, 0.99));
    report("copy.keys", keys_while_busy);
    report("copy.gap", longest_gap);
  }

  // DoMap clicked again while the copy of its text runs: the longest click, which the main loop
  // waits out (the copy's stop and the new first part), and the longest gap from that click to
  // the end of the new copy.
  void map_again(const std::function<void()>& show) {
    double longest_call = 0;
    double longest_gap = 0;
    int runs = 0;
    for (int tries = 0; runs < kAgainRuns && tries < kMostAgainTries; ++tries) {
      begin_step("again", kDoneBound);
      show();
      (void)frames_.next_frame();
      run_for(kCopyUnderWay);
      if (!busy()) {
        continue;
      }
      ++runs;
      const GapWatch gaps;
      const auto start = Clock::now();
      show();
      longest_call = std::max(longest_call, ms_between(start, Clock::now()));
      if (!run_until([this] { return !busy(); }, kDoneBound)) {
        fail("again: the memo stayed busy");
      }
      longest_gap = std::max(longest_gap, gaps.longest_ms());
    }
    if (runs == 0) {
      fail("every copy was over before map and read was clicked again");
    }
    report("again.runs", runs);
    // Once more over the whole text: the old text goes as the click shows the new one.
    const GapWatch gaps;
    const auto start = Clock::now();
    show();
    report("again.whole.call", ms_between(start, Clock::now()));
    if (!run_until([this] { return !busy(); }, kDoneBound)) {
      fail("again: the memo stayed busy");
    }
    longest_gap = std::max(longest_gap, gaps.longest_ms());
    report("again.call", longest_call);
    report("again.gap", longest_gap);
  }

  // The whole text shown, then pasted into at its end: its own copy's first 300 MB and all of
  // it (Ctrl+C of a selection, Ctrl+End, Ctrl+V), then 100 MB that xclip owns. Each paste from
  // Ctrl+V until all of it is in, and the main loop's longest gap meanwhile.
  void pastes(const std::function<void()>& show, const std::string& path) {
    click_to_done("show", show);
    memo::TMemo& memo = *form_.Memo1;
    memo.grab_focus();
    const std::size_t whole = memo.document().size_bytes();
    const std::string other_path = path + ".pasted";
    const std::string small_path = path + ".small";
    const auto write = [&](const std::string& to, std::size_t bytes) {
      std::ofstream other(to, std::ios::binary);
      const std::string part = memo.document().text(0, std::min(bytes, whole));
      other.write(part.data(), static_cast<std::streamsize>(part.size()));
    };
    write(other_path, kOtherPaste);
    write(small_path, kSmallViewPaste);
    const std::size_t part_end =
        memo.document().byte_of_char(memo.document().char_of_byte(std::min(kOwnPastePart, whole)));
    copy_and_paste("paste.own300", part_end);
    copy_and_paste("paste.own", memo.document().size_bytes());
    paste_from_another("paste.other", other_path, std::min(kOtherPaste, whole));
    memo.set_text("");
    if (memo.view_kind() != memo::TMemo::ViewKind::kSmall) {
      fail("an empty text is not in GTK's view");
    }
    memo.grab_focus();
    paste_from_another("paste.small", small_path, std::min(kSmallViewPaste, whole));
    std::remove(other_path.c_str());
    std::remove(small_path.c_str());
  }

 private:
  void press_with_control(unsigned long keysym) {
    key_arrived_ = false;
    keyboard_.press_with_control(keysym);
    if (!run_until([this] { return key_arrived_; }, 10s)) {
      fail("a key did not reach the window");
    }
  }

  // The file's bytes, which xclip owns as the clipboard, pasted at the end.
  void paste_from_another(const std::string& step, const std::string& path, std::size_t bytes) {
    const Glib::RefPtr<Gdk::Clipboard> clipboard = form_.Memo1->view().get_clipboard();
    // What GDK knew of an owner before is not this one's.
    bool changed = false;
    sigc::connection watch = clipboard->signal_changed().connect([&changed] { changed = true; });
    const filemap::testing::XSelectionOwner owner("clipboard", path);
    if (!owner.started() || !run_until([&] {
          return changed && !gdk_clipboard_is_local(clipboard->gobj()) &&
                 gdk_content_formats_contain_mime_type(gdk_clipboard_get_formats(clipboard->gobj()),
                                                       "text/plain;charset=utf-8");
        })) {
      fail("xclip did not come to own the clipboard");
    }
    watch.disconnect();
    paste_at_end(step, bytes);
  }

  // The text's first `bytes` selected and copied, then pasted at the end.
  void copy_and_paste(const std::string& step, std::size_t bytes) {
    form_.Memo1->select({0, bytes});
    press_with_control(XK_c);
    paste_at_end(step, bytes);
  }

  void paste_at_end(const std::string& step, std::size_t bytes) {
    begin_step(step, kDoneBound);
    const memo::TMemo& memo = *form_.Memo1;
    press_with_control(XK_End);
    const std::size_t before = memo.document().size_bytes();
    const GapWatch gaps;
    const auto start = Clock::now();
    keyboard_.press_with_control(XK_v);
    // In GTK's view the paste is all in once GTK's buffer has it too.
    const auto all_in = [&] {
      const auto* small = dynamic_cast<const Gtk::TextView*>(&form_.Memo1->view());
      return memo.document().size_bytes() >= before + bytes &&
             (small == nullptr || static_cast<std::size_t>(small->get_buffer()->get_char_count()) ==
                                      memo.document().size_chars());
    };
    if (!run_until(all_in, kDoneBound)) {
      fail(step + ": the paste did not arrive");
    }
    report(step + ".ms", ms_between(start, frames_.next_frame()));
    report(step + ".gap", gaps.longest_ms());
  }

  app::TForm1& form_;
  FrameWatch& frames_;
  XKeyboard& keyboard_;
  Glib::RefPtr<Gtk::EventControllerKey> keys_ = Gtk::EventControllerKey::create();
  bool key_arrived_ = false;
  Clock::time_point start_;
};

}  // namespace

void drive_behind_road(app::TForm1& form, const Scenario& scenario, const Clicks& clicks) {
  FrameWatch frames(form);
  frames.next_frame();
  report_text("renderer", G_OBJECT_TYPE_NAME(gtk_native_get_renderer(GTK_NATIVE(form.gobj()))));
  XKeyboard keyboard(form);
  // Nothing has the focus before the first click (a user's press would give it to the button): a
  // focused text field paints its caret's blink on every frame, and GTK's own text view (the empty
  // memo's) goes on after the focus has left it. The parts that type focus the memo themselves.
  form.unset_focus();
  run_for(300ms);
  BehindRoad road(form, frames, keyboard);
  switch (scenario.behind) {
    case Behind::kMap:
      report("rss.empty", rss_anon_mb());
      load_file_pages(scenario.path);
      road.click_to_done("show", clicks.show);
      run_for(1000ms);
      report("rss.after", rss_anon_mb());
      drop_file_pages(scenario.path);
      road.click_to_done("cold", clicks.show);
      break;
    case Behind::kCopy:
      load_file_pages(scenario.path);
      road.during_copies(clicks.show);
      break;
    case Behind::kAgain:
      load_file_pages(scenario.path);
      road.map_again(clicks.show);
      break;
    case Behind::kPaste:
      load_file_pages(scenario.path);
      road.pastes(clicks.show, scenario.path);
      break;
    case Behind::kUpper:
    case Behind::kLower:
      road.click_to_done("map", clicks.show);
      road.click_to_done(scenario.behind == Behind::kUpper ? "upper" : "lower",
                         scenario.behind == Behind::kUpper ? clicks.upper : clicks.lower);
      break;
    case Behind::kNone:
      fail("not a road behind the first frame");
  }
}

}  // namespace filemap::bench::road
