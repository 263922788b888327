#include "app/read_in_part.h"

#include <string>

#include "app/document_sink.h"
#include "mapping/view_text.h"
#include "text/codec.h"

namespace filemap::app {
namespace {

// Bytes copied straight into a string.
class StringSink final : public TextSink {
 public:
  void expect(std::size_t length) override { bytes_.reserve(length); }
  std::span<char> next_block(std::size_t max) override {
    offered_ = bytes_.size();
    bytes_.resize(offered_ + max);
    return {bytes_.data() + offered_, max};
  }
  void commit(std::size_t written) override { bytes_.resize(offered_ + written); }
  [[nodiscard]] std::string& bytes() { return bytes_; }

 private:
  std::string bytes_;
  std::size_t offered_ = 0;
};

// Where a cut of these bytes splits no UTF-8 sequence and no CRLF: an incomplete sequence at
// the end and a CR that may have its LF in what follows are left to the rest.
std::size_t whole_characters_end(std::string_view bytes) {
  std::size_t end = bytes.size();
  std::size_t lead = end;
  while (lead > 0 && end - lead < 4 &&
         (static_cast<unsigned char>(bytes[lead - 1]) & 0xC0) == 0x80) {
    --lead;
  }
  if (lead > 0) {
    const auto first = static_cast<unsigned char>(bytes[lead - 1]);
    const std::size_t length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
    if (end - (lead - 1) < length) {
      end = lead - 1;
    }
  }
  if (end > 0 && bytes[end - 1] == '\r') {
    --end;
  }
  return end;
}

}  // namespace

FirstPart read_first_part(const ViewToRead& read, std::size_t bytes) {
  StringSink sink;
  const std::size_t limit = std::min(read.limit, bytes);
  const std::optional<std::size_t> fault_at = read_view_text(read.view, limit, limit, sink);
  std::string_view text = sink.bytes();
  FirstPart part;
  part.whole = read.limit <= bytes || text.size() < limit;
  if (part.whole) {
    part.fault_at = fault_at;
  } else {
    text = text.substr(0, whole_characters_end(text));
  }
  part.text = document::Document::from_bytes(
      text::is_utf8(text) ? text::Encoding::kUtf8 : text::Encoding::kWindows1251, text);
  return part;
}

document::Document read_rest(const ViewToRead& read, std::size_t first_size,
                             const std::atomic<bool>& stop, std::optional<std::size_t>& fault_at) {
  DocumentSink sink(&stop);
  fault_at = read_view_text(read.view, read.limit, SIZE_MAX, sink);
  document::Document whole = sink.finish();
  // The file may have changed under the first part meanwhile; what was read first stays, and
  // the rest starts where it ended.
  if (whole.size_bytes() <= first_size || !whole.is_char_boundary(first_size)) {
    return document::Document(whole.encoding());
  }
  document::Document rest = whole.snapshot();
  (void)rest.erase(0, first_size);
  rest.clear_history();
  return rest;
}

}  // namespace filemap::app
