// The history's limit: past it the oldest steps go, and every step kept still undoes and redoes
// to its exact bytes, as the plain model (which forgets the same steps) says.
#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>

#include "tests/document/model.h"

namespace filemap::document {
namespace {

using testing::Model;
using text::Encoding;

// A text of many pieces (64 KiB each), with two-byte characters to cut around.
std::string long_text() {
  // Builds at least 1 MiB, stopping after the line that reaches it. The running number makes the
  // lines differ, so text put back in the wrong place shows up in a comparison.
  std::string text;
  for (int line = 0; text.size() < (std::size_t{1} << 20); ++line) {
    text += "строка " + std::to_string(line) + " of the text\n";
  }
  return text;
}

enum class Edit { kScatteredTyping, kTypingInGroups, kScatteredErasing, kPasting, kCaseConversion };

// `steps` counts undo steps, not calls: a typing group makes eight inserts for one step. `limit`
// is handed to `limit_history` as it is.
struct LimitCase {
  const char* name;
  Edit edit;
  std::size_t limit;
  int steps;
};

// The limit and the step count must be chosen together: the test demands that some steps be
// dropped and that at least two remain. For pastes of 300 KiB under 1 MiB, the bytes of three fit
// (900 KiB) and those of a fourth do not.
const LimitCase kLimitCases[] = {
    {"scattered typing", Edit::kScatteredTyping, std::size_t{64} << 10, 400},
    {"words typed a character at a time, each word one step", Edit::kTypingInGroups,
     std::size_t{64} << 10, 200},
    {"scattered erasing", Edit::kScatteredErasing, std::size_t{64} << 10, 400},
    {"pastes, whose bytes count", Edit::kPasting, std::size_t{1} << 20, 12},
    {"case conversions of the whole text, which copy no byte", Edit::kCaseConversion,
     std::size_t{8} << 10, 8},
};

// GoogleTest finds this by argument-dependent lookup and prints the name instead of the raw bytes
// of the struct.
void PrintTo(const LimitCase& c, std::ostream* out) {
  *out << c.name;
}

class HistoryLimit : public ::testing::TestWithParam<LimitCase> {};

TEST_P(HistoryLimit, DropsTheOldestStepsAndUndoesAndRedoesTheKeptOnesExactly) {
  const LimitCase& c = GetParam();
  const std::string initial = long_text();
  Document document = Document::from_bytes(Encoding::kUtf8, initial);
  document.limit_history(c.limit);
  Model model(initial);
  // Has to come before the first edit, so that the model forgets steps along with the document and
  // both run out of undo together at the end.
  model.follow(document);
  // A fixed seed gives the same positions on each run, so a failure can be repeated.
  std::uint64_t seed = 0x2545F4914F6CDD1Du;
  const auto scattered = [&seed](std::size_t size) {
    // Unsigned arithmetic wraps by design here. The shift discards the low bits, which repeat
    // soonest in such a generator, and `size + 1` lets the end of the text be chosen too.
    seed = seed * 6364136223846793005u + 1442695040888963407u;
    return static_cast<std::size_t>((seed >> 33) % (size + 1));
  };
  const std::string paste(std::size_t{300} << 10, 'x');
  for (int step = 0; step < c.steps; ++step) {
    const std::string& text = model.text();
    // A raw offset may fall inside a two-byte character, where the document would throw, so it is
    // moved to a boundary first.
    const std::size_t at = testing::boundary_from(text, scattered(text.size()), Encoding::kUtf8);
    std::string next = text;
    switch (c.edit) {
      case Edit::kScatteredTyping:
        (void)document.insert(at, "ж");
        next.insert(at, "ж");
        break;
      case Edit::kTypingInGroups:
        (void)document.insert(at, "с");
        next.insert(at, "с");
        model.edit(std::move(next), Step::kNew);
        // Letters are two bytes, so the k-th goes in at `at + 2 * k`, right behind the one before:
        // 16 bytes in one step.
        for (std::size_t k = 1; k < 8; ++k) {
          (void)document.insert(at + 2 * k, "л", Step::kMergeWithPrevious);
          next = model.text();
          next.insert(at + 2 * k, "л");
          model.edit(std::move(next), Step::kMergeWithPrevious);
        }
        // The model has already recorded this group insert by insert. Going on to the shared
        // `edit` below would add a step made from the moved-from `next`.
        continue;
      case Edit::kScatteredErasing: {
        const std::size_t end = testing::boundary_from(text, at + 1, Encoding::kUtf8);
        (void)document.erase(at, end);
        next.erase(at, end - at);
        break;
      }
      case Edit::kPasting:
        (void)document.insert(at, paste);
        next.insert(at, paste);
        break;
      // Upper and lower alternate so that each conversion has something to change; a repeated one
      // would record no step in the document while the model gained one.
      case Edit::kCaseConversion:
        (void)(step % 2 == 0 ? document.to_upper() : document.to_lower());
        step % 2 == 0 ? text::to_upper(next, Encoding::kUtf8)
                      : text::to_lower(next, Encoding::kUtf8);
        break;
    }
    model.edit(std::move(next), Step::kNew);
    ASSERT_TRUE(document.can_undo());
  }
  const std::size_t kept = document.undo_steps();
  // Fewer steps than were made proves the limit acted, and two or more make the undo loop go
  // beyond the newest step, which is kept at any limit.
  EXPECT_LT(kept, static_cast<std::size_t>(c.steps));
  EXPECT_GE(kept, std::size_t{2});
  for (std::size_t k = 0; k < kept; ++k) {
    ASSERT_TRUE(document.undo().has_value());
    ASSERT_TRUE(model.undo());
    ASSERT_EQ(testing::mismatch(document, model.text()), "") << "undo " << k;
  }
  EXPECT_FALSE(document.can_undo());
  EXPECT_FALSE(model.can_undo());
  EXPECT_FALSE(document.undo().has_value());
  // Undoing must not have used up the redo side: as many redos as undos have to succeed, and the
  // text is compared after the last.
  for (std::size_t k = 0; k < kept; ++k) {
    ASSERT_TRUE(document.redo().has_value());
    ASSERT_TRUE(model.redo());
  }
  EXPECT_FALSE(document.can_redo());
  EXPECT_EQ(testing::mismatch(document, model.text()), "");
}

INSTANTIATE_TEST_SUITE_P(Edits, HistoryLimit, ::testing::ValuesIn(kLimitCases),
                         [](const ::testing::TestParamInfo<LimitCase>& info) {
                           std::string name;
                           for (const char* c = info.param.name; *c != '\0'; ++c) {
                             // GoogleTest accepts only letters, digits and underscores in test
                             // names, so "scattered typing" becomes "scatteredtyping". The names
                             // must stay distinct after this. The cast is needed because `isalnum`
                             // is undefined for negative values.
                             if (std::isalnum(static_cast<unsigned char>(*c)) != 0) {
                               name += *c;
                             }
                           }
                           return name;
                         });

TEST(DocumentHistoryLimit, TheStepJustDoneIsKeptWhateverItCosts) {
  Document document = Document::from_bytes(Encoding::kUtf8, "abc");
  document.limit_history(0);
  (void)document.insert(1, "ж");
  (void)document.erase(1, 3);
  (void)document.insert(0, "x");
  // With a limit of 0 each new step pushes out the one before. The text went "abc", "aжbc", "abc",
  // "xabc", and just the last insert can be undone and redone.
  EXPECT_EQ(document.undo_steps(), 1U);
  EXPECT_EQ(document.undo(), (Change{0, 1, 0}));
  EXPECT_EQ(document.text(0, document.size_bytes()), "abc");
  EXPECT_FALSE(document.can_undo());
  EXPECT_EQ(document.redo(), (Change{0, 0, 1}));
  EXPECT_EQ(document.text(0, document.size_bytes()), "xabc");
  // The step that brought the byte above 0x7F is gone; the document still tells it came.
  EXPECT_TRUE(document.edited_beyond_ascii());
}

TEST(DocumentHistoryLimit, ALoweredLimitDropsAtOnceAndKeepsTheStepDoneLast) {
  Document document = Document::from_bytes(Encoding::kUtf8, "");
  for (char c = 'a'; c <= 'j'; ++c) {
    (void)document.insert(document.size_bytes(), std::string(1, c));
  }
  for (int k = 0; k < 3; ++k) {
    (void)document.undo();
  }
  document.limit_history(Document::default_history_limit());
  // Ten letters less three undone leave seven steps to undo and three to redo, and the default
  // limit drops none of them.
  EXPECT_EQ(document.undo_steps(), 7U);
  EXPECT_TRUE(document.can_redo());
  // Lowering the limit acts without waiting for another edit: the three redo steps and the six
  // oldest undo steps go, while the text stays. The step left is the insert of "g", the last one
  // still in effect.
  document.limit_history(0);
  EXPECT_EQ(document.undo_steps(), 1U);
  EXPECT_FALSE(document.can_redo());
  EXPECT_EQ(document.text(0, document.size_bytes()), "abcdefg");
  (void)document.undo();
  EXPECT_EQ(document.text(0, document.size_bytes()), "abcdef");
  EXPECT_FALSE(document.can_undo());
}

}  // namespace
}  // namespace filemap::document
