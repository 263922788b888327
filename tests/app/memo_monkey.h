// A monkey at the form's memo: seeded random user events, each a real key press, click, drag,
// wheel turn, scroll bar move, window resize or case button, as a person makes them, and another
// program reading what was copied. Each step draws the same amount of randomness whatever it
// meets, so a seed replays the same events in the same order.
#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <string_view>

#include "app/unit1.h"

namespace filemap::app::testing {

class MemoMonkey {
 public:
  // Events by name (see kEvents in memo_monkey.cpp); those in `left_out` are never chosen.
  MemoMonkey(TForm1& form, std::uint64_t seed, const std::set<std::string, std::less<>>& left_out);

  // Does one event and says what it did; an event that sees the memo do something else than a
  // user expects records a test failure.
  std::string step();

  // Every event's name, for the list of those left out.
  [[nodiscard]] static std::set<std::string, std::less<>> event_names();

 private:
  // What one step draws from the seed, whatever event it is.
  struct Draw {
    unsigned pick;
    unsigned a;
    unsigned b;
    // Seeds what an event draws more of (the characters typed).
    std::uint64_t more;
    double x1;
    double y1;
    double x2;
    double y2;
  };
  struct Event {
    const char* name;
    int weight;
    void (MemoMonkey::*act)(const Draw& draw, std::string& done);
  };
  static const Event kEvents[];

  void move(const Draw& draw, std::string& done);
  void select_all(const Draw& draw, std::string& done);
  void copy(const Draw& draw, std::string& done);
  void cut(const Draw& draw, std::string& done);
  void paste(const Draw& draw, std::string& done);
  void undo(const Draw& draw, std::string& done);
  void redo(const Draw& draw, std::string& done);
  void enter(const Draw& draw, std::string& done);
  void erase(const Draw& draw, std::string& done);
  void type_ascii(const Draw& draw, std::string& done);
  void type_cyrillic(const Draw& draw, std::string& done);
  void tab_character(const Draw& draw, std::string& done);
  void tab_out_and_in(const Draw& draw, std::string& done);
  void click(const Draw& draw, std::string& done);
  void multi_click(const Draw& draw, std::string& done);
  void drag(const Draw& draw, std::string& done);
  void middle_click(const Draw& draw, std::string& done);
  void context_menu(const Draw& draw, std::string& done);
  void wheel(const Draw& draw, std::string& done);
  void scroll_bar_click(const Draw& draw, std::string& done);
  void scroll_bar_drag(const Draw& draw, std::string& done);
  void resize(const Draw& draw, std::string& done);
  void change_case(const Draw& draw, std::string& done);
  void copy_out(const Draw& draw, std::string& done);

  void key(unsigned keysym, unsigned modifiers, std::string& done);
  // The clipboard takes the selection, as Ctrl+C and Ctrl+X give it.
  void note_copied();
  // Pasted text grows the memo: past this size a paste undoes instead, which keeps every
  // step quick.
  [[nodiscard]] bool room_to_paste() const;
  // Back into the memo with Shift+Tab, as a user comes back from a button.
  void back_into_memo(std::string& done);
  // What another program would paste from the primary selection, once the read is answered.
  [[nodiscard]] std::optional<std::string> primary_selection() const;
  [[nodiscard]] bool memo_has_focus() const;
  [[nodiscard]] std::string bytes() const;
  [[nodiscard]] std::string selected_utf8() const;
  // A point of the memo's view from fractions of its size.
  [[nodiscard]] double view_x(double fraction) const;
  [[nodiscard]] double view_y(double fraction) const;

  TForm1& form_;
  std::mt19937_64 random_;
  std::discrete_distribution<unsigned> choice_;
  // The window's size when the monkey started, the least it resizes it to.
  int start_width_;
  int start_height_;
  // What the clipboard holds, as the memo's copies and cuts put it there.
  std::optional<std::string> copied_;
};

// Where two texts part, for a failure message that does not print them whole.
[[nodiscard]] std::string where_they_part(std::string_view got, std::string_view expected);

}  // namespace filemap::app::testing
