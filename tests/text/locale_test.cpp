#include <gtest/gtest.h>

#include <cctype>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/text/text_test_support.h"
#include "text/codec.h"
#include "text/detail/byte_forms.h"

namespace filemap::text {
namespace {

constexpr const char* kTurkish = "tr_TR.UTF-8";

// "" stands for no locale settings at all: LANG, LC_ALL and LC_CTYPE unset. A Turkish locale
// that is not installed is built into a temporary folder when the system has its sources.
class CaseUnderLocale : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    const std::string name = GetParam();
    if (name.empty()) {
      for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        unsetenv(variable);
      }
    }
    if (std::setlocale(LC_ALL, name.c_str()) == nullptr && name == kTurkish) {
      build_turkish();
    }
    if (std::setlocale(LC_ALL, name.c_str()) == nullptr) {
      GTEST_SKIP() << "locale " << name << " is neither installed nor buildable here";
    }
  }

  void TearDown() override {
    std::setlocale(LC_ALL, "C");
    if (!folder_.empty()) {
      unsetenv("LOCPATH");
      std::filesystem::remove_all(folder_);
    }
  }

 private:
  void build_turkish() {
    char folder[] = "/tmp/text_locale_XXXXXX";
    if (mkdtemp(folder) == nullptr) {
      return;
    }
    folder_ = folder;
    const std::string command =
        "localedef -i tr_TR -f UTF-8 " + folder_ + "/" + kTurkish + " >/dev/null 2>&1";
    if (std::system(command.c_str()) == 0) {
      setenv("LOCPATH", folder, 1);
    }
  }

  std::string folder_;
};

// The Turkish dotted and dotless i are where a locale would show: i must stay I, I stay i.
TEST_P(CaseUnderLocale, GivesTheSameResult) {
  if (std::string(GetParam()) == kTurkish) {
    // The C library's own conversion does follow the locale here.
    ASSERT_NE(std::toupper('i'), 'I');
  }
  const std::string utf8 = "iIıİ Ёж Quiz";
  EXPECT_EQ(testing::upper(utf8, Encoding::kUtf8), "IIıİ ЁЖ QUIZ");
  EXPECT_EQ(testing::lower(utf8, Encoding::kUtf8), "iiıİ ёж quiz");

  const std::string bytes = "iI \xA8\xE6 Quiz";  // iI Ёж Quiz
  EXPECT_EQ(testing::upper(bytes, Encoding::kWindows1251), "II \xA8\xC6 QUIZ");
  EXPECT_EQ(testing::lower(bytes, Encoding::kWindows1251), "ii \xB8\xE6 quiz");

  std::string text = "iI Ёж";
  EXPECT_TRUE(to_upper_text(text, Encoding::kWindows1251));
  EXPECT_EQ(text, "II ЁЖ");
}

INSTANTIATE_TEST_SUITE_P(Locales, CaseUnderLocale, ::testing::Values("C", kTurkish, "C.UTF-8", ""),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           const std::string name = info.param;
                           if (name.empty()) {
                             return std::string("Unset");
                           }
                           std::string id;
                           for (char c : name) {
                             id += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           }
                           return id;
                         });

}  // namespace
}  // namespace filemap::text
