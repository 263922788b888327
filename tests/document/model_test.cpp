// Random sequences of every operation, in both encodings, each step compared with a string.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "tests/document/model.h"

namespace filemap::document {
namespace {

using testing::Model;
using testing::Operation;
using text::Encoding;

// Line ends of all three kinds and characters of every UTF-8 length, so that inserts land next
// to CRs and LFs and inside multi-byte text.
const char* const kUtf8Parts[] = {"a", "Z", " ", "\r", "\n", "\r\n", "ж",
                                  "Ё", "ß", "€", "😀",  "q",  "\t",   "Я"};
const char kWindows1251Parts[] = {'a',    'Z',    ' ',    '\r',   '\n',
                                  '\xE6', '\xC6', '\xA8', '\xB8', '\x88'};

// `parts` counts table entries, not bytes: a UTF-8 part takes one to four bytes, a windows-1251
// part exactly one. Zero parts give an empty string.
std::string random_bytes(std::mt19937& rng, Encoding encoding, std::size_t parts) {
  std::string bytes;
  for (std::size_t i = 0; i < parts; ++i) {
    if (encoding == Encoding::kUtf8) {
      bytes += kUtf8Parts[rng() % std::size(kUtf8Parts)];
    } else if (rng() % 4 == 0) {
      // The range is 1 to 255, so a NUL never comes up, while bytes outside the table do.
      bytes += static_cast<char>(1 + rng() % 255);
    } else {
      bytes += kWindows1251Parts[rng() % std::size(kWindows1251Parts)];
    }
  }
  return bytes;
}

// Mostly a few characters; now and then more than a piece holds.
std::string random_insertion(std::mt19937& rng, Encoding encoding) {
  const std::size_t parts = rng() % 250 == 0 ? 40000 + rng() % 40000 : rng() % 6;
  return random_bytes(rng, encoding, parts);
}

Document load_in_random_blocks(std::mt19937& rng, Encoding encoding, const std::string& bytes) {
  // About half the loads pass a third of the true size, so loading has to come out right when that
  // number is too small.
  Loader loader(encoding, rng() % 2 == 0 ? bytes.size() : bytes.size() / 3);
  std::size_t done = 0;
  while (done < bytes.size()) {
    const std::span<char> block = loader.next_block(1 + rng() % 100000);
    // The block may be longer than what is left, so the copy is cut to the shorter of the two, and
    // commit() is told how much was filled.
    const std::size_t n = std::min(block.size(), bytes.size() - done);
    std::copy_n(bytes.data() + done, n, block.data());
    loader.commit(n);
    done += n;
  }
  return loader.finish();
}

struct Scenario {
  const char* name;
  Encoding encoding;
  std::size_t initial_parts;
  int steps;
  // A fixed seed replays the same sequence: std::mt19937 is specified exactly, and the draws use %
  // rather than the library's distributions, whose results differ between implementations.
  unsigned seed;
};

const Scenario kScenarios[] = {
    {"UTF-8, from empty", Encoding::kUtf8, 0, 600, 1},
    {"windows-1251, from empty", Encoding::kWindows1251, 0, 600, 2},
    {"UTF-8, several pieces", Encoding::kUtf8, 90000, 150, 3},
    {"windows-1251, several pieces", Encoding::kWindows1251, 200000, 150, 4},
};

// The bounds are cumulative: a roll of 44 is past 30 and below 45, so it erases. Undo (17 in 100)
// outweighs redo (13 in 100), and clearing the history takes the last 2.
Operation random_operation(std::mt19937& rng) {
  const unsigned roll = rng() % 100;
  if (roll < 30) {
    return Operation::kInsert;
  }
  if (roll < 45) {
    return Operation::kErase;
  }
  if (roll < 60) {
    return Operation::kReplace;
  }
  if (roll < 77) {
    return Operation::kUndo;
  }
  if (roll < 90) {
    return Operation::kRedo;
  }
  if (roll < 94) {
    return Operation::kUpper;
  }
  if (roll < 98) {
    return Operation::kLower;
  }
  return Operation::kClearHistory;
}

TEST(DocumentModel, EveryStepMatchesAString) {
  for (const Scenario& scenario : kScenarios) {
    std::mt19937 rng(scenario.seed);
    const std::string initial = random_bytes(rng, scenario.encoding, scenario.initial_parts);
    Document document = load_in_random_blocks(rng, scenario.encoding, initial);
    Model model(initial);
    ASSERT_EQ(testing::mismatch(document, model.text()), "") << scenario.name << ", loaded";
    for (int i = 0; i < scenario.steps; ++i) {
      const Operation operation = random_operation(rng);
      const std::size_t size = model.text().size();
      // Edits cluster, as typing does, and sometimes reach the very end.
      const std::size_t a = rng() % 8 == 0 ? size : rng() % (size + 1);
      const std::size_t b = std::min(size, a + rng() % 12);
      const std::string bytes = random_insertion(rng, scenario.encoding);
      const Step step = rng() % 2 == 0 ? Step::kNew : Step::kMergeWithPrevious;
      const std::string fault = testing::apply(document, model, operation, a, b, bytes, step);
      // An empty string means that the two agree; the first difference ends the whole test.
      ASSERT_EQ(fault, "") << scenario.name << ", step " << i << ", operation "
                           << static_cast<int>(operation);
    }
  }
}

}  // namespace
}  // namespace filemap::document
