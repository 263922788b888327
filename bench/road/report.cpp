/*
 * Writes the lines the parent process reads from the child's standard output: a key with a number,
 * or a line led by text, begin or error.
 */
#include <unistd.h>

#include <cstdio>

#include "road/road.h"

namespace filemap::bench::road {

// Flushed line by line: the parent times a step by when its lines arrive.
void report(std::string_view key, double value) {
  std::printf("%.*s %.3f\n", static_cast<int>(key.size()), key.data(), value);
  std::fflush(stdout);
}

void report_text(std::string_view key, std::string_view text) {
  // The key must be a single word, since the parent splits at whitespace; the text may hold spaces
  // but no newline.
  std::printf("text %.*s %.*s\n", static_cast<int>(key.size()), key.data(),
              static_cast<int>(text.size()), text.data());
  std::fflush(stdout);
}

void begin_step(std::string_view step, std::chrono::seconds own_length) {
  std::printf("begin %.*s %lld\n", static_cast<int>(step.size()), step.data(),
              static_cast<long long>(own_length.count()));
  std::fflush(stdout);
}

void fail(std::string_view why) {
  std::printf("error %.*s\n", static_cast<int>(why.size()), why.data());
  // _exit does not flush stdio, so the reason has to go out first.
  std::fflush(stdout);
  ::_exit(1);
}

}  // namespace filemap::bench::road
