// Filling a document block by block, as map and read copies a mapped view.
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/document/model.h"
#include "text/detail/byte_forms.h"

namespace filemap::document {
namespace {

using text::Encoding;

constexpr std::size_t kPiece = std::size_t{64} << 10;

Document load(Encoding encoding, const std::string& bytes, std::size_t expected,
              std::size_t block) {
  Loader loader(encoding, expected);
  for (std::size_t done = 0; done < bytes.size();) {
    const std::span<char> room = loader.next_block(block);
    const std::size_t n = std::min(room.size(), bytes.size() - done);
    std::memcpy(room.data(), bytes.data() + done, n);
    loader.commit(n);
    done += n;
  }
  return loader.finish();
}

// Where a piece would end at 64 KiB a character or a CRLF straddles it: the piece ends before.
TEST(DocumentLoader, PiecesStopShortOfATornCharacterOrLineBreak) {
  struct Straddle {
    const char* name;
    Encoding encoding;
    std::string at_the_cut;  // placed to begin one byte before 64 KiB
    bool cut_is_boundary;
  };
  const Straddle straddles[] = {
      {"CRLF", Encoding::kUtf8, "\r\n", false},
      {"two-byte character", Encoding::kUtf8, "ж", false},
      {"four-byte character", Encoding::kUtf8, "😀", false},
      {"CRLF in windows-1251", Encoding::kWindows1251, "\r\n", false},
      {"windows-1251 bytes that look like UTF-8", Encoding::kWindows1251, "\xD0\xB6", true},
  };
  for (const Straddle& s : straddles) {
    const std::string bytes =
        std::string(kPiece - 1, 'a') + s.at_the_cut + std::string(2 * kPiece, 'b');
    for (const std::size_t block : {std::size_t{1} << 20, std::size_t{4096}, std::size_t{7}}) {
      const Document document = load(s.encoding, bytes, bytes.size(), block);
      EXPECT_EQ(document.is_char_boundary(kPiece), s.cut_is_boundary) << s.name;
      EXPECT_EQ(testing::mismatch(document, bytes), "") << s.name << ", blocks of " << block;
    }
  }
}

// Left to decide, the loader chooses as text::decode does, wherever the bytes that decide it lie.
TEST(DocumentLoader, DecidesTheEncodingAsTheDecoderDoes) {
  const std::string russian_lines = [] {
    std::string lines;
    while (lines.size() < 3 * kPiece) {
      lines += "Строка текста\r\nи ещё одна\n";
    }
    return lines;
  }();
  const std::string windows1251_letters = "\xD1\xF2\xF0\xEE\xEA\xE0\r\n";
  const std::string texts[] = {
      "",
      "plain ASCII\r\n",
      russian_lines,
      windows1251_letters,
      russian_lines + windows1251_letters,
      windows1251_letters + russian_lines,
      std::string(kPiece - 1, 'a') + "ж" + std::string(kPiece, 'b'),
      std::string(kPiece - 1, 'a') + "\xD0" + std::string(kPiece, 'b'),
      russian_lines + "\xED\xA0\x80",  // a surrogate, which GLib refuses
  };
  for (const std::string& bytes : texts) {
    const Encoding decided = text::decode(bytes).encoding;
    for (const std::size_t block : {std::size_t{1} << 20, std::size_t{4096}, std::size_t{7}}) {
      Loader loader(bytes.size());
      loader.append(bytes.substr(0, bytes.size() / 2));
      for (std::size_t done = bytes.size() / 2; done < bytes.size();) {
        const std::span<char> room = loader.next_block(std::min(block, bytes.size() - done));
        std::memcpy(room.data(), bytes.data() + done, room.size());
        loader.commit(room.size());
        done += room.size();
      }
      const Document document = loader.finish();
      EXPECT_EQ(document.encoding(), decided) << bytes.size() << " bytes, blocks of " << block;
      EXPECT_EQ(testing::mismatch(document, bytes), "")
          << bytes.size() << " bytes, blocks of " << block;
    }
  }
}

TEST(DocumentLoader, GrowsPastTheExpectedSize) {
  std::string bytes;
  for (int i = 0; bytes.size() < 5 * kPiece + 123; ++i) {
    bytes += i % 5 == 0 ? "строка\r\n" : (i % 7 == 0 ? "line\r" : "слово ");
  }
  for (const std::size_t expected : {std::size_t{0}, std::size_t{1000}, bytes.size()}) {
    for (const std::size_t block : {std::size_t{3}, std::size_t{65536}, std::size_t{1} << 22}) {
      const Document document = load(Encoding::kUtf8, bytes, expected, block);
      EXPECT_EQ(testing::mismatch(document, bytes), "")
          << "expected " << expected << ", blocks of " << block;
    }
  }
}

TEST(DocumentLoader, CommittingMoreThanOfferedIsRefused) {
  Loader loader(Encoding::kUtf8, 10);
  const std::span<char> room = loader.next_block(4);
  ASSERT_EQ(room.size(), 4u);
  std::memcpy(room.data(), "abcd", 4);
  EXPECT_THROW(loader.commit(5), std::invalid_argument);
  loader.commit(4);
  EXPECT_TRUE(loader.next_block(0).empty());
  loader.append("ef");
  const Document document = loader.finish();
  EXPECT_EQ(document.text(0, document.size_bytes()), "abcdef");
}

TEST(DocumentLoader, ANewDocumentHasNoHistory) {
  Document document = Document::from_bytes(Encoding::kUtf8, "old");
  (void)document.insert(0, "x");
  document = Document::from_bytes(Encoding::kWindows1251, "new");
  EXPECT_FALSE(document.can_undo());
  EXPECT_EQ(document.encoding(), Encoding::kWindows1251);
  EXPECT_EQ(document.text(0, 3), "new");
}

}  // namespace
}  // namespace filemap::document
