// The texts the window shows, decided without a window.

#include "app/shown.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <new>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace filemap::app {
namespace {

// Short values are padded with zeros on the left: 0x1C8 has three digits and gets five zeros.
TEST(HandleText, IsADollarAndAtLeastEightUpperCaseHexDigits) {
  EXPECT_EQ(handle_text(0x1C8), "$000001C8");
  EXPECT_EQ(handle_text(0), "$00000000");
  EXPECT_EQ(handle_text(0x7FFFFFFF), "$7FFFFFFF");
  // A failed open's all-bits-set marker, as an unsigned 32-bit number.
  EXPECT_EQ(handle_text(INVALID_HANDLE_VALUE), "$FFFFFFFF");
}

// A failed open yields no caption at all, not a marker such as $FFFFFFFF; the message alone
// reports it.
TEST(Shown, AfterOpen) {
  const Shown opened = shown_after_open(7);
  EXPECT_EQ(opened.caption, "$00000007");
  EXPECT_EQ(opened.message, std::nullopt);
  const Shown failed = shown_after_open(std::nullopt);
  EXPECT_EQ(failed.caption, std::nullopt);
  EXPECT_EQ(failed.message, "Невозможно открыть файл.");
}

TEST(Shown, AfterCreateMapping) {
  const Shown created = shown_after_create_mapping({CreateMappingOutcome::kCreated, 12});
  EXPECT_EQ(created.caption, "$0000000C");
  EXPECT_EQ(created.message, std::nullopt);
  const Shown failed = shown_after_create_mapping({CreateMappingOutcome::kFailed, kNullHandle});
  EXPECT_EQ(failed.caption, std::nullopt);
  EXPECT_EQ(failed.message, "Невозможно создать File Mapping.");
  // A skipped mapping is not a failure: it gives neither a caption nor a message, though its
  // handle is null as in the failed case.
  const Shown skipped = shown_after_create_mapping({CreateMappingOutcome::kSkipped, kNullHandle});
  EXPECT_EQ(skipped.caption, std::nullopt);
  EXPECT_EQ(skipped.message, std::nullopt);
}

// The byte count decides the `kNoFile` outcome: with 0 bytes nothing was lost and nothing is said,
// while a single byte is enough for the message. A partial write gets a longer text, because the
// file on disk may already have changed.
TEST(Shown, AfterSaveAFailedWriteOrATextThatReachedNoFileSpeaks) {
  struct Case {
    SaveOutcome outcome;
    std::size_t text_bytes;
    std::optional<std::string_view> message;
  };
  for (const Case& c : {
           Case{SaveOutcome::kWritten, 3, std::nullopt},
           Case{SaveOutcome::kWritten, 0, std::nullopt},
           Case{SaveOutcome::kNoFile, 0, std::nullopt},
           Case{SaveOutcome::kNoFile, 1, "Невозможно сохранить изменения в файл."},
           Case{SaveOutcome::kFailed, 3, "Невозможно сохранить изменения в файл."},
           Case{SaveOutcome::kPartlyWritten, 3,
                "Невозможно сохранить изменения в файл. Файл мог быть перезаписан частично."},
       }) {
    EXPECT_EQ(message_after_save(c.outcome, c.text_bytes), c.message)
        << static_cast<int>(c.outcome) << ", " << c.text_bytes << " bytes";
  }
  EXPECT_EQ(message_after_close_all(CloseOutcome::kClosed), std::nullopt);
  // A failed write-back on closing uses the same words as a failed save.
  EXPECT_EQ(message_after_close_all(CloseOutcome::kWriteBackFailed),
            "Невозможно сохранить изменения в файл.");
  EXPECT_EQ(question_before_save(SaveRisk::kNone), std::nullopt);
}

// `bad_alloc` gets fixed wording in place of its own `what()`, whereas other exceptions keep
// theirs and gain the full stop.
TEST(ErrorBoxText, OutOfMemoryGetsItsFullStop) {
  EXPECT_EQ(error_box_text(std::bad_alloc()), "Out of memory.");
  EXPECT_EQ(error_box_text(std::runtime_error("Disk error")), "Disk error.");
}

// The last character is compared with '.', 0x2E. A space, '!', ')', ',' and '-' lie below it and
// '.' equals it, so those texts stay as they are; '/' is 0x2F and '0' is 0x30, so they get the
// stop. The Cyrillic ending must count as above too, although its UTF-8 bytes are negative in a
// signed char. An empty message stays empty.
TEST(ErrorBoxText, AFullStopFollowsOnlyACharacterAboveIt) {
  struct Case {
    const char* message;
    const char* shown;
  };
  for (const Case& c : {Case{"", ""}, Case{"Done.", "Done."}, Case{"Stop!", "Stop!"},
                        Case{"(see log)", "(see log)"}, Case{"trailing ", "trailing "},
                        Case{"a,", "a,"}, Case{"a-", "a-"}, Case{"a/", "a/."}, Case{"a0", "a0."},
                        Case{"Нет памяти", "Нет памяти."}}) {
    EXPECT_EQ(with_full_stop(c.message), c.shown) << c.message;
  }
}

}  // namespace
}  // namespace filemap::app
