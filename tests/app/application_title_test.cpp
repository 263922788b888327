/*
 * Checks application_title() on plain path strings, without a form or a real file: first a table
 * of ordinary, Cyrillic and empty names, then a name whose bytes are not valid UTF-8.
 */
#include "app/toolkit/application_title.h"

#include <gtest/gtest.h>

namespace filemap::app {
namespace {

TEST(ApplicationTitle, IsTheExecutablesNameCutAtItsFirstDotAndLowerCasedAfterItsFirstLetter) {
  struct Case {
    const char* path;
    const char* title;
  };
  for (const Case& c : {Case{"/work/main/build/app/filemap", "filemap"}, Case{"filemap", "filemap"},
                        Case{"./FILEMAP.EXE", "Filemap"}, Case{"/opt/File.Map.bin", "File"},
                        Case{"/usr/bin/fileMap", "filemap"}, Case{"/usr/bin/ФАЙЛ", "Файл"},
                        Case{"/usr/bin/.hidden", ""}, Case{"", ""}}) {
    EXPECT_EQ(application_title(c.path), c.title) << c.path;
  }
}

TEST(ApplicationTitle, OfANameNotInUtf8LowersOnlyAsciiLetters) {
  // B is lowered, while C0 and C1, bytes UTF-8 never uses, pass through unchanged.
  EXPECT_EQ(application_title("/bin/AB\xc0\xc1"), "Ab\xc0\xc1");
}

}  // namespace
}  // namespace filemap::app
