// The window as a screen reader sees it over AT-SPI: the test reads the accessible tree that GTK
// exports on the accessibility bus, from outside the widgets, as another process would.

#include <gio/gio.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "form_harness.h"

namespace filemap::app::testing {
namespace {

struct Reference {
  std::string bus_name;
  std::string path;
  bool operator<(const Reference& other) const {
    return std::tie(bus_name, path) < std::tie(other.bus_name, other.path);
  }
};

struct Accessible {
  std::string role;
  std::string name;
  std::vector<Reference> labelled_by;
};

// AT-SPI's number for the labelled-by relation.
constexpr guint32 kLabelledBy = 2;

class AtSpi {
 public:
  AtSpi() {
    GDBusConnection* session = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    GVariant* reply = g_dbus_connection_call_sync(
        session, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", nullptr,
        G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    g_object_unref(session);
    if (reply == nullptr) {
      return;
    }
    const char* address = nullptr;
    g_variant_get(reply, "(&s)", &address);
    bus_ = g_dbus_connection_new_for_address_sync(
        address,
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    g_variant_unref(reply);
  }
  ~AtSpi() {
    if (bus_ != nullptr) {
      g_object_unref(bus_);
    }
  }
  AtSpi(const AtSpi&) = delete;
  AtSpi& operator=(const AtSpi&) = delete;

  [[nodiscard]] bool connected() const { return bus_ != nullptr; }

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
    if (GVariant* reply =
            call(at, "org.a11y.atspi.Action", "DoAction", g_variant_new("(i)", index), "(b)")) {
      g_variant_unref(reply);
    }
  }

  // Every accessible below the registry's root: the applications and all they hold.
  std::map<Reference, Accessible> tree() {
    std::map<Reference, Accessible> found;
    std::vector<Reference> pending = children({"org.a11y.atspi.Registry", kRoot});
    while (!pending.empty()) {
      const Reference at = pending.back();
      pending.pop_back();
      if (found.count(at) != 0) {
        continue;
      }
      found[at] = describe(at);
      for (const Reference& child : children(at)) {
        pending.push_back(child);
      }
    }
    return found;
  }

 private:
  static constexpr char kRoot[] = "/org/a11y/atspi/accessible/root";

  // The program answers on this thread's main loop, so the call must not block it.
  GVariant* call(const Reference& at, const char* interface, const char* method,
                 GVariant* arguments, const char* reply_type) {
    struct Pending {
      GVariant* reply = nullptr;
      bool done = false;
    } pending;
    g_dbus_connection_call(
        bus_, at.bus_name.c_str(), at.path.c_str(), interface, method, arguments,
        G_VARIANT_TYPE(reply_type), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
          auto* answer = static_cast<Pending*>(data);
          answer->reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
          answer->done = true;
        },
        &pending);
    run_until([&pending] { return pending.done; });
    return pending.reply;
  }

  std::vector<Reference> children(const Reference& at) {
    std::vector<Reference> list;
    GVariant* reply = call(at, "org.a11y.atspi.Accessible", "GetChildren", nullptr, "(a(so))");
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

  Accessible describe(const Reference& at) {
    Accessible accessible;
    if (GVariant* reply = call(at, "org.a11y.atspi.Accessible", "GetRoleName", nullptr, "(s)")) {
      const char* role = nullptr;
      g_variant_get(reply, "(&s)", &role);
      accessible.role = role;
      g_variant_unref(reply);
    }
    if (GVariant* reply = call(at, "org.freedesktop.DBus.Properties", "Get",
                               g_variant_new("(ss)", "org.a11y.atspi.Accessible", "Name"), "(v)")) {
      GVariant* name = nullptr;
      g_variant_get(reply, "(v)", &name);
      accessible.name = g_variant_get_string(name, nullptr);
      g_variant_unref(name);
      g_variant_unref(reply);
    }
    if (GVariant* reply =
            call(at, "org.a11y.atspi.Accessible", "GetRelationSet", nullptr, "(a(ua(so)))")) {
      GVariantIter* relations = nullptr;
      g_variant_get(reply, "(a(ua(so)))", &relations);
      guint32 type = 0;
      GVariantIter* targets = nullptr;
      while (g_variant_iter_next(relations, "(ua(so))", &type, &targets)) {
        const char* bus_name = nullptr;
        const char* path = nullptr;
        while (g_variant_iter_next(targets, "(&s&o)", &bus_name, &path)) {
          if (type == kLabelledBy) {
            accessible.labelled_by.push_back({bus_name, path});
          }
        }
        g_variant_iter_free(targets);
      }
      g_variant_iter_free(relations);
      g_variant_unref(reply);
    }
    return accessible;
  }

  GDBusConnection* bus_ = nullptr;
};

// The accessibles of one role, each with the names of what labels it, in no order.
std::multiset<std::string> labelled(const std::map<Reference, Accessible>& tree,
                                    const std::string& role) {
  std::multiset<std::string> found;
  for (const auto& [at, accessible] : tree) {
    if (accessible.role != role) {
      continue;
    }
    std::string labels;
    for (const Reference& label : accessible.labelled_by) {
      labels += tree.count(label) != 0 ? tree.at(label).name : "?";
    }
    found.insert(accessible.name + " / " + labels);
  }
  return found;
}

using Accessibility = FormTest;

TEST_F(Accessibility, EveryControlCanBeToldApartFromOutside) {
  AtSpi at_spi;
  ASSERT_TRUE(at_spi.connected()) << "no accessibility bus";
  const auto tree = at_spi.tree();
  // By its name: GTK 4.8 reports its role as "window" at first, as "widget" once other windows
  // have come and gone.
  EXPECT_EQ(std::count_if(tree.begin(), tree.end(),
                          [](const auto& node) { return node.second.name == "Form1"; }),
            1);
  EXPECT_EQ(labelled(tree, "button"),
            (std::multiset<std::string>{"Задать / ", "Открыть файл / ", "Создать File Mapping / ",
                                        "Отобразить файл в память / ", "В верхний регистр / ",
                                        "В нижний регистр / ", "Сохранить изменения в файл / ",
                                        "Закрыть все дискрипторы / "}));
  // Edit1 and Memo1.
  EXPECT_EQ(labelled(tree, "text box"),
            (std::multiset<std::string>{"Обрабатываемый файл / Обрабатываемый файл",
                                        "Содержимое файла / Содержимое файла"}));
  // GroupBox1, among the scrolled windows' unnamed groups.
  EXPECT_EQ(labelled(tree, "group").count("Обрабатываемый файл / Обрабатываемый файл"), 1u);

  // The panels, each labelled by its own "Дескриптор" label, not both by one of them.
  std::set<Reference> panel_labels;
  int panels = 0;
  for (const auto& [at, accessible] : tree) {
    if (accessible.role == "label" && accessible.labelled_by.size() == 1) {
      ++panels;
      panel_labels.insert(accessible.labelled_by.front());
      EXPECT_EQ(tree.at(accessible.labelled_by.front()).name, "Дескриптор");
    }
  }
  EXPECT_EQ(panels, 2);
  EXPECT_EQ(panel_labels.size(), 2u);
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
