/*
 * Finds the RssAnon: word in /proc/self/status and turns the kB figure after it into MB of
 * 1,000,000 bytes.
 */
#include <fstream>

#include "road/road.h"

namespace filemap::bench::road {

double rss_anon_mb() {
  std::ifstream status("/proc/self/status");
  std::string word;
  while (status >> word) {
    if (word == "RssAnon:") {
      double kilobytes = 0;
      status >> kilobytes;
      return kilobytes * 1024 / 1e6;
    }
  }
  fail("no RssAnon in /proc/self/status");
}

}  // namespace filemap::bench::road
