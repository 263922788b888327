// The order of a user's input behind long work: clicks on Form1's buttons, then a click into the
// memo, Ctrl+Home, "m" and a click on save, all real XTest events at the widgets' places on the
// screen, while the click before them still works on a whole text. A try is right when the saved
// file starts with "m" and then the text the clicks made; each try runs in a child of its own on
// the file as generated. Runs under a display, like window_road.
//   order_road [--filter=REGEX]   (REGEX picks scenarios by name, e.g. case/30MB or 1GB)
//   FILEMAP_ORDER_TRIES=N         (tries a scenario, 20 unless told)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <regex>
#include <system_error>

#include "app/resources.h"
#include "app/unit1.h"
#include "road/road.h"
#include "road/x_user.h"

namespace filemap::bench::road {
namespace {

using namespace std::chrono_literals;

constexpr std::size_t kMB = std::size_t{1000} * 1000;
constexpr std::size_t kGB = 1000 * kMB;
constexpr int kDefaultTries = 20;
// The saved file's start that a try compares, and the part of it that a lost try shows.
constexpr std::size_t kChecked = 4096;
constexpr std::size_t kShown = 24;
// The saved file is settled when the memo has been idle and the file unchanged for this long.
constexpr auto kSteady = 1000ms;
// A last save that changes nothing (there is no file) settles this long after its click.
constexpr auto kNoChange = 5s;
// The parent's bound on a child's silence past the try's own bound.
constexpr std::chrono::seconds kChildBound = 60s;

enum class Kind {
  kCase,           // a case button on the whole text, then the memo's click, keys and save
  kRemap,          // DoMap, DoMap again during its copy, then the memo's click, keys and save
  kSaveThenSave,   // DoMap, save during its copy, then at once the memo's click, keys and save
  kCloseThenSave,  // the same with close all in place of the first save
};

struct Scenario {
  std::string name;  // for the filter
  std::string title;
  Kind kind;
  std::size_t size;
  // The wait between the first click and the next, drawn evenly from this span.
  std::chrono::milliseconds least_delay;
  std::chrono::milliseconds most_delay;
  // The most a try may take from its last click until the saved file settles.
  std::chrono::seconds bound;
};

std::vector<Scenario> scenarios() {
  return {
      {"case/1MB", "1 MB, a case button (GTK's own text view)", Kind::kCase, kMB, 0ms, 500ms, 20s},
      {"case/30MB", "30 MB, a case button", Kind::kCase, 30 * kMB, 0ms, 500ms, 20s},
      {"case/1GB", "1 GB, a case button", Kind::kCase, kGB, 0ms, 500ms, 60s},
      {"remap/1GB", "1 GB, DoMap again during the copy", Kind::kRemap, kGB, 200ms, 1000ms, 60s},
      {"save-save/1GB", "1 GB, save during the copy, then save", Kind::kSaveThenSave, kGB, 0ms, 0ms,
       60s},
      {"close-save/1GB", "1 GB, close all during the copy, then save", Kind::kCloseThenSave, kGB,
       0ms, 0ms, 60s},
  };
}

const std::map<std::string, Kind>& kind_names() {
  static const std::map<std::string, Kind> names{{"case", Kind::kCase},
                                                 {"remap", Kind::kRemap},
                                                 {"save-save", Kind::kSaveThenSave},
                                                 {"close-save", Kind::kCloseThenSave}};
  return names;
}

// Printable ASCII as it is, other bytes as \xNN, so that a start of a file fits one line.
std::string escaped(std::string_view bytes) {
  std::string shown;
  for (const char byte : bytes) {
    const auto code = static_cast<unsigned char>(byte);
    if (code >= 0x20 && code < 0x7F && code != '\\') {
      shown += byte;
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", code);
      shown += hex;
    }
  }
  return shown;
}

// What a poll of the file sees: a save that is over shows in all three.
struct FileState {
  off_t size = -1;
  timespec changed{};
  std::string start;

  bool operator==(const FileState& other) const {
    return size == other.size && changed.tv_sec == other.changed.tv_sec &&
           changed.tv_nsec == other.changed.tv_nsec && start == other.start;
  }
};

std::string read_start(const std::string& path, std::size_t length) {
  std::string bytes(length, '\0');
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    return {};
  }
  const ssize_t got = ::pread(fd, bytes.data(), length, 0);
  ::close(fd);
  bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  return bytes;
}

FileState state_of(const std::string& path) {
  FileState state;
  struct stat status {};
  if (::stat(path.c_str(), &status) == 0) {
    state.size = status.st_size;
    state.changed = status.st_mtim;
  }
  state.start = read_start(path, kShown);
  return state;
}

// --- The child: one try.

struct Try {
  Kind kind;
  std::string path;
  bool upper;
  std::chrono::milliseconds delay;
  std::chrono::seconds bound;
};

void labels_below(Gtk::Widget& widget, std::string& text) {
  if (auto* label = dynamic_cast<Gtk::Label*>(&widget);
      label != nullptr && !label->get_text().empty()) {
    text += (text.empty() ? "" : " | ") + std::string(label->get_text());
  }
  for (Gtk::Widget* child = widget.get_first_child(); child != nullptr;
       child = child->get_next_sibling()) {
    labels_below(*child, text);
  }
}

// The labels of any window shown beside the form: a message or a question box.
std::string boxes_shown(const Gtk::Window& form) {
  std::string text;
  for (Gtk::Window* window : Gtk::Window::list_toplevels()) {
    if (window != &form && window->get_visible()) {
      labels_below(*window, text);
    }
  }
  return text;
}

class TryRun {
 public:
  TryRun(app::TForm1& form, const Try& attempt) : form_(form), try_(attempt), user_(form) {}

  void run() {
    form_.Edit1->set_text(try_.path);
    user_.click(*form_.Button2);
    user_.click(*form_.Button3);
    const auto size = static_cast<std::size_t>(state_of(try_.path).size);
    if (try_.kind == Kind::kCase) {
      user_.click(*form_.Button4);
      // The whole text read and its copy over before the case button.
      if (!run_until([&] { return idle() && form_.Memo1->document().size_bytes() == size; },
                     try_.bound)) {
        fail("map and read did not give the whole text");
      }
      FrameWatch(form_).next_frame();
    }
    const GapWatch gaps;
    // A save may be over inside its click: the file is compared with what it was before them all.
    FileState before = state_of(try_.path);
    const auto start = Clock::now();
    switch (try_.kind) {
      case Kind::kCase:
        user_.click(try_.upper ? *form_.Button5 : *form_.Button7);
        run_for(try_.delay);
        break;
      case Kind::kRemap:
        user_.click(*form_.Button4);
        run_for(try_.delay);
        report("busy", idle() ? 0 : 1);
        user_.click(*form_.Button4);
        break;
      case Kind::kSaveThenSave:
      case Kind::kCloseThenSave:
        user_.click(*form_.Button4);
        report("busy", idle() ? 0 : 1);
        user_.click(try_.kind == Kind::kSaveThenSave ? *form_.Button6 : *form_.Button8);
        break;
    }
    user_.click(*form_.Memo1);
    user_.press(GDK_KEY_Home, true);
    user_.press(GDK_KEY_m);
    user_.click(*form_.Button6);
    settle(start, std::move(before), gaps);
  }

 private:
  [[nodiscard]] bool idle() const { return !form_.Memo1->busy(); }

  // Polls the file and the memo until the save is over, or the bound has passed.
  void settle(Clock::time_point start, FileState seen, const GapWatch& gaps) {
    const auto last_click = Clock::now();
    Clock::time_point changed_at = last_click;
    bool changed = false;
    std::optional<Clock::time_point> idle_since;
    std::string boxes;
    const bool settled = run_until(
        [&] {
          const auto now = Clock::now();
          if (FileState state = state_of(try_.path); !(state == seen)) {
            seen = std::move(state);
            changed_at = now;
            changed = true;
          }
          if (!idle()) {
            idle_since.reset();
            return false;
          }
          idle_since = idle_since.value_or(now);
          boxes = boxes_shown(form_);
          const bool over = !boxes.empty() || changed || now - last_click >= kNoChange;
          return over && now - changed_at >= kSteady && now - *idle_since >= kSteady;
        },
        try_.bound);
    report("settled", settled ? 1 : 0);
    report("changed", changed ? 1 : 0);
    report("ms", ms_between(start, changed ? changed_at : Clock::now()));
    report("gap", gaps.longest_ms());
    const document::Document& text = form_.Memo1->document();
    report_text("memo", escaped(text.text(0, std::min(kShown, text.size_bytes()))));
    if (!boxes.empty()) {
      report_text("box", boxes);
    }
  }

  app::TForm1& form_;
  const Try& try_;
  XUser user_;
};

[[noreturn]] void run_try(const Try& attempt) {
  const auto application = Gtk::Application::create("org.filemap.Filemap.OrderRoad",
                                                    Gio::Application::Flags::NON_UNIQUE);
  application->signal_startup().connect([] { app::install_application_resources(); });
  application->signal_activate().connect([&] {
    begin_step("try", attempt.bound + 60s);
    const auto form = app::TForm1::create();
    application->add_window(*form);
    form->present();
    if (!run_until([&form] { return form->get_mapped(); }, 20s)) {
      fail("the window was not mapped");
    }
    FrameWatch(*form).next_frame();
    // What the start left to do (fonts, styles, the first layout) is done before the first click.
    run_for(300ms);
    TryRun(*form, attempt).run();
    report("done", 0);
    // The parent has every figure; tearing down 1 GB of text measures nothing.
    ::_exit(0);
  });
  application->run();
  fail("the application ended before the try");
}

// --- The parent.

// Where the try's file is restored from: the text as generated, written once a size.
class Original {
 public:
  Original(const TempFolder& folder, std::size_t size)
      : path_(folder.file("original.txt")), size_(size) {
    write_file(path_, road_text(Lines::kLatin, Shape::kLines, size));
    start_ = read_start(path_, kChecked);
  }
  ~Original() { ::unlink(path_.c_str()); }
  Original(const Original&) = delete;
  Original& operator=(const Original&) = delete;

  [[nodiscard]] std::size_t size() const { return size_; }
  [[nodiscard]] const std::string& start() const { return start_; }

  // The file as generated, and on the device, so that no writeback runs beside the clicks.
  void restore(const std::string& path) const {
    const int from = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    const int to = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (from < 0 || to < 0) {
      throw std::system_error(errno, std::generic_category(), "open " + path);
    }
    for (std::size_t left = size_; left > 0;) {
      const ssize_t copied = ::copy_file_range(from, nullptr, to, nullptr, left, 0);
      if (copied <= 0) {
        throw std::system_error(errno, std::generic_category(), "copy_file_range");
      }
      left -= static_cast<std::size_t>(copied);
    }
    ::fdatasync(to);
    ::close(to);
    ::close(from);
  }

 private:
  std::string path_;
  std::size_t size_;
  std::string start_;
};

struct Outcome {
  bool lost = false;
  std::string what;  // what the file, the memo and any box held
  std::optional<double> ms;
  std::optional<double> gap;
  double peak_rss_mb = 0;
};

std::string converted(std::string_view text, bool upper) {
  std::string result(text);
  for (char& byte : result) {
    byte = static_cast<char>(upper ? std::toupper(static_cast<unsigned char>(byte))
                                   : std::tolower(static_cast<unsigned char>(byte)));
  }
  return result;
}

// The key typed at the text's start, ahead of it.
std::string typed_before(std::string_view text) {
  std::string result = "m";
  result += text;
  return result;
}

// Which of the texts the clicks could have left the start of the file is.
std::string named_start(std::string_view file, const std::string& original) {
  const std::string body = original.substr(0, kChecked - 1);
  const std::vector<std::pair<std::string, std::string>> known{
      {"the original", original},
      {"m + the original", typed_before(body)},
      {"upper-cased", converted(original, true)},
      {"m + upper-cased", typed_before(converted(body, true))},
      {"lower-cased", converted(original, false)},
      {"m + lower-cased", typed_before(converted(body, false))},
  };
  for (const auto& [name, start] : known) {
    if (!file.empty() && start.compare(0, file.size(), file) == 0) {
      return name;
    }
  }
  return "none of them";
}

Outcome judge(const Scenario& scenario, const Original& original, const std::string& path,
              bool upper, const ChildRun& run) {
  const std::string body = original.start().substr(0, kChecked - 1);
  const std::string expected =
      typed_before(scenario.kind == Kind::kCase ? converted(body, upper) : body);
  const std::string file = read_start(path, kChecked);
  struct stat status {};
  const off_t size = ::stat(path.c_str(), &status) == 0 ? status.st_size : -1;
  const bool file_right = file == expected && static_cast<std::size_t>(size) == original.size() + 1;
  const auto memo = run.texts.find("memo");
  const std::string memo_start = memo == run.texts.end() ? "" : memo->second;
  const bool memo_right = memo_start == escaped(expected.substr(0, kShown));

  Outcome outcome;
  const auto value = [&run](const char* key) -> std::optional<double> {
    const auto found = run.values.find(key);
    return found == run.values.end() ? std::nullopt : std::optional<double>(found->second);
  };
  const bool settled = value("settled").value_or(0) == 1;
  // After close all the save has no file: the key must be in the memo, whatever the save did.
  outcome.lost = !settled || !run.failure.empty() ||
                 (scenario.kind == Kind::kCloseThenSave ? !memo_right : !file_right);
  char size_note[64];
  std::snprintf(size_note, sizeof size_note, "size %+lld",
                static_cast<long long>(size) - static_cast<long long>(original.size()));
  outcome.what = "file \"" + escaped(file.substr(0, kShown)) + "\" (" +
                 named_start(std::string_view(file).substr(0, kShown), original.start()) + ", " +
                 size_note + (file_right ? ", right" : "") + "), memo \"" + memo_start + "\"";
  if (const auto box = run.texts.find("box"); box != run.texts.end()) {
    outcome.what += ", box: " + box->second;
  }
  if (value("busy")) {
    outcome.what += value("busy") == 1 ? ", the memo busy at the second click"
                                       : ", the memo idle at the second click";
  }
  if (!settled) {
    outcome.what += ", not settled within " + std::to_string(scenario.bound.count()) + " s";
  }
  if (!run.failure.empty()) {
    outcome.what += ", failed: " + run.failure;
  }
  outcome.ms = value("ms");
  outcome.peak_rss_mb = run.peak_rss_mb;
  outcome.gap = value("gap");
  return outcome;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

int tries_asked() {
  const char* asked = std::getenv("FILEMAP_ORDER_TRIES");
  if (asked == nullptr) {
    return kDefaultTries;
  }
  const int tries = std::atoi(asked);
  if (tries <= 0) {
    throw std::runtime_error("FILEMAP_ORDER_TRIES is not a positive number");
  }
  return tries;
}

std::string kind_name(Kind kind) {
  for (const auto& [name, named] : kind_names()) {
    if (named == kind) {
      return name;
    }
  }
  return {};
}

// Runs the scenario's tries and prints its line; false when a try was lost.
bool run_scenario_tries(const Scenario& scenario, const Original& original, const std::string& path,
                        int tries) {
  std::printf("%s ...\n", scenario.title.c_str());
  std::fflush(stdout);
  // The same delays on every run.
  std::mt19937 random(20270104);
  std::uniform_int_distribution<long long> delays(scenario.least_delay.count(),
                                                  scenario.most_delay.count());
  int lost = 0;
  std::vector<double> times;
  double longest_gap = 0;
  double peak_rss_mb = 0;
  std::vector<std::string> lines;
  std::map<std::string, int> happened;
  std::optional<long long> shortest_right_delay;
  for (int attempt = 0; attempt < tries; ++attempt) {
    const bool upper = attempt % 2 == 0;
    const long long delay = delays(random);
    original.restore(path);
    const ChildRun run =
        run_child({"try", kind_name(scenario.kind), path, upper ? "upper" : "lower",
                   std::to_string(delay), std::to_string(scenario.bound.count())},
                  kChildBound);
    const Outcome outcome = judge(scenario, original, path, upper, run);
    if (outcome.ms) {
      times.push_back(*outcome.ms);
    }
    longest_gap = std::max(longest_gap, outcome.gap.value_or(0));
    peak_rss_mb = std::max(peak_rss_mb, outcome.peak_rss_mb);
    char head[96];
    if (scenario.kind == Kind::kCase) {
      std::snprintf(head, sizeof head, "  try %2d (%s case, %lld ms later): ", attempt + 1,
                    upper ? "upper" : "lower", delay);
    } else if (scenario.most_delay > scenario.least_delay) {
      std::snprintf(head, sizeof head, "  try %2d (%lld ms later): ", attempt + 1, delay);
    } else {
      std::snprintf(head, sizeof head, "  try %2d: ", attempt + 1);
    }
    if (outcome.lost) {
      ++lost;
      lines.push_back(head + outcome.what);
    } else {
      shortest_right_delay = std::min(shortest_right_delay.value_or(delay), delay);
    }
    if (scenario.kind == Kind::kCloseThenSave) {
      ++happened[outcome.what];
    }
  }
  std::printf("%-52s lost %d of %d", scenario.title.c_str(), lost, tries);
  if (!times.empty()) {
    std::printf("; first click to saved file: median %.0f ms, max %.0f ms", median(times),
                *std::max_element(times.begin(), times.end()));
  }
  std::printf("; longest main-loop gap %.0f ms; peak RSS %.0f MB\n", longest_gap, peak_rss_mb);
  if (shortest_right_delay && scenario.most_delay > scenario.least_delay) {
    std::printf("  the shortest delay of a right try: %lld ms\n", *shortest_right_delay);
  }
  for (const std::string& line : lines) {
    std::printf("%s\n", line.c_str());
  }
  for (const auto& [what, count] : happened) {
    std::printf("  %d of %d: %s\n", count, tries, what.c_str());
  }
  std::fflush(stdout);
  return lost == 0;
}

int run_parent(const std::optional<std::regex>& filter) {
  const int tries = tries_asked();
  const TempFolder folder;
  const std::string path = folder.file("order.txt");
  std::unique_ptr<Original> original;
  bool all_right = true;
  for (const Scenario& scenario : scenarios()) {
    if (filter && !std::regex_search(scenario.name, *filter)) {
      continue;
    }
    // One original at a time: the scenarios come in order of size.
    if (!original || original->size() != scenario.size) {
      original.reset();
      original = std::make_unique<Original>(folder, scenario.size);
    }
    all_right = run_scenario_tries(scenario, *original, path, tries) && all_right;
  }
  std::printf(
      "(a try: the file restored as generated, ASCII lines; in a child of its own, Form1 opens "
      "and maps it by XTest clicks on its buttons; then the scenario's clicks; then a click into "
      "the memo, Ctrl+Home, \"m\" and a click on save, each sent once GTK has had the one before "
      "from the X server. Right: the saved file is \"m\" and the text the clicks made (its first "
      "%zu bytes and its size); after close all, the memo starts so. A try is lost past %lld s "
      "(1 GB; 20 s otherwise) after its last click. Time: the first click of the scenario to the "
      "file's last change (or to settling when it never changed); gap: the longest between two "
      "firings of a 1 ms timer over the same span)\n",
      kChecked, static_cast<long long>(60));
  std::fflush(stdout);
  return all_right ? 0 : 1;
}

int usage(const char* program) {
  std::fprintf(stderr, "usage: %s [--filter=REGEX]\n", program);
  return 2;
}

int run(int argc, char* argv[]) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  if (arguments.size() == 6 && arguments[0] == "try") {
    const auto kind = kind_names().find(arguments[1]);
    if (kind == kind_names().end()) {
      return usage(argv[0]);
    }
    run_try({kind->second, arguments[2], arguments[3] == "upper",
             std::chrono::milliseconds(std::stoll(arguments[4])),
             std::chrono::seconds(std::stoll(arguments[5]))});
  }
  std::optional<std::regex> filter;
  for (const std::string& argument : arguments) {
    bool taken = argument.rfind("--benchmark_", 0) == 0;
    for (const std::string flag : {"--filter=", "--benchmark_filter="}) {
      if (argument.rfind(flag, 0) == 0) {
        filter.emplace(argument.substr(flag.size()));
        taken = true;
      }
    }
    if (!taken) {
      return usage(argv[0]);
    }
  }
  return run_parent(filter);
}

}  // namespace
}  // namespace filemap::bench::road

// Caught so that the temporary folder and its big files go away on a failure too.
int main(int argc, char* argv[]) {
  try {
    return filemap::bench::road::run(argc, argv);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "order_road: %s\n", error.what());
    return 1;
  }
}
