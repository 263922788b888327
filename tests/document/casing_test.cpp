// The casings a piece can read through: one more conversion after any of them reads as the one
// `then` names, and no two of them read alike. Checked through the real kernels over every
// windows-1251 byte and every Unicode scalar value, each alone and among others, so that any
// sequence of case conversions reads as one casing and no casing is one too many.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "document/detail/casing.h"

namespace filemap::document::detail {
namespace {

using text::Encoding;

constexpr std::array kCasings = {Casing::kStored, Casing::kUpper, Casing::kLower,
                                 Casing::kLowerAfterUpper, Casing::kUpperAfterLower};

const char* name_of(Casing casing) {
  switch (casing) {
    case Casing::kStored:
      return "stored";
    case Casing::kUpper:
      return "upper";
    case Casing::kLower:
      return "lower";
    case Casing::kLowerAfterUpper:
      return "lower after upper";
    case Casing::kUpperAfterLower:
      return "upper after lower";
  }
  return "?";
}

void put_utf8(char32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string read(Casing casing, std::string_view bytes, Encoding encoding) {
  std::string out(bytes.size(), '\0');
  read_through(casing, bytes, out.data(), encoding);
  return out;
}

std::string converted(std::string_view bytes, bool upper, Encoding encoding) {
  std::string out(bytes.size(), '\0');
  (void)(upper ? text::to_upper_copy(bytes, out.data(), encoding)
               : text::to_lower_copy(bytes, out.data(), encoding));
  return out;
}

// Whether, for every casing, one more conversion of what it reads is what `then` reads; the
// first case that is not, or an empty string.
std::string check_then(std::string_view bytes, Encoding encoding) {
  for (const Casing casing : kCasings) {
    const std::string now = read(casing, bytes, encoding);
    for (const bool upper : {true, false}) {
      if (read(then(casing, upper), bytes, encoding) != converted(now, upper, encoding)) {
        return std::string(upper ? "upper" : "lower") + " after " + name_of(casing);
      }
    }
  }
  return {};
}

// Every scalar value but the surrogates, each as its own string.
std::vector<std::string> scalar_values() {
  std::vector<std::string> all;
  all.reserve(0x110000);
  for (char32_t c = 0; c < 0x110000; ++c) {
    if (c < 0xD800 || c > 0xDFFF) {
      all.emplace_back();
      put_utf8(c, all.back());
    }
  }
  return all;
}

// Every byte, each as its own string.
std::vector<std::string> every_byte() {
  std::vector<std::string> all;
  all.reserve(256);
  for (int b = 0; b < 256; ++b) {
    all.emplace_back(1, static_cast<char>(b));
  }
  return all;
}

// The values one after another, and each among Cyrillic and Latin letters, so that the kernels'
// block paths meet every value at every place in a block.
std::vector<std::string> contexts(const std::vector<std::string>& values, Encoding encoding) {
  const std::string around =
      encoding == Encoding::kUtf8 ? "Жж ёЁ Ss ςΣσ ǅǆ " : "\xC6\xE6 \xA8\xB8 Ss ";
  std::string together;
  std::string among;
  std::string shifted;
  for (std::size_t i = 0; i < values.size(); ++i) {
    together += values[i];
    among += around.substr(0, i % around.size());
    among += values[i];
    among += around.substr(i % around.size());
    shifted += values[(i * 7 + 3) % values.size()];
  }
  return {together, among, shifted};
}

TEST(Casing, OneMoreConversionReadsAsThenSaysForEveryCharacterAlone) {
  const std::vector<std::string> bytes = every_byte();
  for (const auto& [encoding, values] :
       {std::pair{Encoding::kWindows1251, bytes}, std::pair{Encoding::kUtf8, scalar_values()}}) {
    std::size_t wrong = 0;
    for (const std::string& value : values) {
      const std::string failure = check_then(value, encoding);
      if (!failure.empty() && ++wrong <= 10) {
        ADD_FAILURE() << failure << " of character " << ::testing::PrintToString(value)
                      << ", encoding " << static_cast<int>(encoding);
      }
    }
    EXPECT_EQ(wrong, 0u);
  }
}

TEST(Casing, OneMoreConversionReadsAsThenSaysAmongOtherCharacters) {
  const std::vector<std::string> bytes = every_byte();
  for (const auto& [encoding, values] :
       {std::pair{Encoding::kWindows1251, bytes}, std::pair{Encoding::kUtf8, scalar_values()}}) {
    for (const std::string& context : contexts(values, encoding)) {
      EXPECT_EQ(check_then(context, encoding), "") << "encoding " << static_cast<int>(encoding);
    }
  }
}

// In UTF-8 no casing is another's: each reads some text differently from every other one. In
// windows-1251 the pairs are pairs both ways, and the two after-casings read as the last one.
TEST(Casing, NoTwoCasingsReadAlikeInUtf8) {
  const std::vector<std::string> values = scalar_values();
  const std::string all = contexts(values, Encoding::kUtf8).front();
  for (std::size_t i = 0; i < kCasings.size(); ++i) {
    for (std::size_t j = i + 1; j < kCasings.size(); ++j) {
      EXPECT_NE(read(kCasings[i], all, Encoding::kUtf8), read(kCasings[j], all, Encoding::kUtf8))
          << name_of(kCasings[i]) << " and " << name_of(kCasings[j]);
    }
  }
  // The smallest witness: final sigma.
  EXPECT_EQ(read(Casing::kLowerAfterUpper, "ς", Encoding::kUtf8), "σ");
  EXPECT_EQ(read(Casing::kLower, "ς", Encoding::kUtf8), "ς");
}

TEST(Casing, InWindows1251TheAfterCasingsReadAsTheLastConversion) {
  std::string all;
  for (int b = 0; b < 256; ++b) {
    all += static_cast<char>(b);
  }
  const auto in_1251 = [&](Casing casing) { return read(casing, all, Encoding::kWindows1251); };
  EXPECT_EQ(in_1251(Casing::kLowerAfterUpper), in_1251(Casing::kLower));
  EXPECT_EQ(in_1251(Casing::kUpperAfterLower), in_1251(Casing::kUpper));
  EXPECT_NE(in_1251(Casing::kUpper), in_1251(Casing::kLower));
  EXPECT_NE(in_1251(Casing::kUpper), in_1251(Casing::kStored));
}

}  // namespace
}  // namespace filemap::document::detail
