// The CPU time (and peak memory) a program takes on an input and on one twice its size, so
// that a benchmark tells a linear or n log n growth from a quadratic one, or a bounded memory
// from one that grows with the input. The time is the child's own (wait4), so
// other work on the machine slows both runs alike instead of adding to one of them.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <utility>
#include <vector>

extern char **environ;

namespace doubling {

// A finished run: its exit status (-1 when it did not exit), its user and system seconds and
// its peak resident memory in KiB.
struct Run {
  int status = -1;
  double seconds = 0;
  long peak_kib = 0;
};

// Runs ARGV with standard input from IN and standard output to OUT ("/dev/null" to drop it),
// in the folder DIR when one is given.
inline Run run(const std::vector<std::string> &argv, const std::string &in, const std::string &out,
               const std::string &dir = "") {
  std::vector<std::string> args = argv;
  std::vector<char *> raw;
  for (std::string &a : args)
    raw.push_back(a.data());
  raw.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
  ::posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (!dir.empty())
    ::posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  pid_t pid = 0;
  Run result;
  int started = ::posix_spawn(&pid, raw[0], &actions, nullptr, raw.data(), environ);
  ::posix_spawn_file_actions_destroy(&actions);
  if (started != 0)
    return result;
  int status = 0;
  rusage usage{};
  if (::wait4(pid, &status, 0, &usage) != pid)
    return result;
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.seconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                   static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  result.peak_kib = usage.ru_maxrss;
  return result;
}

// The fastest of TRIES runs of ONE (a run on an input of a given size), so that a pause of the
// machine does not count; status -1 unless every run ended alike.
inline Run fastest(const std::function<Run()> &one, int tries = 5) {
  Run best = one();
  for (int i = 1; i < tries; ++i) {
    Run again = one();
    if (again.status != best.status)
      best.status = -1;
    best.seconds = std::min(best.seconds, again.seconds);
    best.peak_kib = std::min(best.peak_kib, again.peak_kib);
  }
  return best;
}

// The fastest of TRIES runs each of SMALL and LARGE, taken in turns, so that a load that comes
// and goes on the machine weighs on both sizes alike rather than on the one run while it lasts.
inline std::pair<Run, Run> fastest_in_turns(const std::function<Run()> &small,
                                            const std::function<Run()> &large, int tries = 5) {
  std::pair<Run, Run> best{small(), large()};
  for (int i = 1; i < tries; ++i) {
    for (auto [one, kept] : {std::pair{&small, &best.first}, std::pair{&large, &best.second}}) {
      Run again = (*one)();
      if (again.status != kept->status)
        kept->status = -1;
      kept->seconds = std::min(kept->seconds, again.seconds);
      kept->peak_kib = std::min(kept->peak_kib, again.peak_kib);
    }
  }
  return best;
}

// Prints one benchmark line: NAME's CPU seconds and peak memory on N items and on twice as many,
// and the two ratios. False (and says so) when a run did not end with status EXPECTED.
inline bool print_growth(const std::string &name, long n, const std::pair<Run, Run> &runs,
                         int expected = 0) {
  const auto &[small, large] = runs;
  if (small.status != expected || large.status != expected) {
    std::fprintf(stderr, "%s: a run ended with status %d, then %d\n", name.c_str(), small.status,
                 large.status);
    return false;
  }
  std::printf("%-28s %8ld: %8.3f s %8ld KiB  %8ld: %8.3f s %8ld KiB  time ratio %.2f  memory "
              "ratio %.2f\n",
              name.c_str(), n, small.seconds, small.peak_kib, 2 * n, large.seconds, large.peak_kib,
              small.seconds > 0 ? large.seconds / small.seconds : 0.0,
              small.peak_kib > 0 ? static_cast<double>(large.peak_kib) / small.peak_kib : 0.0);
  std::fflush(stdout);
  return true;
}

// A growth benchmark's arguments: `--scale FACTOR` multiplies its sizes, `--tries N` is the runs
// of each size it takes the fastest of, and for a benchmark that judges its doublings
// `--limit RATIO` the time ratio a doubling may reach (0: none is judged).
struct Arguments {
  double scale = 1;
  int tries = 5;
  int exit = -1;    // the status to end with at once (a refusal, or --help), else -1
  double limit = 0; // the most a doubling may cost, 0 for no judgement
};

// The arguments of the benchmark NAME; the usage on standard output when asked for, on standard
// error when refused. A LIMIT above 0 makes the benchmark judge its doublings by that ratio
// unless `--limit` says otherwise.
inline Arguments arguments(int argc, char **argv, const char *name, int tries, double limit = 0) {
  Arguments given;
  given.tries = tries;
  given.limit = limit;
  for (int i = 1; i < argc && given.exit < 0; ++i) {
    const std::string arg = argv[i];
    if (arg == "--scale" && i + 1 < argc)
      given.scale = std::atof(argv[++i]);
    else if (arg == "--tries" && i + 1 < argc)
      given.tries = std::atoi(argv[++i]);
    else if (arg == "--limit" && limit > 0 && i + 1 < argc)
      given.limit = std::atof(argv[++i]);
    else
      given.exit = arg == "--help" ? 0 : 2;
  }
  if (given.exit < 0 && (given.scale <= 0 || given.tries < 1 || given.limit < 0)) {
    std::fprintf(stderr, "%s: the scale and the tries must be positive, the limit not negative\n",
                 name);
    given.exit = 2;
    return given;
  }
  if (given.exit >= 0)
    std::fprintf(given.exit == 0 ? stdout : stderr, "usage: %s [--scale FACTOR] [--tries N]%s\n",
                 name, limit > 0 ? " [--limit RATIO]" : "");
  return given;
}

// False (and says so) when the larger of RUNS took more than LIMIT times the smaller's CPU
// time; a LIMIT of 0 judges nothing.
inline bool within_limit(const std::string &name, long n, const std::pair<Run, Run> &runs,
                         double limit) {
  if (limit <= 0 || runs.first.seconds <= 0)
    return true;
  const double ratio = runs.second.seconds / runs.first.seconds;
  if (ratio <= limit)
    return true;
  std::fprintf(stderr, "%s: from %ld to %ld the time grew %.2f times, more than %.2f\n",
               name.c_str(), n, 2 * n, ratio, limit);
  return false;
}

// A new folder for a benchmark's files, under TMPDIR or /tmp; empty (and says why) when it
// cannot be made.
inline std::string new_folder(const char *name) {
  const char *tmp = std::getenv("TMPDIR");
  std::string dir =
      (tmp != nullptr && *tmp != '\0' ? std::string(tmp) : "/tmp") + "/" + name + "_XXXXXX";
  if (::mkdtemp(dir.data()) == nullptr) {
    std::perror(dir.c_str());
    return "";
  }
  return dir;
}

} // namespace doubling
