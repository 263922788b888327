// Filling a document block by block, as map and read copies a mapped view.
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/document/model.h"
#include "text/detail/byte_forms.h"

namespace filemap::document {
namespace {

using text::Encoding;

// Fills documents through a Loader in several ways and compares each result with what the source
// bytes must give. Sequential filling repeats next_block, copy and commit, or hands bytes to
// append; parallel filling takes whole_room, declares its stretches, reports progress per stretch
// and joins them. Either way finish comes last and yields the Document. Most checks go through
// testing::mismatch, which recounts characters and lines from the plain string, and the expected
// encoding comes from text::decode on the same bytes.
constexpr std::size_t kPiece = std::size_t{64} << 10;

// The encoding is given up front, so nothing is left to decide. `block` must not be zero:
// next_block(0) offers no room, and the loop would never advance. Empty `bytes` skip the loop and
// go straight to finish.
Document load(Encoding encoding, const std::string& bytes, std::size_t expected,
              std::size_t block) {
  Loader loader(encoding, expected);
  for (std::size_t done = 0; done < bytes.size();) {
    const std::span<char> room = loader.next_block(block);
    // The last block usually asks for more than is left, so the copy is cut to the remaining bytes
    // and commit reports only those. With 10 bytes in blocks of 7, the commits are 7 and 3.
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
    // The sample starts at byte 65535, so a two-byte one has its second byte at 65536, the offset
    // probed below. In UTF-8 that is inside ж; in windows-1251 the same bytes are two characters
    // and the offset is a boundary.
    const std::string bytes =
        std::string(kPiece - 1, 'a') + s.at_the_cut + std::string(2 * kPiece, 'b');
    // A block of 1 MiB spans several pieces, and 4096 divides 64 KiB evenly. Blocks of 7 do not:
    // one covers bytes 65534 to 65540 and so runs across the cut.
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
  // 0xD1 opens a two-byte UTF-8 sequence, but 0xF2 cannot continue it, so these bytes alone rule
  // out UTF-8 for a text that holds them.
  const std::string windows1251_letters = "\xD1\xF2\xF0\xEE\xEA\xE0\r\n";
  // The evidence against UTF-8 comes first, last or at the 64 KiB cut. In the two texts with a
  // lone sample, byte 65535 is 0xD0 both times; only byte 65536, 0xB6 or 'b', tells ж from a
  // broken sequence.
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
      // Half goes in by append and half by blocks, so both ways of filling must carry on from one
      // state. The middle is taken by bytes and may fall inside a character.
      loader.append(bytes.substr(0, bytes.size() / 2));
      for (std::size_t done = bytes.size() / 2; done < bytes.size();) {
        // The request is already limited to what is left, so the room can be filled whole; a span
        // longer than asked for would make the copy read past `bytes`.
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

// Filled by threads at once, each its own stretch, in blocks of `block`; the text is the first
// `kept` stretches, the last of them cut at `end`.
Document load_in_stretches(const std::string& bytes, const std::vector<std::size_t>& starts,
                           std::size_t block, std::size_t kept, std::size_t end) {
  Loader loader(bytes.size());
  const std::span<char> room = loader.whole_room();
  EXPECT_EQ(room.size(), bytes.size());
  loader.begin_stretches(starts);
  {
    // The jthreads join when this inner scope closes, so every kept stretch is filled before
    // join_stretches runs. What they capture by reference is declared outside the scope and
    // outlives them.
    std::vector<std::jthread> threads;
    for (std::size_t i = 0; i < kept; ++i) {
      // A stretch runs to the start of the next, except the last kept one, which stops at `end`.
      // With starts 0 and 28, kept 2 and end 33, the threads fill [0, 28) and [28, 33).
      const std::size_t stop = i + 1 < kept ? starts[i + 1] : end;
      threads.emplace_back([&, i, stop] {
        for (std::size_t done = starts[i]; done < stop;) {
          const std::size_t n = std::min(block, stop - done);
          std::memcpy(room.data() + done, bytes.data() + done, n);
          done += n;
          // Progress is an offset in the whole text, not a length within the stretch, and is
          // reported only after the bytes up to it are written.
          loader.stretch_filled(i, done);
        }
      });
    }
  }
  loader.join_stretches(kept);
  return loader.finish();
}

// Stretches start wherever the caller puts them, inside a character or a CRLF too: the document
// is the one the bytes give, the encoding decided as the decoder decides.
TEST(DocumentLoader, StretchesFilledAtOnceJoinIntoTheText) {
  // Nine pieces are enough for the furthest start below, 5 * kPiece + 27, to lie inside the text.
  // The closing "\n\r" is two line breaks, not one.
  std::string russian_lines;
  while (russian_lines.size() < 9 * kPiece) {
    russian_lines += "Строка текста\r\nи ещё одна\n\r";
  }
  const std::string windows1251_letters = "\xD1\xF2\xF0\xEE\xEA\xE0\r\n";
  const std::string texts[] = {
      russian_lines,
      windows1251_letters + russian_lines,
      russian_lines + "\xED\xA0\x80",
  };
  // "Строка" is 12 bytes: offset 1 is inside its first letter; 27 and 28 straddle "\r\n".
  const std::vector<std::vector<std::size_t>> layouts = {
      {0},
      {0, 1},
      {0, 28, 2 * kPiece + 1, 2 * kPiece + 3, 5 * kPiece + 27},
      {0, kPiece, kPiece + 64, 4 * kPiece - 1},
  };
  for (const std::string& bytes : texts) {
    const Encoding decided = text::decode(bytes).encoding;
    for (const std::vector<std::size_t>& starts : layouts) {
      // 1 MiB exceeds each of these texts, so a stretch is filled in one report; 4093 gives many
      // reports that drift against the 64 KiB grid.
      for (const std::size_t block : {std::size_t{1} << 20, std::size_t{4093}}) {
        SCOPED_TRACE(::testing::Message() << bytes.size() << " bytes, " << starts.size()
                                          << " stretches, blocks of " << block);
        const Document whole = load_in_stretches(bytes, starts, block, starts.size(), bytes.size());
        EXPECT_EQ(whole.encoding(), decided);
        EXPECT_EQ(testing::mismatch(whole, bytes), "");

        // The text ends inside the second stretch, as a zero byte there would end it.
        if (starts.size() > 1) {
          const std::size_t end = starts[1] + 5;
          const std::string text = bytes.substr(0, end);
          // Only two threads run, though all the starts were declared; later stretches stay
          // unfilled and are left out of the join. The cut may tear a character: with starts[1] at
          // 28, russian_lines ends after the first byte of щ. Hence the encoding is worked out
          // anew from the shortened text.
          const Document cut = load_in_stretches(bytes, starts, block, 2, end);
          EXPECT_EQ(cut.encoding(), text::decode(text).encoding);
          EXPECT_EQ(testing::mismatch(cut, text), "");
        }
      }
    }
  }
}

// A refused call leaves the loader usable, so the steps build on each other. Stretch 0 may not
// pass 50, where stretch 1 starts. Filled to 49, it leaves byte 49 missing, so joining both fails,
// while joining it alone gives 49 bytes, since the last kept stretch may end short.
TEST(DocumentLoader, StretchesThatLeaveAGapOrOverrunAreRefused) {
  Loader loader(Encoding::kUtf8, 100);
  const std::vector<std::size_t> descending = {0, 50, 40};
  EXPECT_THROW(loader.begin_stretches(descending), std::invalid_argument);
  loader.begin_stretches(std::vector<std::size_t>{0, 50});
  EXPECT_THROW(loader.stretch_filled(0, 51), std::invalid_argument);
  loader.stretch_filled(0, 49);
  loader.stretch_filled(1, 60);
  EXPECT_THROW(loader.join_stretches(2), std::invalid_argument);
  loader.join_stretches(1);
  EXPECT_EQ(loader.finish().size_bytes(), 49u);
}

// The expected size is a hint, not a limit: zero and 1000 are far below the text's more than 320
// KiB. The text mixes CRLF, lone CR and two-byte letters, so growth happens amid sequences that
// must not be torn.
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
  // The refused commit takes nothing, so the four bytes already copied can still be committed.
  EXPECT_THROW(loader.commit(5), std::invalid_argument);
  loader.commit(4);
  EXPECT_TRUE(loader.next_block(0).empty());
  loader.append("ef");
  const Document document = loader.finish();
  EXPECT_EQ(document.text(0, document.size_bytes()), "abcdef");
}

// Assigning over an edited document replaces its text, encoding and history together; the insert
// is there so that there is something to undo beforehand.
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
