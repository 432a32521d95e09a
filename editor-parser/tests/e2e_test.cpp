// Runs lsdrive on every case folder under e2e/ and compares the dump and the call log
// with the golden files there.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// An unset variable gives an empty string, since a std::string must not be built from a null
// pointer.
std::string env(const char *name) {
  const char *v = std::getenv(name);
  return v ? v : "";
}

fs::path caseRoot() { return fs::path(env("ORX_SOURCE_DIR")) / "editor-parser/tests/e2e"; }

// A file that cannot be opened reads as empty, so a missing golden file shows up as a difference
// to any output that has text.
std::string readAll(const fs::path &p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string replaceAll(std::string s, const std::string &from, const std::string &to) {
  // The search goes on behind the inserted text, so a replacement that contains the searched text
  // is not replaced again; the searched text must not be empty.
  for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
  return s;
}

// Lines of a case file with @CASE@ standing for the case folder.
std::vector<std::string> lines(const fs::path &p, const fs::path &dir) {
  // A missing file gives no lines, which lets a case leave out its params or env file.
  std::vector<std::string> out;
  std::ifstream in(p);
  for (std::string l; std::getline(in, l);)
    if (!l.empty())
      out.push_back(replaceAll(l, "@CASE@", dir.string()));
  return out;
}

// Gives the exit status of the program, or -1 if a signal ended it. The first argument must be a
// path, because execv does not search PATH.
int run(const std::vector<std::string> &args, const std::vector<std::string> &environment) {
  pid_t pid = fork();
  if (pid == 0) {
    // putenv keeps the pointer and not a copy; the strings live in the child's own memory until
    // execv replaces it.
    for (const std::string &e : environment)
      putenv(const_cast<char *>(e.c_str()));
    std::vector<char *> argv;
    for (const std::string &a : args)
      argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    // Reached only if execv fails. _exit keeps the child from running the exit handlers and
    // flushing the buffers it got from the test process.
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The bytes decide; diff only makes the message readable. The failure does not end the test, so
// the call log is compared even if the dump differs.
void compare(const fs::path &golden, const fs::path &actual) {
  std::string want = readAll(golden);
  std::string got = readAll(actual);
  if (want == got)
    return;
  std::string cmd = "diff -u '" + golden.string() + "' '" + actual.string() + "'";
  std::string diff;
  if (FILE *p = popen(cmd.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
      diff.append(buf, n);
    pclose(p);
  }
  ADD_FAILURE() << golden.filename() << " differs:\n" << diff;
}

class E2E : public ::testing::TestWithParam<std::string> {};

TEST_P(E2E, DumpAndLogMatchTheGoldenFiles) {
  fs::path dir = caseRoot() / GetParam();
  // The process id keeps test processes that run at the same time out of each other's output.
  fs::path out = fs::temp_directory_path() / ("lsdrive_e2e_" + std::to_string(getpid()));
  fs::create_directories(out);
  std::string bin = env("ORX_BIN_DIR");
  std::vector<std::string> args = {bin + "/lsdrive", "--lib", "pliscan.so", "--doc",
                                   (dir / "t.pli").string()};
  // A case with a "nodata" file runs without any data file.
  fs::path data = fs::exists(dir / "nodata") ? dir / "missing.dat"
                  : fs::exists(dir / "t.dat")
                      ? dir / "t.dat"
                      : fs::path(env("ORX_SOURCE_DIR")) / "editor-parser/data/qzkpprs.dat";
  args.insert(args.end(), {"--data", data.string()});
  for (const std::string &p : lines(dir / "params", dir))
    args.insert(args.end(), {"--param", p});
  if (fs::exists(dir / "t.cmd"))
    args.insert(args.end(), {"--script", (dir / "t.cmd").string()});
  args.insert(args.end(),
              {"--dump", (out / "t.out").string(), "--log", (out / "t.calls").string()});
  std::vector<std::string> environment = lines(dir / "env", dir);
  // A bad status ends the test here, before golden files could be replaced by the output of a
  // failed run.
  ASSERT_EQ(run(args, environment), 0);
  // Paths of the case folder in the log stand as @CASE@.
  std::string log = replaceAll(readAll(out / "t.calls"), dir.string(), "@CASE@");
  // The temporary stream closes at the end of this statement, so the file is complete when it is
  // copied and compared below.
  std::ofstream(out / "t.calls", std::ios::binary) << log;
  // In update mode the golden files are replaced first, so the comparisons that follow pass.
  if (env("ORX_UPDATE_GOLDEN") == "1") {
    fs::copy_file(out / "t.out", dir / "t.out", fs::copy_options::overwrite_existing);
    fs::copy_file(out / "t.calls", dir / "t.calls", fs::copy_options::overwrite_existing);
  }
  compare(dir / "t.out", out / "t.out");
  compare(dir / "t.calls", out / "t.calls");
  fs::remove_all(out);
}

std::vector<std::string> cases() {
  std::vector<std::string> names;
  for (const auto &e : fs::directory_iterator(caseRoot()))
    if (e.is_directory() && fs::exists(e.path() / "t.pli"))
      names.push_back(e.path().filename().string());
  // A directory iterator has no fixed order; sorting keeps the order of the tests stable.
  std::sort(names.begin(), names.end());
  return names;
}

// The folder name becomes part of the test name, so it may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, E2E, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<std::string> &i) { return i.param; });

} // namespace
