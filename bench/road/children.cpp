/*
 * Runs this same program again as a child process and turns the lines it prints into a ChildRun.
 * The child's standard output is a pipe; Listener cuts the stream into lines, files them by their
 * first word and moves a deadline forward with each one. When the pipe closes or the child is
 * silent too long, run_child kills it if need be, reaps it, and takes peak memory and exit status
 * from wait4.
 */
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <sstream>
#include <system_error>

#include "road/road.h"

namespace filemap::bench::road {
namespace {

// Runs in the forked child. The copy dup2 makes has no close-on-exec flag, so standard output
// survives the exec while the original pipe ends close.
[[noreturn]] void exec_self(int output, const std::vector<std::string>& arguments) {
  ::dup2(output, STDOUT_FILENO);
  std::vector<std::string> words{"/proc/self/exe"};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (std::string& word : words) {
    argv.push_back(word.data());
  }
  argv.push_back(nullptr);
  ::execv(argv.front(), argv.data());
  ::_exit(127);
}

// Reads the child's lines until it closes its output, or until it has been silent past the
// deadline of the step it is in.
class Listener {
 public:
  Listener(int input, std::chrono::seconds bound)
      : input_(input), bound_(bound), deadline_(Clock::now() + bound) {}

  // False when the child went silent for too long.
  bool listen(ChildRun& run) {
    for (;;) {
      // Rounds down, so less than 1 ms left counts as none.
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - Clock::now());
      if (left.count() <= 0) {
        run.cut[step_] = ms_between(step_start_, Clock::now());
        return false;
      }
      pollfd waiting{input_, POLLIN, 0};
      const int ready = ::poll(&waiting, 1, static_cast<int>(left.count()));
      if (ready < 0 && errno != EINTR) {
        throw std::system_error(errno, std::generic_category(), "poll");
      }
      // Here zero is a timeout and a negative value is EINTR; both go back to work out the time
      // left.
      if (ready <= 0) {
        continue;
      }
      char chunk[4096];
      const ssize_t got = ::read(input_, chunk, sizeof chunk);
      if (got < 0 && errno == EINTR) {
        continue;
      }
      if (got <= 0) {
        return true;
      }
      pending_.append(chunk, static_cast<std::size_t>(got));
      // A read may end in mid-line, so the unfinished tail waits in pending_ for its newline.
      for (std::size_t end; (end = pending_.find('\n')) != std::string::npos;) {
        take(pending_.substr(0, end), run);
        pending_.erase(0, end + 1);
      }
    }
  }

 private:
  void take(const std::string& line, ChildRun& run) {
    std::istringstream words(line);
    std::string key;
    words >> key;
    const auto now = Clock::now();
    deadline_ = now + bound_;
    if (key == "begin") {
      long long own_seconds = 0;
      words >> step_ >> own_seconds;
      step_start_ = now;
      // With a bound of 20 s, "begin keys 60" allows 80 s until the next line; that line then sets
      // the deadline to 20 s again.
      deadline_ += std::chrono::seconds(own_seconds);
    } else if (key == "error") {
      std::getline(words >> std::ws, run.failure);
    } else if (key == "text") {
      std::string name;
      words >> name;
      std::getline(words >> std::ws, run.texts[name]);
    } else {
      double value = 0;
      if (words >> value) {
        run.values[key] = value;
      }
    }
  }

  int input_;
  std::chrono::seconds bound_;
  Clock::time_point deadline_;
  // Names the time before the first begin line, so a child that hangs while starting is cut under
  // it.
  std::string step_ = "start";
  Clock::time_point step_start_ = Clock::now();
  std::string pending_;
};

}  // namespace

ChildRun run_child(const std::vector<std::string>& arguments, std::chrono::seconds bound) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) {
    throw std::system_error(errno, std::generic_category(), "pipe2");
  }
  std::fflush(stdout);
  const pid_t child = ::fork();
  if (child < 0) {
    throw std::system_error(errno, std::generic_category(), "fork");
  }
  if (child == 0) {
    exec_self(ends[1], arguments);
  }
  ::close(ends[1]);

  // The parent's copy of the write end had to be closed before listening, or read would never
  // report the end of the output.
  ChildRun run;
  Listener listener(ends[0], bound);
  const bool finished = listener.listen(run);
  if (!finished) {
    ::kill(child, SIGKILL);
  }
  ::close(ends[0]);
  int status = 0;
  rusage usage{};
  while (::wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  // Linux gives ru_maxrss in units of 1024 bytes: 100000 becomes 102.4 MB.
  run.peak_rss_mb = static_cast<double>(usage.ru_maxrss) * 1024 / 1e6;
  // A child stopped for silence shows up in run.cut instead, and a reason the child sent itself is
  // kept over its exit status.
  if (finished && run.failure.empty() && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
    run.failure = WIFSIGNALED(status) ? "killed by signal " + std::to_string(WTERMSIG(status))
                                      : "exit status " + std::to_string(WEXITSTATUS(status));
  }
  return run;
}

}  // namespace filemap::bench::road
