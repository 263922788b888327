// Large requests the machine cannot back are refused with std::bad_alloc before a page is
// touched, and the document stays as it was; the available memory is told by the test.
#include <gtest/gtest.h>

#include <cstddef>
#include <limits>
#include <new>
#include <optional>
#include <string>

#include "document/document.h"
#include "memory/available_memory.h"
#include "memory/huge_pages.h"

namespace filemap::document {
namespace {

// Each test sets a made-up figure of available memory with AvailableMemoryForTests, then makes a
// request directly through ensure_available or through a Loader, a paste or a reservation. The
// figure must be set just before the request it is meant for. One test sets none and so gets the
// system's own reading.
constexpr std::size_t kMiB = std::size_t{1} << 20;

struct RequestCase {
  const char* name;
  std::optional<std::size_t> available;
  std::size_t request;
  bool refused;
};

// The rows pin the margin at 64 MiB: of 100 MiB, a request for 36 leaves 64 and passes, one for 37
// leaves 63 and is refused. A small request passes even with 0 available, and so does a large one
// when there is no reading (nullopt).
const RequestCase kRequests[] = {
    {"small, with nothing available", 0, 1 * kMiB, false},
    {"large, leaving the margin", 100 * kMiB, 36 * kMiB, false},
    {"large, eating into the margin", 100 * kMiB, 37 * kMiB, true},
    {"large, with less than the margin available", 32 * kMiB, 4 * kMiB, true},
    {"large, when the system does not tell", std::nullopt, 1024 * kMiB, false},
};

TEST(AvailableMemory, RefusesWhatWouldLeaveLessThanTheMargin) {
  for (const RequestCase& c : kRequests) {
    const memory::AvailableMemoryForTests told(c.available);
    bool refused = false;
    try {
      memory::ensure_available(c.request);
    } catch (const std::bad_alloc&) {
      refused = true;
    }
    EXPECT_EQ(refused, c.refused) << c.name;
  }
}

TEST(AvailableMemory, TheSystemsOwnReadingRefusesMoreThanAnyMachineHas) {
  EXPECT_THROW(memory::ensure_available(std::numeric_limits<std::size_t>::max() / 2),
               std::bad_alloc);
  EXPECT_NO_THROW(memory::ensure_available(memory::kLargeRequest));
}

TEST(AvailableMemory, ALoaderForMoreThanIsAvailableIsRefused) {
  const memory::AvailableMemoryForTests told(128 * kMiB);
  // The constructor itself must throw, before a byte is appended; 32 MiB of 128 leaves 96, above
  // the margin.
  EXPECT_THROW(Loader(text::Encoding::kUtf8, 256 * kMiB), std::bad_alloc);
  EXPECT_NO_THROW(Loader(text::Encoding::kUtf8, 32 * kMiB));
}

TEST(AvailableMemory, APasteForMoreThanIsAvailableChangesNothing) {
  Document document = Document::from_bytes(text::Encoding::kUtf8, "abc");
  (void)document.insert(3, "d");
  const std::string paste(8 * kMiB, 'x');
  {
    // 70 MiB less the paste's 8 leaves 62, under the margin. The inner scope ends the made-up
    // figure before the checks and the undo below.
    const memory::AvailableMemoryForTests told(70 * kMiB);
    EXPECT_THROW((void)document.replace(1, 2, paste), std::bad_alloc);
  }
  EXPECT_EQ(document.text(0, document.size_bytes()), "abcd");
  // The one step is the insertion of "d": the refused paste must neither add a step nor merge into
  // that one.
  EXPECT_EQ(document.undo_steps(), 1U);
  EXPECT_FALSE(document.can_redo());
  (void)document.undo();
  EXPECT_EQ(document.text(0, document.size_bytes()), "abc");
}

TEST(AvailableMemory, AReservationForMoreThanIsAvailableIsRefused) {
  const memory::AvailableMemoryForTests told(64 * kMiB);
  std::string text;
  EXPECT_THROW(memory::reserve_in_huge_pages(text, 16 * kMiB), std::bad_alloc);
  EXPECT_LT(text.capacity(), 16 * kMiB);
}

}  // namespace
}  // namespace filemap::document
