// dbgdiff_session_bench: the wall time of a whole debugging session, from
// its start to the program's first stop and through the stops of a script
// with their locals, under the debugger engine and under gdb on
// qemu-i386's stub, taken in turns in one run.
//
// Each side is a fresh process that starts its own qemu-i386: the engine's
// is this program again (--engine-side), which loads the engine library and
// drives it as dbgdiff does; gdb's is `gdb -batch` with the script's
// actions as commands (a stop's locals: info args and info locals) against
// `qemu-i386 -g`. The engine's first start, with a configuration folder of
// its own, makes the program's twin and is reported apart; the runs after it
// find the twin made.
//
// On the development machine (15 cores, shared, load 40 to 60), with
// tools/dbgdiff/corpus/tinycc/session.stops on the Tiny C Compiler: the
// engine 0.18-0.20 s, gdb 0.19-0.27 s, engine/gdb 0.71-0.87 (median of seven
// runs); the first start, which makes the twin, 0.19-0.25 s. Before the
// source-and-disassembly view kept each file's lines and the program's code
// came from its file instead of the stub: 0.47 s against 0.22 s.
#include "engine_side.hpp"
#include "gdb_side.hpp"
#include "stop_script.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char *usage =
    "usage: dbgdiff_session_bench [--runs N] PROGRAM SCRIPT\n"
    "Runs the dbgdiff stop SCRIPT on PROGRAM (an i386 ELF program built with gcc -m32 -g)\n"
    "under the debugger engine and under gdb on qemu-i386, each side starting its own\n"
    "emulator, N times each in turns (default 5), and prints each side's wall time, their\n"
    "medians and the median of the pair-by-pair ratios (engine over gdb). The engine's first\n"
    "session, which makes the program's twin, is printed apart.\n";

double since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Runs WORDS in FOLDER with VARIABLES added to the environment, output to
// LOG; its exit status, -1 when it did not start.
int run(const std::vector<std::string> &words, const std::string &folder,
        const std::vector<std::string> &variables, const std::string &log) {
  std::vector<std::string> environment = variables;
  for (char **each = environ; *each != nullptr; ++each) {
    const std::string variable = *each;
    const std::string name = variable.substr(0, variable.find('=') + 1);
    if (std::none_of(variables.begin(), variables.end(),
                     [&](const std::string &v) { return v.rfind(name, 0) == 0; }))
      environment.push_back(variable);
  }
  std::vector<char *> argv, envp;
  std::vector<std::string> owned_words = words;
  for (std::string &word : owned_words)
    argv.push_back(word.data());
  argv.push_back(nullptr);
  for (std::string &variable : environment)
    envp.push_back(variable.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&files, 1, 2);
  posix_spawn_file_actions_addchdir_np(&files, folder.c_str());
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &files, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&files);
  if (spawned != 0)
    return -1;
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string text_of(const std::string &path) {
  std::ifstream in(path);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

size_t stops_of(const dbgdiff::Stop_Script &script) {
  return size_t(
      std::count_if(script.actions.begin(), script.actions.end(), [](const dbgdiff::Action &a) {
        return a.kind == dbgdiff::Action::Kind::stop;
      }));
}

// The script's actions as gdb commands.
std::vector<std::string> gdb_commands(const dbgdiff::Stop_Script &script) {
  using Kind = dbgdiff::Action::Kind;
  std::vector<std::string> commands = {"set print elements 64", "set confirm off"};
  for (const dbgdiff::Action &action : script.actions) {
    const std::string count = action.text.empty() ? "" : " " + action.text;
    switch (action.kind) {
    case Kind::breakpoint:
      commands.push_back("break " + action.text +
                         (action.condition.empty() ? "" : " if " + action.condition));
      break;
    case Kind::clear:
      commands.push_back("clear " + action.text);
      break;
    case Kind::run:
      commands.push_back("continue" + count);
      break;
    case Kind::step:
      commands.push_back("step" + count);
      break;
    case Kind::next:
      commands.push_back("next" + count);
      break;
    case Kind::finish:
      commands.push_back("finish");
      break;
    case Kind::locals:
      commands.push_back("info args");
      commands.push_back("info locals");
      break;
    case Kind::print:
      commands.push_back("print " + action.text);
      break;
    case Kind::backtrace:
      commands.push_back("backtrace");
      break;
    case Kind::frame:
      commands.push_back("frame " + action.text);
      break;
    case Kind::stop:
      break;
    }
  }
  commands.push_back("kill");
  return commands;
}

// One session under the engine in this process: 0 when it reached every stop.
int engine_side(const std::string &folder, const std::string &program, const std::string &path) {
  std::string error;
  const dbgdiff::Stop_Script script = dbgdiff::read_stop_script(path, error);
  if (!error.empty()) {
    std::cerr << "dbgdiff_session_bench: " << error << "\n";
    return 2;
  }
  const auto result = dbgdiff::run_under_engine(program, script, folder, false);
  for (const std::string &failure : result.failures)
    std::cerr << failure << "\n";
  size_t reached = 0;
  for (const auto &[label, stop] : result.stops)
    reached += !stop.place.function.empty() && stop.locals_asked ? 1 : 0;
  std::cout << "stops " << reached << "\n";
  return result.failures.empty() && reached == stops_of(script) ? 0 : 1;
}

struct Bench {
  std::string self, program, script_path, folder, base;
  dbgdiff::Stop_Script script;
  int serial = 0;

  // The seconds of one engine session with the configuration folder CONFIG.
  double engine(const std::string &config) {
    const std::string log = base + "/engine.log";
    const auto start = Clock::now();
    const int status = run({self, "--engine-side", folder, program, script_path}, folder,
                           {"ORX_CONFIG_DIR=" + config, "ORX_OBJECT_NAMESPACE=session-bench-" +
                                                            std::to_string(::getpid()) + "-" +
                                                            std::to_string(++serial)},
                           log);
    const double seconds = since(start);
    if (status != 0)
      throw std::runtime_error("the engine's session failed (status " + std::to_string(status) +
                               "):\n" + text_of(log));
    return seconds;
  }

  // The seconds of one gdb session, its qemu-i386 started by it.
  double gdb() {
    const dbgdiff::Socket_Folder sockets(base);
    const std::string socket = (sockets.folder / "gdb.socket").string();
    std::vector<std::string> words = {"gdb", "-batch", "-nx"};
    words.insert(words.end(), {"-ex", "target remote " + socket});
    for (const std::string &command : gdb_commands(script))
      words.insert(words.end(), {"-ex", command});
    words.push_back(program);
    const std::string log = base + "/gdb.log";
    const auto start = Clock::now();
    std::string error;
    const pid_t emulator = dbgdiff::start_under_stub(program, script.arguments, folder, socket,
                                                     base + "/qemu.log", {}, error);
    if (emulator == 0)
      throw std::runtime_error(error);
    const int status = run(words, folder, {}, log);
    ::waitpid(emulator, nullptr, 0);
    const double seconds = since(start);
    const std::string said = text_of(log);
    // Each stop at a breakpoint: "Breakpoint N, FUNCTION (...".
    size_t hits = 0;
    std::istringstream lines(said);
    for (std::string line; std::getline(lines, line);)
      hits += line.rfind("Breakpoint ", 0) == 0 && line.find(", ") != std::string::npos;
    if (status != 0 || hits < stops_of(script))
      throw std::runtime_error("gdb's session failed (status " + std::to_string(status) + ", " +
                               std::to_string(hits) + " stops):\n" + said);
    return seconds;
  }
};

} // namespace

int main(int argc, char **argv) {
  if (argc == 5 && std::string(argv[1]) == "--engine-side")
    return engine_side(argv[2], argv[3], argv[4]);
  std::vector<std::string> positional;
  int runs = 5;
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    if (word == "--help" || word == "-h") {
      std::cout << usage;
      return 0;
    }
    if (word == "--runs" && i + 1 < argc) {
      runs = std::atoi(argv[++i]);
      if (runs < 1) {
        std::cerr << "dbgdiff_session_bench: --runs needs a number above 0\n" << usage;
        return 2;
      }
    } else if (word.rfind("-", 0) == 0) {
      std::cerr << "dbgdiff_session_bench: unknown option " << word << "\n" << usage;
      return 2;
    } else {
      positional.push_back(word);
    }
  }
  if (positional.size() != 2) {
    std::cerr << usage;
    return 2;
  }
  if (::access(positional[0].c_str(), R_OK) != 0) {
    std::cerr << "dbgdiff_session_bench: cannot read " << positional[0] << ": "
              << std::strerror(errno) << "\n";
    return 2;
  }
  Bench bench;
  std::string error;
  bench.script = dbgdiff::read_stop_script(positional[1], error);
  if (!error.empty()) {
    std::cerr << "dbgdiff_session_bench: " << error << "\n";
    return 2;
  }
  bench.script_path = std::filesystem::absolute(positional[1]).string();
  const char *tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/session-bench-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) {
    std::cerr << "dbgdiff_session_bench: cannot make a folder in " << pattern << "\n";
    return 2;
  }
  bench.base = pattern;
  bench.self = std::filesystem::read_symlink("/proc/self/exe").string();
  // One copy of the program for every run: its twin is found again by its
  // path, size and time.
  bench.folder = bench.base + "/run";
  std::filesystem::create_directories(bench.folder);
  bench.program = bench.folder + "/" + std::filesystem::path(positional[0]).filename().string();
  std::filesystem::copy_file(positional[0], bench.program);
  for (const auto &[file, source] : bench.script.files) {
    std::filesystem::path from = std::filesystem::path(bench.script.folder) / source;
    if (std::filesystem::path(source).is_relative() && !std::filesystem::exists(from))
      from = std::filesystem::path(positional[0]).parent_path() / source;
    const std::filesystem::path to = std::filesystem::path(bench.folder) / file;
    std::filesystem::create_directories(to.parent_path()); // NAME may hold folders
    std::filesystem::copy_file(from, to);
  }
  for (const std::string &made : bench.script.folders)
    std::filesystem::create_directories(std::filesystem::path(bench.folder) / made);
  const std::string config = bench.base + "/config";
  std::filesystem::create_directories(config);
  int status = 0;
  try {
    const double first = bench.engine(config);
    std::vector<double> ours, theirs, ratios;
    for (int i = 0; i < runs; ++i) {
      ours.push_back(bench.engine(config));
      theirs.push_back(bench.gdb());
      ratios.push_back(ours.back() / theirs.back());
      std::printf("run %d: engine %.3f s, gdb %.3f s, engine/gdb %.2f\n", i + 1, ours.back(),
                  theirs.back(), ratios.back());
    }
    std::printf("stops %zu\n", stops_of(bench.script));
    std::printf("engine, first start (twin made) %.3f s\n", first);
    std::printf("engine median %.3f s (%.3f to %.3f)\n", median(ours),
                *std::min_element(ours.begin(), ours.end()),
                *std::max_element(ours.begin(), ours.end()));
    std::printf("gdb median    %.3f s (%.3f to %.3f)\n", median(theirs),
                *std::min_element(theirs.begin(), theirs.end()),
                *std::max_element(theirs.begin(), theirs.end()));
    std::printf("engine/gdb %.2f (runs %.2f to %.2f)\n", median(ratios),
                *std::min_element(ratios.begin(), ratios.end()),
                *std::max_element(ratios.begin(), ratios.end()));
  } catch (const std::exception &failure) {
    std::cerr << "dbgdiff_session_bench: " << failure.what() << "\n";
    status = 1;
  }
  std::filesystem::remove_all(bench.base);
  return status;
}
