// The window as a screen reader sees it over AT-SPI: the test reads the accessible tree that GTK
// exports on the accessibility bus, from outside the widgets, as another process would.

#include <gio/gio.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "accessibility_bus.h"
#include "form_harness.h"

namespace filemap::app::testing {
namespace {

struct Accessible {
  std::string role;
  std::string name;
  std::string description;
  // What listed it among its children; nullopt for the registry's own children.
  std::optional<Reference> parent;
};

using Tree = std::map<Reference, Accessible>;

class AtSpi {
 public:
  [[nodiscard]] bool connected() const { return bus_.connected(); }

  // The first accessible of this role and name, as a screen reader finds it. GTK 4.8 names a
  // dialog's button by its label twice over.
  std::optional<Reference> find(const std::string& role, const std::string& name) {
    const std::string twice = name + ' ' + name;
    for (const auto& [at, accessible] : tree()) {
      if (accessible.role == role && (accessible.name == name || accessible.name == twice)) {
        return at;
      }
    }
    return std::nullopt;
  }

  // Does the accessible's action `index` ("click" for a button) as a screen reader's user does,
  // and waits for the answer. What the action did shows in the program, not in the answer, which
  // GTK 4.8 gives as "not done" for a button whose window the click closed.
  void do_action(const Reference& at, int index) {
    if (GVariant* reply = bus_.call(at, "org.a11y.atspi.Action", "DoAction",
                                    g_variant_new("(i)", index), "(b)")) {
      g_variant_unref(reply);
    }
  }

  // Every accessible below the registry's root: the applications and all they hold.
  Tree tree() {
    Tree found;
    std::vector<std::pair<Reference, std::optional<Reference>>> pending;
    for (const Reference& application : children({"org.a11y.atspi.Registry", kRoot})) {
      pending.emplace_back(application, std::nullopt);
    }
    while (!pending.empty()) {
      const auto [at, parent] = pending.back();
      pending.pop_back();
      if (found.count(at) != 0) {
        continue;
      }
      found[at] = describe(at, parent);
      for (const Reference& child : children(at)) {
        pending.emplace_back(child, at);
      }
    }
    return found;
  }

 private:
  static constexpr char kRoot[] = "/org/a11y/atspi/accessible/root";

  std::vector<Reference> children(const Reference& at) {
    std::vector<Reference> list;
    GVariant* reply = bus_.call(at, "org.a11y.atspi.Accessible", "GetChildren", nullptr, "(a(so))");
    if (reply == nullptr) {
      return list;
    }
    GVariantIter* items = nullptr;
    g_variant_get(reply, "(a(so))", &items);
    const char* bus_name = nullptr;
    const char* path = nullptr;
    while (g_variant_iter_next(items, "(&s&o)", &bus_name, &path)) {
      list.push_back({bus_name, path});
    }
    g_variant_iter_free(items);
    g_variant_unref(reply);
    return list;
  }

  // What a screen reader reads of an accessible: its role, its name and its description.
  Accessible describe(const Reference& at, const std::optional<Reference>& parent) {
    Accessible accessible;
    accessible.parent = parent;
    if (GVariant* reply =
            bus_.call(at, "org.a11y.atspi.Accessible", "GetRoleName", nullptr, "(s)")) {
      const char* role = nullptr;
      g_variant_get(reply, "(&s)", &role);
      accessible.role = role;
      g_variant_unref(reply);
    }
    accessible.name = text_property(at, "Name");
    accessible.description = text_property(at, "Description");
    return accessible;
  }

  std::string text_property(const Reference& at, const char* property) {
    std::string text;
    if (GVariant* reply =
            bus_.call(at, "org.freedesktop.DBus.Properties", "Get",
                      g_variant_new("(ss)", "org.a11y.atspi.Accessible", property), "(v)")) {
      GVariant* value = nullptr;
      g_variant_get(reply, "(v)", &value);
      text = g_variant_get_string(value, nullptr);
      g_variant_unref(value);
      g_variant_unref(reply);
    }
    return text;
  }

  AccessibilityBus bus_;
};

// The names of the accessibles of one role, in no order.
std::multiset<std::string> names(const Tree& tree, const std::string& role) {
  std::multiset<std::string> found;
  for (const auto& [at, accessible] : tree) {
    if (accessible.role == role) {
      found.insert(accessible.name);
    }
  }
  return found;
}

// What a screen reader says as the focus comes to an accessible: the name of each named group
// the focus enters on its way down from the window, then the accessible's own name.
std::vector<std::string> said_on_focus(const Tree& tree, const Reference& at) {
  std::vector<std::string> said{tree.at(at).name};
  for (std::optional<Reference> up = tree.at(at).parent; up; up = tree.at(*up).parent) {
    const Accessible& group = tree.at(*up);
    if (group.role == "group" && !group.name.empty()) {
      said.insert(said.begin(), group.name);
    }
  }
  return said;
}

// Both panels' captions say "Дескриптор": each panel's description tells which one it shows.
struct Panel {
  const char* description;
  Gtk::Label* TForm1::*label;
};
constexpr Panel kPanels[] = {{"Дескриптор открытого файла", &TForm1::Panel1},
                             {"Дескриптор File Mapping", &TForm1::Panel2}};

// The memo is heard by its caption once, whichever view shows the text.
struct Text {
  const char* what;
  std::size_t bytes;
  TMemo::ViewKind view;
};
constexpr Text kTexts[] = {{"no file", 0, TMemo::ViewKind::kSmall},
                           {"a small file", 64, TMemo::ViewKind::kSmall},
                           {"a file of 4 MiB", TMemo::kSmallTextBelow, TMemo::ViewKind::kLarge}};

using Accessibility = FormTest;

TEST_F(Accessibility, EveryControlCanBeToldApartFromOutside) {
  AtSpi at_spi;
  ASSERT_TRUE(at_spi.connected()) << "no accessibility bus";
  for (const Text& text : kTexts) {
    SCOPED_TRACE(text.what);
    if (text.bytes != 0) {
      // Short lines: the size alone chooses the view.
      std::string line(63, 'x');
      line += '\n';
      std::string bytes;
      while (bytes.size() < text.bytes) {
        bytes += line;
      }
      show_file(folder.write(std::string(text.what) + ".txt", bytes));
    }
    ASSERT_EQ(form->Memo1->view_kind(), text.view);
    const Tree tree = at_spi.tree();
    // By its name: GTK 4.8 reports its role as "window" at first, as "widget" once other windows
    // have come and gone.
    EXPECT_EQ(std::count_if(tree.begin(), tree.end(),
                            [](const auto& node) { return node.second.name == "Form1"; }),
              1);
    EXPECT_EQ(names(tree, "button"),
              (std::multiset<std::string>{"Задать", "Открыть файл", "Создать File Mapping",
                                          "Отобразить файл в память", "В верхний регистр",
                                          "В нижний регистр", "Сохранить изменения в файл",
                                          "Закрыть все дискрипторы"}));
    // Edit1 and Memo1.
    EXPECT_EQ(names(tree, "text box"),
              (std::multiset<std::string>{"Обрабатываемый файл", "Содержимое файла"}));
    for (const auto& [at, accessible] : tree) {
      if (accessible.role == "text box" && accessible.name == "Содержимое файла") {
        EXPECT_EQ(said_on_focus(tree, at), std::vector<std::string>{"Содержимое файла"});
      }
    }
    // GroupBox1, among the scrolled windows' unnamed groups (GTK 4.18 gives those no role).
    EXPECT_EQ(names(tree, "group").count("Обрабатываемый файл"), 1u);

    for (const Panel& panel : kPanels) {
      SCOPED_TRACE(panel.description);
      std::vector<Accessible> described;
      for (const auto& [at, accessible] : tree) {
        if (accessible.description == panel.description) {
          described.push_back(accessible);
        }
      }
      EXPECT_EQ(described.size(), 1u);
      for (const Accessible& accessible : described) {
        EXPECT_EQ(accessible.role, "label");
        // GTK 4.8 names a label by its text, then by what labels it; GTK 4.18 by what labels it.
        const std::string shown = ((*form).*panel.label)->get_text();
        EXPECT_TRUE(accessible.name == "Дескриптор" || accessible.name == shown + " Дескриптор")
            << accessible.name;
      }
    }
  }
}

// A screen reader's user answers the question before a save: the box goes, the answer is carried
// out, and the program lives on to answer the screen reader.
TEST_F(Accessibility, TheQuestionBeforeASaveIsAnsweredFromOutside) {
  AtSpi at_spi;
  ASSERT_TRUE(at_spi.connected()) << "no accessibility bus";
  for (const char* answer : {"Не сохранять", "Сохранить"}) {
    SCOPED_TRACE(answer);
    const std::string path = folder.write(std::string(answer) + ".txt", "mine");
    show_file(path);
    ASSERT_EQ(std::system(("printf ' theirs' >> '" + path + "'").c_str()), 0);
    form->Memo1->set_text("MINE");
    click(*form->Button6);
    ASSERT_EQ(message_boxes().size(), 1u);
    ASSERT_TRUE(run_until([] { return message_boxes().front()->get_mapped(); }));
    // GTK adds a new window to the tree it exports a little after showing it.
    std::optional<Reference> button;
    ASSERT_TRUE(run_until([&] { return (button = at_spi.find("button", answer)).has_value(); }))
        << "the box's button is not seen from outside";
    at_spi.do_action(*button, 0);
    ASSERT_TRUE(run_until([] { return message_boxes().empty(); }));
    // The box is destroyed on an idle, and whatever GTK's accessibility does after it.
    flush_events();
    EXPECT_EQ(read_file(path), std::string(answer) == "Сохранить" ? "MINE theirs" : "mine theirs");
    // The tree is read whole again, the box's place in it gone.
    EXPECT_FALSE(at_spi.find("button", answer));
    EXPECT_TRUE(at_spi.find("button", "Сохранить изменения в файл"));
  }
}

// The answer's own outcome is a box of its own, shown while the question's box goes: a text from
// another file saved into one that cannot take it.
TEST_F(Accessibility, AnAnswerThatEndsInAMessageBoxIsAnsweredFromOutside) {
  AtSpi at_spi;
  ASSERT_TRUE(at_spi.connected()) << "no accessibility bus";
  show_file(folder.write("file.txt", "mine"));
  open("/dev/full");
  click(*form->Button6);
  ASSERT_EQ(message_boxes().size(), 1u);
  std::optional<Reference> button;
  ASSERT_TRUE(run_until([&] { return (button = at_spi.find("button", "Сохранить")).has_value(); }));
  at_spi.do_action(*button, 0);
  ASSERT_TRUE(run_until([] {
    const auto boxes = message_boxes();
    return boxes.size() == 1 &&
           seen_box(*boxes.front()).text == "Невозможно сохранить изменения в файл.";
  }));
  std::optional<Reference> ok;
  ASSERT_TRUE(run_until([&] { return (ok = at_spi.find("button", "OK")).has_value(); }));
  at_spi.do_action(*ok, 0);
  ASSERT_TRUE(run_until([] { return message_boxes().empty(); }));
  flush_events();
  EXPECT_FALSE(at_spi.find("button", "OK"));
}

}  // namespace
}  // namespace filemap::app::testing
