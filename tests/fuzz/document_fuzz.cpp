// The document store driven by whatever operations the fuzzer makes up, compared after every one
// with a plain string. A difference aborts, which libFuzzer reports with the input that made it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

#include "tests/document/model.h"

namespace {

using filemap::document::Document;
using filemap::document::Loader;
using filemap::document::Step;
using filemap::document::testing::Model;
using filemap::document::testing::Operation;
using filemap::text::Encoding;

class Input {
 public:
  explicit Input(std::string_view bytes) : bytes_(bytes) {}
  [[nodiscard]] bool empty() const { return bytes_.empty(); }
  std::uint8_t byte() {
    if (bytes_.empty()) {
      return 0;
    }
    const auto b = static_cast<std::uint8_t>(bytes_.front());
    bytes_.remove_prefix(1);
    return b;
  }
  std::string_view take(std::size_t n) {
    const std::string_view taken = bytes_.substr(0, n);
    bytes_.remove_prefix(taken.size());
    return taken;
  }

 private:
  std::string_view bytes_;
};

// UTF-8 documents take only valid UTF-8: the fuzzer's bytes become characters of every length.
std::string characters(std::string_view raw, Encoding encoding) {
  if (encoding == Encoding::kWindows1251) {
    return std::string(raw);
  }
  static const char* const kCharacters[] = {"a", "Z", " ", "\r", "\n", "ж", "Ё", "€", "😀", "ß"};
  std::string out;
  for (const char c : raw) {
    out += kCharacters[static_cast<unsigned char>(c) % std::size(kCharacters)];
  }
  return out;
}

void require(const std::string& fault, int step) {
  if (!fault.empty()) {
    std::fprintf(stderr, "step %d: %s\n", step, fault.c_str());
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input input(std::string_view(reinterpret_cast<const char*>(data), size));
  const Encoding encoding = input.byte() % 2 == 0 ? Encoding::kUtf8 : Encoding::kWindows1251;
  const std::string initial = characters(input.take(input.byte()), encoding);
  Loader loader(encoding, input.byte() % 2 == 0 ? initial.size() : 0);
  for (std::string_view rest = initial; !rest.empty();) {
    const std::size_t block = 1 + input.byte() % 16;
    const std::string_view part = rest.substr(0, block);
    loader.append(part);
    rest.remove_prefix(part.size());
  }
  Document document = loader.finish();
  Model model(initial);
  require(filemap::document::testing::mismatch(document, model.text()), -1);
  for (int step = 0; !input.empty(); ++step) {
    const std::uint8_t code = input.byte();
    const auto operation = static_cast<Operation>(code % 8);
    const Step grouping = (code & 0x80) != 0 ? Step::kMergeWithPrevious : Step::kNew;
    const std::size_t text_size = model.text().size();
    const std::size_t a = input.byte() * (text_size + 1) / 256;
    const std::size_t b = a + input.byte() % 8;
    const std::string bytes = characters(input.take(input.byte() % 8), encoding);
    require(filemap::document::testing::apply(document, model, operation, a, std::min(b, text_size),
                                              bytes, grouping),
            step);
    // Positions inside a character are refused and change nothing.
    const std::size_t probe = input.byte() * (model.text().size() + 1) / 256;
    if (!document.is_char_boundary(probe)) {
      bool refused = false;
      try {
        (void)document.insert(probe, "x");
      } catch (const std::invalid_argument&) {
        refused = true;
      }
      if (!refused) {
        require("an edit inside a character was taken", step);
      }
      require(filemap::document::testing::mismatch(document, model.text()), step);
    }
  }
  return 0;
}
