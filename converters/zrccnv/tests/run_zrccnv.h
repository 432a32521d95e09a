// Runs build/bin/zrccnv in a folder and collects its exit status and output.
#pragma once

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <signal.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace zrccnv::test {

struct RunResult {
  int status = -1; // exit status as the shell sees it, or 128 + signal
  std::string out;
  std::string err;
};

inline std::string readAll(const std::filesystem::path &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void writeAll(const std::filesystem::path &path, std::string_view text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// The programs' folder: ORX_BIN_DIR, else bin/ beside the tests' folder.
inline std::filesystem::path binDir() {
  if (const char *dir = std::getenv("ORX_BIN_DIR"))
    return dir;
  return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "bin";
}

inline std::filesystem::path binary() { return binDir() / "zrccnv"; }

inline std::filesystem::path sourceDir() { return ZRCCNV_TEST_SOURCE_DIR; }

// A fresh folder below the test's temporary folder.
inline std::filesystem::path freshDir(const std::string &name) {
  const char *tmp = std::getenv("ORX_TEST_TMPDIR");
  std::filesystem::path dir =
      std::filesystem::path(tmp != nullptr ? tmp : "/tmp") / ("zrccnv-" + name);
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

// Runs zrccnv with ARGS in DIR, feeding STDIN_TEXT; a run longer than
// TIMEOUT_SECONDS is killed (status 128 + SIGKILL).
inline RunResult runZrccnv(const std::filesystem::path &dir, const std::vector<std::string> &args,
                           const std::string &stdinText = "", unsigned timeoutSeconds = 20) {
  std::filesystem::path in = dir / ".stdin", out = dir / ".stdout", err = dir / ".stderr";
  writeAll(in, stdinText);
  std::string program = binary().string();
  pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(dir.c_str()) != 0)
      ::_exit(126);
    int fdIn = ::open(in.c_str(), O_RDONLY);
    int fdOut = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int fdErr = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(fdIn, 0);
    ::dup2(fdOut, 1);
    ::dup2(fdErr, 2);
    ::alarm(timeoutSeconds);
    // A sanitizer report must not look like the program's own failure status.
    ::setenv("ASAN_OPTIONS", "exitcode=99", 1);
    ::setenv("UBSAN_OPTIONS", "exitcode=99:print_stacktrace=1", 1);
    std::vector<char *> argv;
    argv.push_back(program.data());
    std::vector<std::string> copy = args;
    for (std::string &a : copy)
      argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    std::string why = "cannot run " + program + "\n";
    (void)!::write(2, why.data(), why.size());
    ::_exit(127);
  }
  int wstatus = 0;
  ::waitpid(pid, &wstatus, 0);
  RunResult result;
  result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  result.out = readAll(out);
  result.err = readAll(err);
  return result;
}

} // namespace zrccnv::test
