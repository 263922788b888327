// The window's road: Form1's clicks on big files, each timed to the first frame painted after
// it, beside GTK's own floor measured in the same run; the main loop's longest stall after the
// text appears, and each process's peak memory. Runs under a display (bench/run gives it one).
//   window_road [--benchmark_filter=REGEX]   (REGEX picks files by name, e.g. 100MB or utf8)
// Google Benchmark's other flags, which bench/run hands to every program, mean nothing here.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <regex>

#include "road/road.h"

namespace filemap::bench::road {
namespace {

using namespace std::chrono_literals;

constexpr std::size_t kMB = std::size_t{1000} * 1000;
constexpr std::size_t kGB = 1000 * kMB;
// How long a step may go on past its own length before its child is stopped.
constexpr std::chrono::seconds kBound = 60s;
constexpr double kMaxClickRatio = 1.2;
constexpr double kMaxStallMs = 100;
// Each side of an ordinary file runs this many times, in turn with the other side; only the first
// watches the stall, which costs the most time. A click's figure is the median of its runs.
constexpr int kRuns = 3;
constexpr std::chrono::seconds kStallWatch = 10s;
// The long road's bars.
constexpr double kMaxShowToRead = 0.2;
constexpr double kMaxCaseToCopy = 1.5;
constexpr double kMaxFourthCaseToCopy = 0.3;
constexpr double kMaxSaveToWrite = 1.2;
constexpr double kMaxAnonymousToFile = 1.05;
constexpr double kAnonymousAllowanceMb = 64;
constexpr double kMaxGapMs = 50;
constexpr double kMaxKeyMs = 16;
constexpr double kMaxOneLineToLines = 1.5;
// The bars of the road behind the first frame, set at 1 GB and above.
constexpr double kMaxFirstToRead = 0.2;
constexpr double kMaxFirstToSmall = 1.5;
constexpr double kMaxColdFirstToColdRead = 0.1;
constexpr double kMaxCaseFirstToCopy = 0.3;
constexpr double kMaxCaseDoneToCopy = 1.5;
constexpr double kMaxMapDoneToRead = 1.2;
// The size whose first frame the big ones are held to.
constexpr std::size_t kSmallBehind = 10 * kMB;
// Room that a road behind the first frame needs beside its file: the file in the page cache, the
// memo's text and a converted copy of it, and this for the rest.
constexpr std::size_t kRoomAllowance = 2 * kGB;

struct Road {
  std::string name;  // for the filter
  std::string title;
  Lines lines;
  Shape shape;
  std::size_t size;
  int runs;
  // Beyond GTK's text view: our side takes the long road, the floor is the bare one.
  bool long_road = false;
  // The road behind the first frame (the floor is the bare one); with keys, Ctrl+End and the main
  // loop watched during DoMap's copy.
  bool behind = false;
  bool during_copy = false;
};

std::vector<Road> roads() {
  std::vector<Road> all;
  for (const std::size_t megabytes : {10, 100}) {
    const std::string size = std::to_string(megabytes) + "MB";
    const std::string shown = std::to_string(megabytes) + " MB ";
    const std::size_t bytes = megabytes * kMB;
    all.push_back(
        {"ascii/" + size, shown + "ASCII lines", Lines::kLatin, Shape::kLines, bytes, kRuns});
    all.push_back({"cp1251/" + size, shown + "windows-1251 Cyrillic lines", Lines::kCyrillic1251,
                   Shape::kLines, bytes, kRuns});
    all.push_back({"utf8/" + size, shown + "UTF-8 Cyrillic lines", Lines::kCyrillicUtf8,
                   Shape::kLines, bytes, kRuns});
  }
  // Once: GTK freezes on it for many seconds.
  all.push_back(
      {"one-line/5MB", "5 MB ASCII, no line break", Lines::kLatin, Shape::kOneLine, 5 * kMB, 1});
  // Once each: a run takes a minute, and two of 1 GB at once would not fit beside the others.
  all.push_back({"ascii/1GB", "1 GB ASCII lines", Lines::kLatin, Shape::kLines, kGB, 1, true});
  all.push_back({"cp1251/1GB", "1 GB windows-1251 Cyrillic lines", Lines::kCyrillic1251,
                 Shape::kLines, kGB, 1, true});
  all.push_back(
      {"utf8/1GB", "1 GB UTF-8 Cyrillic lines", Lines::kCyrillicUtf8, Shape::kLines, kGB, 1, true});
  for (const std::size_t megabytes : {5, 50}) {
    const std::string size = std::to_string(megabytes) + "MB";
    const std::string shown = std::to_string(megabytes) + " MB ASCII";
    all.push_back({"lines/" + size, shown + " lines", Lines::kLatin, Shape::kLines, megabytes * kMB,
                   1, true});
    all.push_back({"long-line/" + size, shown + ", no line break", Lines::kLatin, Shape::kOneLine,
                   megabytes * kMB, 1, true});
  }
  // Once each, a part a child: at 1 GB and 4 GB a part takes seconds.
  for (const std::size_t megabytes : {10, 100, 1000, 4000}) {
    const bool gigabytes = megabytes >= 1000;
    const std::string count = std::to_string(gigabytes ? megabytes / 1000 : megabytes);
    Road road{"behind/" + count + (gigabytes ? "GB" : "MB"),
              "behind: " + count + (gigabytes ? " GB" : " MB") + " ASCII lines",
              Lines::kLatin,
              Shape::kLines,
              megabytes * kMB,
              1};
    road.behind = true;
    road.during_copy = megabytes == 1000;
    all.push_back(road);
  }
  return all;
}

struct Measured {
  Road road;
  std::vector<ChildRun> ours;  // the first one watched the stall
  std::vector<ChildRun> floor;
  std::string skipped;  // why it was not run
};

// Written back before a child starts, so that no writeback runs beside its clicks.
void write_synced(const std::string& path, std::string_view text) {
  write_file(path, text);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    ::fdatasync(fd);
    ::close(fd);
  }
}

// Each side gets the file as generated: a save rewrites it.
ChildRun run_side(const char* side, const Road& road, const std::string& text,
                  const std::string& path, std::chrono::seconds stall_watch) {
  write_synced(path, text);
  return run_child({"child", side, road.shape == Shape::kOneLine ? "one-line" : "lines", path,
                    std::to_string(stall_watch.count()), road.long_road ? "long" : "short"},
                   kBound);
}

// The parts of the road behind the first frame, as a child's mode names them.
const std::vector<std::pair<std::string, Behind>>& behind_parts() {
  static const std::vector<std::pair<std::string, Behind>> parts{
      {"map", Behind::kMap},     {"copy", Behind::kCopy},   {"again", Behind::kAgain},
      {"paste", Behind::kPaste}, {"upper", Behind::kUpper}, {"lower", Behind::kLower}};
  return parts;
}

std::optional<double> available_memory_bytes() {
  std::ifstream info("/proc/meminfo");
  std::string word;
  while (info >> word) {
    if (word == "MemAvailable:") {
      double kilobytes = 0;
      info >> kilobytes;
      return kilobytes * 1024;
    }
  }
  return std::nullopt;
}

// Why the road cannot run here, or nothing when it fits.
std::string lacking_room(const Road& road) {
  const double needed = 3.0 * static_cast<double>(road.size) + static_cast<double>(kRoomAllowance);
  const std::optional<double> available = available_memory_bytes();
  if (!available) {
    return "/proc/meminfo gives no MemAvailable";
  }
  if (*available >= needed) {
    return {};
  }
  char why[200];
  std::snprintf(why, sizeof why,
                "needs %.1f GB of available memory (the file in the page cache, the text, its "
                "converted copy, %.0f GB besides), %.1f GB is available",
                needed / 1e9, static_cast<double>(kRoomAllowance) / 1e9, *available / 1e9);
  return why;
}

// The file written once and on the device; the text is not held while the children run.
Measured run_behind(const Road& road, const std::string& path) {
  Measured m{road, {}, {}, lacking_room(road)};
  if (!m.skipped.empty()) {
    return m;
  }
  write_synced(path, road_text(road.lines, road.shape, road.size));
  const auto child = [&](const char* side, const std::string& part) {
    return run_child({"child", side, "lines", path, "0", part}, kBound);
  };
  m.floor.push_back(child("floor", "map"));
  for (const auto& [part, behind] : behind_parts()) {
    const bool at_most_once =
        behind == Behind::kCopy || behind == Behind::kAgain || behind == Behind::kPaste;
    if (!at_most_once || road.during_copy) {
      m.ours.push_back(child("ours", part));
    }
  }
  return m;
}

// A figure of one side: its value, "> N" when its step was cut, empty when it is missing.
struct Value {
  std::optional<double> number;
  std::string text;
};

Value number(double value, const char* format) {
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return {value, text};
}

// The median over the runs that measured it; "> N" when a run was cut in the middle of it.
Value value_of(const std::vector<ChildRun>& runs, const std::string& key) {
  std::vector<double> values;
  const std::string step = key.substr(0, key.find('.'));
  for (const ChildRun& run : runs) {
    if (const auto found = run.values.find(key); found != run.values.end()) {
      values.push_back(found->second);
    } else if (const auto cut = run.cut.find(step); cut != run.cut.end()) {
      Value cut_value = number(cut->second, "> %.0f");
      cut_value.number.reset();
      return cut_value;
    }
  }
  if (values.empty()) {
    return {std::nullopt, "-"};
  }
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return number(values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2,
                "%.1f");
}

constexpr const char* kRowFormat = "%-34s %-30s %10s %10s %10s  %-18s %-6s %s\n";

void print_row(const std::string& file, const std::string& figure, const Value& ours,
               const Value& floor, const std::string& target, std::optional<bool> met,
               const std::string& aside = {}) {
  char ratio[32] = "";
  if (ours.number && floor.number && *floor.number > 0) {
    std::snprintf(ratio, sizeof ratio, "%.3fx", *ours.number / *floor.number);
  }
  const char* verdict = !met ? "" : *met ? "met" : "MISSED";
  std::printf(kRowFormat, file.c_str(), figure.c_str(), ours.text.c_str(), floor.text.c_str(),
              ratio, target.c_str(), verdict, aside.c_str());
}

void print_click(const Measured& m, const std::string& figure, const std::string& step) {
  const Value ours = value_of(m.ours, step + ".frame");
  const Value floor = value_of(m.floor, step + ".frame");
  const Value ours_call = value_of(m.ours, step + ".call");
  const Value floor_call = value_of(m.floor, step + ".call");
  const std::string aside = ours_call.text + " / " + floor_call.text;
  if (m.road.shape == Shape::kOneLine) {
    print_row(m.road.title, figure, ours, floor, "-", std::nullopt, aside);
    return;
  }
  // Our side cut short is a miss; without the floor there is nothing to judge by.
  std::optional<bool> met;
  if (ours.number && floor.number) {
    met = *ours.number <= kMaxClickRatio * *floor.number;
  } else if (!ours.number && floor.number) {
    met = false;
  }
  print_row(m.road.title, figure, ours, floor, "<= 1.2x floor", met, aside);
}

void print_measured(const Measured& m) {
  print_click(m, "DoMap: click to frame ms", "show");
  const bool lines = m.road.shape == Shape::kLines;
  if (lines) {
    print_click(m, "Button5Click: to frame ms", "upper");
    print_click(m, "Button6Click: to frame ms", "save");
  }
  const Value ours_stall = value_of({m.ours.front()}, "stall");
  std::optional<bool> stall_met;
  if (lines) {
    stall_met = ours_stall.number && *ours_stall.number <= kMaxStallMs;
  }
  print_row(m.road.title, "longest stall in 10 s, ms", ours_stall,
            value_of({m.floor.front()}, "stall"), lines ? "<= 100 ms" : "-", stall_met);

  // Of the run that watched the stall: the whole road, as a user takes it.
  const double ours_rss = m.ours.front().peak_rss_mb;
  const double floor_rss = m.floor.front().peak_rss_mb;
  const double allowance_mb = 2.0 * static_cast<double>(m.road.size) / kMB;
  std::optional<bool> rss_met;
  std::string target = "-";
  if (lines && m.road.size >= 100 * kMB) {
    rss_met = ours_rss <= floor_rss + allowance_mb;
    target = "<= floor + " + std::to_string(static_cast<int>(allowance_mb)) + " MB";
  }
  print_row(m.road.title, "peak RSS, MB", number(ours_rss, "%.0f"), number(floor_rss, "%.0f"),
            target, rss_met);

  for (const auto* runs : {&m.ours, &m.floor}) {
    for (const ChildRun& run : *runs) {
      if (!run.failure.empty()) {
        std::printf("  %s side failed: %s\n", runs == &m.ours ? "our" : "the floor's",
                    run.failure.c_str());
      }
    }
  }
  const Value ours_chars = value_of(m.ours, "characters");
  const Value floor_chars = value_of(m.floor, "characters");
  if (ours_chars.number && floor_chars.number && *ours_chars.number != *floor_chars.number) {
    std::printf("  the two views hold different texts: %s and %s characters\n",
                ours_chars.text.c_str(), floor_chars.text.c_str());
  }
  for (const char* key : {"width", "height"}) {
    const Value ours_size = value_of(m.ours, key);
    const Value floor_size = value_of(m.floor, key);
    if (ours_size.number && floor_size.number && *ours_size.number != *floor_size.number) {
      std::printf("  the two views differ in %s: %s and %s px\n", key, ours_size.text.c_str(),
                  floor_size.text.c_str());
    }
  }
}

void print_failures(const Measured& m) {
  for (const auto* runs : {&m.ours, &m.floor}) {
    for (const ChildRun& run : *runs) {
      if (!run.failure.empty()) {
        std::printf("  %s side failed: %s\n", runs == &m.ours ? "our" : "the floor's",
                    run.failure.c_str());
      }
    }
  }
}

// A figure of our side against a bar of its own (no floor).
void print_bar(const Measured& m, const std::string& figure, const std::string& key, double bar) {
  const Value ours = value_of(m.ours, key);
  std::optional<bool> met;
  if (ours.number) {
    met = *ours.number <= bar;
  } else if (ours.text != "-") {
    met = false;
  }
  char target[32];
  std::snprintf(target, sizeof target, "<= %.0f ms", bar);
  print_row(m.road.title, figure, ours, {std::nullopt, "-"}, target, met);
}

void print_ratio(const Measured& m, const std::string& figure, const Value& ours,
                 const Value& floor, double max_ratio, const std::string& target) {
  std::optional<bool> met;
  if (ours.number && floor.number) {
    met = *ours.number <= max_ratio * *floor.number;
  } else if (floor.number) {
    met = false;
  }
  print_row(m.road.title, figure, ours, floor, target, met);
}

// RssAnon after DoMap (or after it and four case clicks) less the empty window's, beside the
// file.
void print_anonymous(const Measured& m, const std::string& key, const std::string& figure) {
  const Value empty = value_of(m.ours, "rss.empty");
  const Value after = value_of(m.ours, key);
  const double file_mb = static_cast<double>(m.road.size) / kMB;
  Value anonymous{std::nullopt, "-"};
  if (empty.number && after.number) {
    anonymous = number(*after.number - *empty.number, "%.0f");
  }
  const Value file = number(file_mb, "%.0f");
  std::optional<bool> memory_met;
  if (anonymous.number) {
    memory_met = *anonymous.number <= kMaxAnonymousToFile * file_mb + kAnonymousAllowanceMb;
  }
  print_row(m.road.title, figure, anonymous, file, "<= 1.05x + 64 MB", memory_met);
}

void print_long_road(const Measured& m, const std::vector<Measured>& all) {
  const auto ours = [&](const std::string& key) { return value_of(m.ours, key); };
  const auto floor = [&](const std::string& key) { return value_of(m.floor, key); };
  // The bars of the clicks are set at 1 GB; below it the fixed costs of a frame dominate.
  const bool huge = m.road.size >= kGB;
  const auto click = [&](const std::string& figure, const std::string& step, double max_ratio,
                         const std::string& target) {
    const std::string key = step + ".frame";
    if (huge) {
      print_ratio(m, figure, ours(key), floor(key), max_ratio, target);
    } else {
      print_row(m.road.title, figure, ours(key), floor(key), "-", std::nullopt);
    }
  };
  click("DoMap: click to frame ms", "show", kMaxShowToRead, "<= 0.2x read(2)");
  click("Button5Click: to frame ms", "upper", kMaxCaseToCopy, "<= 1.5x memcpy");
  click("Button6Click: to frame ms", "save", kMaxSaveToWrite, "<= 1.2x write+sync");
  if (huge) {
    print_ratio(m, "4th case click: to frame ms", ours("lower.again.frame"), floor("upper.frame"),
                kMaxFourthCaseToCopy, "<= 0.3x memcpy");
  } else {
    print_row(m.road.title, "4th case click: to frame ms", ours("lower.again.frame"),
              floor("upper.frame"), "-", std::nullopt);
  }

  print_anonymous(m, "rss.after", "anonymous memory, MB / file");
  print_anonymous(m, "rss.cased", "anonymous memory after 4 case clicks, MB / file");

  for (const char* activity : {"wait", "scroll", "jump", "drag", "type", "resize"}) {
    print_bar(m, std::string("longest gap: ") + activity + ", ms", std::string("gap.") + activity,
              kMaxGapMs);
  }
  const Value p50 = ours("key.p50");
  print_row(m.road.title, "key to frame p50, ms", p50, {std::nullopt, "-"}, "-", std::nullopt);
  print_bar(m, "key to frame p99, ms", "key.p99", kMaxKeyMs);
  print_row(m.road.title, "key to memo p99, ms", ours("key.memo.p99"), {std::nullopt, "-"}, "-",
            std::nullopt);

  if (m.road.shape == Shape::kOneLine) {
    // Beside ordinary lines of the same size, as the floor.
    for (const Measured& lines : all) {
      if (lines.road.long_road && lines.road.shape == Shape::kLines &&
          lines.road.size == m.road.size && lines.road.lines == m.road.lines) {
        print_ratio(m, "DoMap vs lines: frame ms", ours("show.frame"),
                    value_of(lines.ours, "show.frame"), kMaxOneLineToLines, "<= 1.5x lines");
      }
    }
  }
  if (const Value resized = ours("resize.memo"); resized.number && *resized.number == 0) {
    std::printf("  the memo kept its size while the window was resized\n");
  }
  print_failures(m);
}

void print_behind(const Measured& m, const std::vector<Measured>& all) {
  if (!m.skipped.empty()) {
    std::printf("%-34s skipped: %s\n", m.road.title.c_str(), m.skipped.c_str());
    return;
  }
  const auto ours = [&](const std::string& key) { return value_of(m.ours, key); };
  const auto floor = [&](const std::string& key) { return value_of(m.floor, key); };
  // Below 1 GB a click's fixed costs dominate its floor's.
  const bool huge = m.road.size >= kGB;
  const auto judged = [&](const std::string& figure, const Value& mine, const Value& theirs,
                          double max_ratio, const std::string& target) {
    if (huge) {
      print_ratio(m, figure, mine, theirs, max_ratio, target);
    } else {
      print_row(m.road.title, figure, mine, theirs, "-", std::nullopt);
    }
  };
  judged("DoMap: to first frame ms", ours("show.first"), floor("show.frame"), kMaxFirstToRead,
         "<= 0.2x read(2)");
  if (huge) {
    for (const Measured& small : all) {
      if (small.road.behind && small.road.size == kSmallBehind && small.skipped.empty()) {
        print_ratio(m, "DoMap: first frame vs 10 MB's", ours("show.first"),
                    value_of(small.ours, "show.first"), kMaxFirstToSmall, "<= 1.5x 10 MB");
      }
    }
  }
  judged("DoMap: to all done ms", ours("show.done"), floor("show.frame"), kMaxMapDoneToRead,
         "<= 1.2x read(2)");
  judged("DoMap cold: to first frame ms", ours("cold.first"), floor("show.cold"),
         kMaxColdFirstToColdRead, "<= 0.1x cold read");
  print_row(m.road.title, "DoMap cold: to all done ms", ours("cold.done"), floor("show.cold"), "-",
            std::nullopt);
  struct CaseButton {
    std::string step;
    std::string handler;
  };
  for (const CaseButton& button :
       {CaseButton{"upper", "Button5Click"}, {"lower", "Button7Click"}}) {
    judged(button.handler + ": to first frame ms", ours(button.step + ".first"),
           floor("upper.frame"), kMaxCaseFirstToCopy, "<= 0.3x memcpy");
    judged(button.handler + ": to all done ms", ours(button.step + ".done"), floor("upper.frame"),
           kMaxCaseDoneToCopy, "<= 1.5x memcpy");
  }
  print_anonymous(m, "rss.after", "anonymous memory, MB / file");
  if (m.road.during_copy) {
    print_bar(m, "copy: longest gap, ms", "copy.gap", kMaxGapMs);
    print_row(m.road.title, "copy: key to frame p50, ms", ours("copy.key.p50"), {std::nullopt, "-"},
              "-", std::nullopt);
    print_bar(m, "copy: key to frame p99, ms", "copy.key.p99", kMaxKeyMs);
    print_row(m.road.title, "copy: Ctrl+End to the end, ms", ours("copy.end"), {std::nullopt, "-"},
              "-", std::nullopt);
    print_row(m.road.title, "copy: Ctrl+End's wait for the rest, ms", ours("copy.end.gap"),
              {std::nullopt, "-"}, "-", std::nullopt);
    print_row(m.road.title, "copy: keys typed while busy", ours("copy.keys"), {std::nullopt, "-"},
              "-", std::nullopt);
    print_bar(m, "again: DoMap's stop, ms", "again.call", kMaxGapMs);
    print_bar(m, "again: longest gap, ms", "again.gap", kMaxGapMs);
    for (const auto& [key, what] : {std::pair<std::string, std::string>{"own300", "own 300 MB"},
                                    {"own", "own 1 GB"},
                                    {"other", "100 MB of xclip's"},
                                    {"small", "GTK's view: 4 MB of xclip's"}}) {
      print_row(m.road.title, "paste: " + what + " to all in, ms", ours("paste." + key + ".ms"),
                {std::nullopt, "-"}, "-", std::nullopt);
      print_bar(m, "paste: " + what + ", longest gap, ms", "paste." + key + ".gap", kMaxGapMs);
    }
  }
  print_failures(m);
}

int run_parent(const std::optional<std::regex>& filter) {
  const TempFolder folder;
  const std::string path = folder.file("road.txt");
  std::vector<Measured> measured;
  for (const Road& road : roads()) {
    if (filter && !std::regex_search(road.name, *filter)) {
      continue;
    }
    std::printf("%s ...\n", road.title.c_str());
    if (road.behind) {
      measured.push_back(run_behind(road, path));
      continue;
    }
    const std::string text = road_text(road.lines, road.shape, road.size);
    Measured m{road, {}, {}, {}};
    for (int run = 0; run < road.runs; ++run) {
      const auto watch = run == 0 && !road.long_road ? kStallWatch : 0s;
      m.ours.push_back(run_side("ours", road, text, path, watch));
      m.floor.push_back(run_side("floor", road, text, path, watch));
    }
    measured.push_back(std::move(m));
  }

  std::printf("\n");
  std::printf(kRowFormat, "file", "figure", "ours", "floor", "ours/floor", "target", "",
              "handler returned (ours / floor ms)");
  bool failed = false;
  for (const Measured& m : measured) {
    if (m.road.behind) {
      print_behind(m, measured);
    } else if (m.road.long_road) {
      print_long_road(m, measured);
    } else {
      print_measured(m);
    }
    for (const auto* runs : {&m.ours, &m.floor}) {
      for (const ChildRun& run : *runs) {
        failed = failed || !run.failure.empty();
      }
    }
  }
  std::string renderer = "unknown";
  for (const Measured& m : measured) {
    if (!m.ours.empty()) {
      if (const auto found = m.ours.front().texts.find("renderer");
          found != m.ours.front().texts.end()) {
        renderer = found->second;
      }
      break;
    }
  }
  std::printf(
      "(click to frame: from the click to the end of the first frame begun after it returned, the "
      "median of %d runs a side, in turn; the first run of each also watches the main loop for "
      "%lld s after the text appears, before the next click, and gives the longest stall (a 20 ms "
      "timer's delay) and the peak RSS of the whole road. Floor: GTK's own text view like the "
      "memo given the same UTF-8 text: set_text; for upper case get_text + set_text; for save "
      "get_text + one pwrite(2) and one fdatasync(2) of the new bytes. The one-line file runs once "
      "a side. A step is cut %lld s past its own length. Renderer: %s)\n"
      "(the long road, once a side: floors are the best of 3 of one read(2) into fresh memory, "
      "one memcpy into fresh memory, one write(2) + fdatasync(2) to a new file beside it; "
      "anonymous memory is RssAnon after DoMap and 1 s less the empty window's; a gap is the "
      "longest time between two firings of a 1 ms timer during each activity; keys are XTest key "
      "presses, each to the first frame painted after the memo has it, 100 of them at random "
      "places, or in the middle of a line with no break)\n"
      "(behind the first frame, once a part, each in a child of its own: a click to its first "
      "frame, and to all done, the first frame painted after the memo stopped being busy; hot "
      "with the file's pages loaded, cold with them written back and dropped (POSIX_FADV_DONTNEED) "
      "right before the click; the floors as the long road's and a cold read(2), the best of 3, "
      "each after the pages were dropped; a case button's floor is the memcpy. At 1 GB DoMap is "
      "clicked again and ASCII letters typed from its first frame while the memo is busy, in "
      "more copies while too few went in while busy, then once more with Ctrl+End pressed at its "
      "first "
      "frame, timed to the first frame that shows the text's end; the gap is the longest between "
      "a 1 ms timer's firings from each first frame to all done. A size runs only with room for "
      "its file three times over and %.0f GB besides)\n",
      kRuns, static_cast<long long>(kStallWatch.count()), static_cast<long long>(kBound.count()),
      renderer.c_str(), static_cast<double>(kRoomAllowance) / 1e9);
  std::fflush(stdout);
  return failed ? 1 : 0;
}

int usage(const char* program) {
  std::fprintf(stderr, "usage: %s [--benchmark_filter=REGEX]\n", program);
  return 2;
}

int run(int argc, char* argv[]) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  if (arguments.size() == 6 && arguments[0] == "child") {
    Behind behind = Behind::kNone;
    for (const auto& [part, named] : behind_parts()) {
      behind = arguments[5] == part ? named : behind;
    }
    const bool long_road = arguments[5] == "long";
    const Side floor = long_road || behind != Behind::kNone ? Side::kBareFloor : Side::kFloor;
    run_scenario({arguments[1] == "ours" ? Side::kOurs : floor,
                  arguments[2] == "one-line" ? Shape::kOneLine : Shape::kLines, arguments[3],
                  std::chrono::seconds(std::stoi(arguments[4])), long_road, behind});
  }
  std::optional<std::regex> filter;
  for (const std::string& argument : arguments) {
    const std::string flag = "--benchmark_filter=";
    if (argument.rfind(flag, 0) == 0) {
      filter.emplace(argument.substr(flag.size()));
    } else if (argument.rfind("--benchmark_", 0) != 0) {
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
    std::fprintf(stderr, "window_road: %s\n", error.what());
    return 1;
  }
}
