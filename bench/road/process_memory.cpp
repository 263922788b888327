/*
 * Gives anonymous resident memory in decimal megabytes: 100 MiB reads as 104.8576.
 */
#include "road/road.h"

namespace filemap::bench::road {

double rss_anon_mb() {
  const double mib = rss_anon_mib();
  if (mib == 0) {
    fail("no RssAnon in /proc/self/status");
  }
  return mib * 1024 * 1024 / 1e6;
}

}  // namespace filemap::bench::road
