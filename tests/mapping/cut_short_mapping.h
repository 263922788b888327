// A file mapped whole and then cut short behind the mapping's back, as another process may do:
// its pages past the new end raise SIGBUS when touched.
#pragma once

#include <cstddef>
#include <string>

#include "probes.h"

namespace filemap::testing {

class CutShortMapping {
 public:
  // Maps a file of `length` bytes without a zero byte, then cuts the file to `cut_to` bytes.
  CutShortMapping(const TempFolder& folder, std::size_t length, std::size_t cut_to);
  ~CutShortMapping();
  CutShortMapping(const CutShortMapping&) = delete;
  CutShortMapping& operator=(const CutShortMapping&) = delete;

  [[nodiscard]] const char* view() const { return view_; }
  // The file's bytes before it was cut.
  [[nodiscard]] const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
  const char* view_ = nullptr;
};

}  // namespace filemap::testing
