// The floors of the long road, where GTK's text view cannot be one: what map and read, a case
// button and save cannot do without, each into memory taken fresh (plain and huge pages, the
// faster counts), the best of a few runs. A cold read finds none of the file's pages cached.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include "mapping/unique_fd.h"
#include "road/road.h"

namespace filemap::bench::road {
namespace {

constexpr int kTries = 3;

std::size_t file_size(const std::string& path) {
  const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  const off_t size = fd ? ::lseek(fd.get(), 0, SEEK_END) : -1;
  if (size < 0) {
    fail("cannot open " + path);
  }
  return static_cast<std::size_t>(size);
}

// The least of the runs, each given fresh memory of both kinds in turn.
template <typename Run>
double best_ms(Run run) {
  double best = std::numeric_limits<double>::infinity();
  for (int i = 0; i < kTries; ++i) {
    for (const Pages pages : {Pages::kSmall, Pages::kHuge}) {
      best = std::min(best, run(pages));
    }
  }
  return best;
}

// Call after call: one read(2) moves at most about 2 GiB.
void read_into(int fd, char* into, std::size_t size, const std::string& path) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t got = ::read(fd, into + done, size - done);
    if (got <= 0) {
      fail("cannot read " + path);
    }
    done += static_cast<std::size_t>(got);
  }
}

double read_ms(const std::string& path, std::size_t size, Pages pages, bool cold = false) {
  if (cold) {
    drop_file_pages(path);
  }
  const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  const auto start = Clock::now();
  const FreshMemory memory = fresh_memory(size, pages);
  read_into(fd.get(), memory.get(), size, path);
  return ms_between(start, Clock::now());
}

double copy_ms(const char* bytes, std::size_t size, Pages pages) {
  const auto start = Clock::now();
  const FreshMemory memory = fresh_memory(size, pages);
  std::memcpy(memory.get(), bytes, size);
  benchmark::DoNotOptimize(memory.get());
  benchmark::ClobberMemory();
  return ms_between(start, Clock::now());
}

double write_ms(const std::string& path, const char* bytes, std::size_t size) {
  const std::string copy = path + ".floor";
  const auto start = Clock::now();
  {
    const UniqueFd fd(::open(copy.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    std::size_t done = 0;
    while (fd && done < size) {
      const ssize_t put = ::write(fd.get(), bytes + done, size - done);
      if (put <= 0) {
        break;
      }
      done += static_cast<std::size_t>(put);
    }
    if (done != size || ::fdatasync(fd.get()) != 0) {
      fail("cannot write " + copy);
    }
  }
  const double ms = ms_between(start, Clock::now());
  ::unlink(copy.c_str());
  return ms;
}

}  // namespace

void drive_bare_floor(const Scenario& scenario) {
  const std::string& path = scenario.path;
  const std::size_t size = file_size(path);
  const bool behind = scenario.behind != Behind::kNone;
  // Each a step of its own: a few reads of a few GB from the device take a while.
  begin_step("floor.read", std::chrono::seconds(60));
  report("show.frame", best_ms([&](Pages pages) { return read_ms(path, size, pages); }));
  if (behind) {
    begin_step("floor.cold", std::chrono::seconds(300));
    report("show.cold", best_ms([&](Pages pages) { return read_ms(path, size, pages, true); }));
    load_file_pages(path);
  }
  // The bytes to copy and write, read once untimed.
  const FreshMemory bytes = fresh_memory(size, Pages::kSmall);
  {
    const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    read_into(fd.get(), bytes.get(), size, path);
  }
  begin_step("floor.copy", std::chrono::seconds(60));
  report("upper.frame", best_ms([&](Pages pages) { return copy_ms(bytes.get(), size, pages); }));
  if (behind) {
    return;
  }
  double best_write = std::numeric_limits<double>::infinity();
  for (int i = 0; i < kTries; ++i) {
    best_write = std::min(best_write, write_ms(path, bytes.get(), size));
  }
  report("save.frame", best_write);
}

}  // namespace filemap::bench::road
