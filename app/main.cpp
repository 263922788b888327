// The entry routine: the application object, Form1, the event loop until the window closes.

#include <sys/resource.h>

#include <glibmm/miscutils.h>

#include <string>

#include "app/entry.h"
#include "app/resources.h"
#include "app/toolkit/application_title.h"
#include "app/version.h"

namespace {

// What an ELF executable keeps of a Windows version record: one string table, readable with
// `readelf -p filemap_version`.
[[gnu::used, gnu::section("filemap_version")]] constexpr char kVersionRecord[] =
    "StringFileInfo 041904E4\n"
    "CompanyName=\nFileDescription=\n"
    "FileVersion=" FILEMAP_VERSION
    "\n"
    "InternalName=\nLegalCopyright=\nLegalTrademarks=\nOriginalFilename=\nProductName=\n"
    "ProductVersion=" FILEMAP_VERSION
    "\n"
    "Comments=\n";

// Every open keeps its descriptor until close all, so a long session needs more than the usual
// soft limit; the hard limit is what the system allows this process.
void raise_descriptor_limit() {
  struct rlimit limit {};
  if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    (void)setrlimit(RLIMIT_NOFILE, &limit);
  }
}

}  // namespace

int main(int argc, char* argv[]) {
  raise_descriptor_limit();
  const std::string executable = argc > 0 ? argv[0] : "";
  Glib::set_application_name(filemap::app::application_title(executable).c_str());
  // Named like its desktop file, so that X11 desktops match the window to its launcher.
  Glib::set_prgname(filemap::app::kApplicationId);

  return filemap::app::run_application(argc, argv);
}
