#include "app/toolkit/application_title.h"

#include <glibmm/ustring.h>

namespace filemap::app {

std::string application_title(std::string_view executable_path) {
  std::string_view name = executable_path;
  if (const auto slash = name.rfind('/'); slash != std::string_view::npos) {
    name.remove_prefix(slash + 1);
  }
  name = name.substr(0, name.find('.'));
  const Glib::ustring title{std::string(name)};
  if (title.empty()) {
    return {};
  }
  if (!title.validate()) {
    // Not UTF-8: only the ASCII letters have a case we can be sure of.
    std::string ascii(name);
    for (std::size_t i = 1; i < ascii.size(); ++i) {
      if (ascii[i] >= 'A' && ascii[i] <= 'Z') {
        ascii[i] = static_cast<char>(ascii[i] - 'A' + 'a');
      }
    }
    return ascii;
  }
  return (title.substr(0, 1) + title.substr(1).lowercase()).release();
}

}  // namespace filemap::app
