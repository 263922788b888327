/*
 * Reads the process's own memory figure from procfs word by word, and builds a document by filling
 * a loader's blocks in turn.
 */
#include <algorithm>
#include <cstring>
#include <fstream>
#include <span>
#include <string>

#include "support/support.h"

namespace filemap::bench {

double rss_anon_mib() {
  std::ifstream status("/proc/self/status");
  std::string word;
  while (status >> word) {
    if (word == "RssAnon:") {
      double kilobytes = 0;
      status >> kilobytes;
      return kilobytes / 1024;
    }
  }
  return 0;
}

document::Document load_in_blocks(const std::string& bytes, text::Encoding encoding) {
  // Map and read copies the view in blocks of this size.
  constexpr std::size_t kBlock = std::size_t{4} << 20;
  document::Loader loader(encoding, bytes.size());
  // 10 MiB goes in as 4, 4 and 2 MiB. Each step advances by the size of the block handed out;
  // empty input goes straight to finish().
  for (std::size_t done = 0; done < bytes.size();) {
    const std::span<char> block = loader.next_block(std::min(kBlock, bytes.size() - done));
    std::memcpy(block.data(), bytes.data() + done, block.size());
    loader.commit(block.size());
    done += block.size();
  }
  return loader.finish();
}

}  // namespace filemap::bench
