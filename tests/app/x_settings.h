// The desktop's settings as an X11 session sends them: an XSETTINGS manager (xsettingsd) on the
// test's display, whose text scale GTK follows as it does a desktop's "Large Text".
#pragma once

#include <glibmm/spawn.h>

#include <string>

#include "tests/support/temp_folder.h"

namespace filemap::app::testing {

class XSettingsManager {
 public:
  // Starts the manager at the default text scale and waits until GTK has its settings.
  XSettingsManager();
  // Back to the default scale, then stops the manager.
  ~XSettingsManager();
  XSettingsManager(const XSettingsManager&) = delete;
  XSettingsManager& operator=(const XSettingsManager&) = delete;

  // Sends Xft/DPI for this text scale (1.5: 147456, 1024ths of a dot per inch over 96 dpi);
  // returns once GTK reports it.
  bool set_text_scale(double scale);

 private:
  filemap::testing::TempFolder folder_;
  std::string config_;
  Glib::Pid pid_ = 0;
};

}  // namespace filemap::app::testing
