// Line starts inside one piece, of every size up to the largest, where breaks are counted a block
// of bytes at a time: every mix of CR and LF at the blocks' edges and at the piece's end, and
// dense mixes, against a plain walk over the bytes.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "document/document.h"

namespace filemap::document {
namespace {

using text::Encoding;

// CRLF, a lone CR and a lone LF each end a line; a CR last is a lone one.
std::vector<std::size_t> plain_line_starts(const std::string& bytes) {
  std::vector<std::size_t> starts{0};
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\n' || (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n'))) {
      starts.push_back(i + 1);
    }
  }
  return starts;
}

// An empty string when the document finds every line where the plain walk does.
std::string line_starts_mismatch(const std::string& bytes) {
  const Document document = Document::from_bytes(Encoding::kWindows1251, bytes);
  const std::vector<std::size_t> starts = plain_line_starts(bytes);
  if (document.line_count() != starts.size()) {
    return "line count " + std::to_string(document.line_count());
  }
  for (std::size_t line = 0; line < starts.size(); ++line) {
    if (document.byte_of_line_start(line) != starts[line]) {
      return "line " + std::to_string(line) + " starts at " +
             std::to_string(document.byte_of_line_start(line));
    }
  }
  return {};
}

std::string shown(const std::string& bytes) {
  return ::testing::PrintToString(bytes.size() <= 64 ? bytes : bytes.substr(0, 64) + "...");
}

TEST(DocumentLineStart, EveryMixOfCrAndLfAtTheBlocksEdgesAndThePiecesEnd) {
  const std::string mixes[] = {"\r",   "\n",     "\r\n",   "\n\r",   "\r\r",
                               "\n\n", "\r\n\r", "\r\r\n", "\n\r\n", "\r\n\r\n"};
  // Blocks are 16 bytes, counted 256 at a time.
  const std::size_t edges[] = {0,   1,   15,  16,  17,  31,  32,  255, 256,
                               257, 271, 272, 511, 512, 513, 767, 768};
  for (const std::size_t size : {std::size_t{300}, std::size_t{600}, std::size_t{1100}}) {
    for (const std::string& mix : mixes) {
      for (const std::size_t edge : edges) {
        for (std::size_t back = 0; back <= mix.size(); ++back) {
          if (edge < back || edge - back + mix.size() > size) {
            continue;
          }
          std::string bytes(size, 'x');
          bytes.replace(edge - back, mix.size(), mix);
          // And a second line break further on, in the next group or the same one.
          bytes[std::min(size - 1, edge + 40)] = '\n';
          EXPECT_EQ(line_starts_mismatch(bytes), "") << shown(bytes) << " at " << edge - back;
        }
      }
      for (std::size_t tail = 0; tail < 3; ++tail) {
        std::string bytes(size, 'x');
        bytes.replace(size - mix.size() - tail, mix.size(), mix);
        EXPECT_EQ(line_starts_mismatch(bytes), "") << shown(bytes) << " at the end less " << tail;
      }
    }
  }
}

TEST(DocumentLineStart, DenseMixesInPiecesOfOneByteTo64KiB) {
  const std::size_t sizes[] = {1,   2,   15,   16,   17,   255,   256,  257,
                               258, 513, 4096, 4097, 9999, 65535, 65536};
  std::mt19937 random(7);
  for (const std::size_t size : sizes) {
    const std::string repeated[] = {"\n", "\r", "\r\n", "\n\r", "x\n", "xx\r"};
    std::vector<std::string> texts;
    for (const std::string& unit : repeated) {
      std::string bytes;
      while (bytes.size() < size) {
        bytes += unit;
      }
      bytes.resize(size);
      texts.push_back(bytes);
    }
    for (const std::string alphabet : {"x\r\n", "\r\n", "xxxxxxx\r\n"}) {
      std::string bytes(size, 'x');
      for (char& c : bytes) {
        c = alphabet[random() % alphabet.size()];
      }
      texts.push_back(bytes);
    }
    for (const std::string& bytes : texts) {
      EXPECT_EQ(line_starts_mismatch(bytes), "") << shown(bytes) << " of " << size << " bytes";
    }
  }
}

}  // namespace
}  // namespace filemap::document
