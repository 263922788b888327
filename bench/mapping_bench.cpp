// Map and read, and save, as the window runs them, beside what the kernel needs at the least.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/document_sink.h"
#include "document/document.h"
#include "mapping/mapped_file.h"
#include "mapping/write_all.h"
#include "support/support.h"

namespace filemap::bench {
namespace {

bool read_full(int fd, char* buffer, std::size_t size) {
  while (size > 0) {
    const ssize_t got = ::read(fd, buffer, size);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got <= 0) {
      return false;
    }
    buffer += got;
    size -= static_cast<std::size_t>(got);
  }
  return true;
}

// The open, create mapping and map and read buttons in a row, into the memo's document, then the
// close button.
void open_map_read_close(benchmark::State& state, const std::string& path, std::size_t size) {
  for (auto _ : state) {
    MappedFileState file;
    const bool opened = open_file(file, path).has_value();
    const bool mapped = opened && create_mapping(file).outcome == CreateMappingOutcome::kCreated;
    app::DocumentSink sink;
    const bool read = mapped && map_and_read(file, sink);
    const document::Document text = sink.finish();
    benchmark::DoNotOptimize(text.size_bytes());
    close_all(file);
    if (!read || text.size_bytes() != size) {
      state.SkipWithError("map and read did not give the whole file");
      break;
    }
  }
}

// The floor: a buffer taken fresh each time, as map and read must take its text, and filled by
// one read(2).
void read_whole(benchmark::State& state, const std::string& path, std::size_t size, Pages pages) {
  for (auto _ : state) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat status {};
    const bool sized = fd >= 0 && ::fstat(fd, &status) == 0;
    const auto length = static_cast<std::size_t>(sized ? status.st_size : 0);
    const auto buffer = fresh_memory(length, pages);
    const bool read = sized && read_full(fd, buffer.get(), length);
    benchmark::DoNotOptimize(buffer.get());
    if (fd >= 0) {
      ::close(fd);
    }
    if (!read || length != size) {
      state.SkipWithError("read(2) did not give the whole file");
      break;
    }
  }
}

std::string read_back(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The save button's road: the memo's document written piece by piece.
void save(benchmark::State& state, const std::string& path, const std::string& bytes) {
  document::Loader loader(bytes.size());
  loader.append(bytes);
  const document::Document text = loader.finish();
  MappedFileState file;
  if (!open_file(file, path)) {
    state.SkipWithError("open failed");
  }
  const auto pieces = [&text](const auto& take) {
    text.for_each_piece(0, text.size_bytes(), take);
  };
  for (auto _ : state) {
    if (save_text(file, text.size_bytes(), pieces) != SaveOutcome::kWritten) {
      state.SkipWithError("save did not write the whole text");
      break;
    }
  }
  close_all(file);
}

// The floor of a save that is on the device when it returns: one write(2) and one fdatasync(2).
void write_whole(benchmark::State& state, const std::string& path, const std::string& text) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) {
    state.SkipWithError("open failed");
  }
  for (auto _ : state) {
    if (::lseek(fd, 0, SEEK_SET) != 0 || write_all(fd, text) != text.size() ||
        ::fdatasync(fd) != 0) {
      state.SkipWithError("write(2) and fdatasync(2) did not take the whole text");
      break;
    }
  }
  if (fd >= 0) {
    ::close(fd);
  }
}

std::string mib(std::size_t size) {
  return std::to_string(size / kMiB) + " MiB";
}
std::string mib_name(std::size_t size) {
  return std::to_string(size / kMiB) + "MiB";
}

// The sizes to measure, in MiB: FILEMAP_BENCH_MIB="64,1024" (the default), so that a quick run
// can take less.
std::vector<std::size_t> sizes_to_measure() {
  const char* list = std::getenv("FILEMAP_BENCH_MIB");
  std::string text = list != nullptr ? list : "64,1024";
  std::vector<std::size_t> sizes;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t comma = std::min(text.find(',', at), text.size());
    sizes.push_back(std::stoul(text.substr(at, comma - at)) * kMiB);
    at = comma + 1;
  }
  return sizes;
}

std::uint64_t anonymous_bytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("RssAnon:", 0) == 0) {
      return std::stoull(line.substr(8)) << 10;
    }
  }
  return 0;
}

// The process's anonymous memory that the memo's document of a mapped file adds, in MB over the
// file's own size.
std::string memory_after_map_and_read(const std::string& path, std::size_t size) {
  const std::uint64_t before = anonymous_bytes();
  MappedFileState file;
  app::DocumentSink sink;
  const bool read = open_file(file, path).has_value() &&
                    create_mapping(file).outcome == CreateMappingOutcome::kCreated &&
                    map_and_read(file, sink);
  const document::Document text = sink.finish();
  const std::uint64_t after = anonymous_bytes();
  close_all(file);
  if (!read) {
    return "map and read failed";
  }
  const double ratio = static_cast<double>(after - before) / static_cast<double>(size);
  char line[160];
  std::snprintf(line, sizeof line, "%.3fx the file (%+.1f MB over it; target <= 1.05x + 64 MB)",
                ratio, (static_cast<double>(after - before) - static_cast<double>(size)) / 1e6);
  return line;
}

struct Kind {
  const char* name;
  Lines lines;
};

int run(int argc, char** argv) {
  const TempFolder scratch;
  std::vector<Figure> figures;
  std::vector<std::string> notes;

  const Kind kinds[] = {{"ASCII lines", Lines::kLatin},
                        {"windows-1251 Cyrillic", Lines::kCyrillic1251},
                        {"UTF-8 Cyrillic", Lines::kCyrillicUtf8}};
  const std::vector<std::size_t> sizes = sizes_to_measure();
  for (const Kind& kind : kinds) {
    // A bigger file is its first 64 MiB written again and again: the content does not matter.
    const std::string sample = sample_lines(kind.lines, 64 * kMiB);
    for (const std::size_t size : sizes) {
      const std::string title = std::string(kind.name) + ", " + mib(size);
      const std::uint64_t needed = 2 * size + 64 * kMiB;
      if (scratch.free_bytes() < needed) {
        notes.push_back(title + " skipped: " + std::to_string(scratch.free_bytes() / kMiB) +
                        " MiB free in /tmp, " + std::to_string(needed / kMiB) + " MiB needed");
        continue;
      }
      const std::string name = std::to_string(static_cast<int>(kind.lines)) + "-" + mib_name(size);
      const std::string path = scratch.file("lines-" + name + ".txt");
      if (size <= sample.size()) {
        write_file(path, std::string_view(sample).substr(0, size));
      } else {
        write_file(path, sample, size / sample.size());
      }
      const std::string group = "map_read/" + name;
      add(group + "/ours",
          [=](benchmark::State& state) { open_map_read_close(state, path, size); });
      add(group + "/read(2)",
          [=](benchmark::State& state) { read_whole(state, path, size, Pages::kSmall); });
      add(group + "/read(2)+THP",
          [=](benchmark::State& state) { read_whole(state, path, size, Pages::kHuge); });
      figures.push_back({"map and read, " + title,
                         group + "/ours",
                         {group + "/read(2)", group + "/read(2)+THP"},
                         size >= 64 * kMiB ? 0.2 : kNoTarget});
      notes.push_back("anonymous memory after map and read, " + title + ": " +
                      memory_after_map_and_read(path, size));

      // The save's text is the whole file, read in as map and read reads it.
      const std::string saved = scratch.file("save-" + name + ".txt");
      write_file(saved, "");
      const std::string save_group = "save/" + name;
      add(save_group + "/ours", [=](benchmark::State& state) {
        const std::string bytes = read_back(path);
        save(state, saved, bytes);
      });
      add(save_group + "/write(2)+fdatasync", [=](benchmark::State& state) {
        const std::string bytes = read_back(path);
        write_whole(state, saved, bytes);
      });
      figures.push_back(
          {"save, " + title, save_group + "/ours", {save_group + "/write(2)+fdatasync"}, 1.2});
    }
  }

  // One line with no break, as long as a file of lines: map and read does not care.
  for (const std::size_t size : {5 * kMiB, 50 * kMiB}) {
    const std::string path = scratch.file("one-line-" + mib_name(size) + ".txt");
    write_file(path, std::string(size, 'w'));
    const std::string group = "map_read/one-line-" + mib_name(size);
    add(group + "/ours", [=](benchmark::State& state) { open_map_read_close(state, path, size); });
    add(group + "/read(2)",
        [=](benchmark::State& state) { read_whole(state, path, size, Pages::kSmall); });
    add(group + "/read(2)+THP",
        [=](benchmark::State& state) { read_whole(state, path, size, Pages::kHuge); });
    figures.push_back({"map and read, one line of " + mib(size),
                       group + "/ours",
                       {group + "/read(2)", group + "/read(2)+THP"},
                       0.2});
  }

  return run_and_report(argc, argv, figures, notes);
}

}  // namespace
}  // namespace filemap::bench

// Caught so that the temporary folder and its big files go away on a failure too.
int main(int argc, char** argv) {
  try {
    return filemap::bench::run(argc, argv);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "mapping_bench: %s\n", error.what());
    return 1;
  }
}
