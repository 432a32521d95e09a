// Test entry point: every test process gets its own named-object namespace,
// configuration, home, temporary and XDG folders, whatever the caller's
// environment holds, so that tests never reach the user's files and run in
// parallel. The processes a test starts (the test program again for a child
// role, a program of a test's script) keep the folders of that test.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// Each test program defines its environment (see orx_gtest).
extern "C" const char *const orx_test_environment[];

namespace {

namespace fs = std::filesystem;

std::string make_temp_dir() {
  std::string base = fs::temp_directory_path().string() + "/orx-test-XXXXXX";
  if (::mkdtemp(base.data()) == nullptr) {
    std::perror(base.c_str());
    std::exit(2);
  }
  // Open to others, as the temporary folder is: a test may run a program as another user
  // below its own temporary folder (isolated_test.sh opens its folder alike).
  ::chmod(base.c_str(), 0755);
  return base;
}

void set(const char *name, const std::string &value) { ::setenv(name, value.c_str(), 1); }

// The folder of the test that owns this process: ORX_TEST_OWNER names it and
// it holds the owner's mark (made here, or by isolated_test.sh for a script).
constexpr const char *kOwnerMark = ".orx-test-owner";

bool started_by_a_test() {
  const char *owner = std::getenv("ORX_TEST_OWNER");
  std::error_code ec;
  return owner != nullptr && *owner != '\0' && fs::exists(fs::path(owner) / kOwnerMark, ec);
}

void mark_owner(const std::string &tmp) {
  std::FILE *mark = std::fopen((tmp + "/" + kOwnerMark).c_str(), "w");
  if (mark != nullptr)
    std::fclose(mark);
  set("ORX_TEST_OWNER", tmp);
}

// A program of display tests (orx_gtest DISPLAY) names the script that runs
// it on a virtual X display of its own; started elsewhere, it runs itself
// again through that script.
void run_on_own_display(char **argv) {
  const char *runner = std::getenv("ORX_TEST_DISPLAY_RUNNER");
  if (runner == nullptr || *runner == '\0')
    return;
  const char *display = std::getenv("DISPLAY");
  const char *own = std::getenv("ORX_TEST_DISPLAY");
  if (display != nullptr && own != nullptr && std::strcmp(display, own) == 0)
    return;
  std::error_code ec;
  const std::string self = fs::read_symlink("/proc/self/exe", ec).string();
  std::vector<char *> args = {const_cast<char *>("sh"), const_cast<char *>(runner),
                              const_cast<char *>(self.c_str())};
  for (char **arg = argv + 1; *arg != nullptr; ++arg)
    args.push_back(*arg);
  args.push_back(nullptr);
  ::execv("/bin/sh", args.data());
  std::perror(runner);
  std::exit(2);
}

// A folder of the test's own, made for the programs that write there.
std::string own_folder(const std::string &tmp, const char *leaf, fs::perms perms = fs::perms::all) {
  const std::string folder = tmp + "/" + leaf;
  fs::create_directories(folder);
  fs::permissions(folder, perms);
  return folder;
}

void isolate(const std::string &tmp, const std::string &space) {
  set("ORX_OBJECT_NAMESPACE", space);
  set("ORX_CONFIG_DIR", own_folder(tmp, "config"));
  set("ORX_TEST_TMPDIR", tmp);
  const std::string home = own_folder(tmp, "home");
  set("HOME", home);
  set("XDG_CONFIG_HOME", own_folder(tmp, "home/.config"));
  set("XDG_CACHE_HOME", own_folder(tmp, "home/.cache"));
  set("XDG_DATA_HOME", own_folder(tmp, "home/.local/share"));
  set("XDG_STATE_HOME", own_folder(tmp, "home/.local/state"));
  const std::string runtime = own_folder(tmp, "runtime", fs::perms::owner_all);
  set("XDG_RUNTIME_DIR", runtime);
  const std::string temporary = own_folder(tmp, "tmp");
  set("TMPDIR", temporary);
  // GoogleTest's own temporary folder (testing::TempDir) would come first.
  set("TEST_TMPDIR", temporary);
  // Off the caller's session bus (Qt's accessibility bridge joins it), and
  // none started for the test: an address where no bus listens.
  set("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + runtime + "/no-bus");
  mark_owner(tmp);
  // Headless, even from a desktop session: on a display, boxes and dialogs
  // would wait for a person. Only the display the suite started for a
  // display test (run_under_xvfb.sh) is kept.
  const char *display = std::getenv("DISPLAY");
  const char *own = std::getenv("ORX_TEST_DISPLAY");
  if (display == nullptr || own == nullptr || std::strcmp(display, own) != 0) {
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    set("QT_QPA_PLATFORM", "offscreen");
  }
}

// The named objects of the test's namespace (the platform's shared memory
// segments /dev/shm/orx-UID-NAMESPACE and /dev/shm/orx-UID-NAMESPACE-*, with
// namespaces made from it) go with the test.
void remove_named_objects(const std::string &space) {
  const std::string prefix = "orx-" + std::to_string(::getuid()) + "-" + space;
  std::error_code ec;
  std::error_code removed;
  for (auto it = fs::directory_iterator("/dev/shm", ec); !ec && it != fs::directory_iterator();
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name == prefix || name.rfind(prefix + "-", 0) == 0)
      fs::remove(it->path(), removed);
  }
}

// The processes still running that carry the test's folder as their owner's
// (ORX_TEST_OWNER, which the programs a test runs inherit): what a program of
// the test left behind, as a build's note to the project manager.
std::vector<pid_t> left_running(const std::string &owner) {
  const std::string mark = std::string("ORX_TEST_OWNER=") + owner;
  std::vector<pid_t> found;
  std::error_code ec;
  // Processes come and go while /proc is read: an error ends the walk, never the program.
  for (auto it = fs::directory_iterator("/proc", ec); !ec && it != fs::directory_iterator();
       it.increment(ec)) {
    const fs::directory_entry &entry = *it;
    const std::string name = entry.path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos)
      continue;
    const pid_t pid = static_cast<pid_t>(std::stol(name));
    struct stat info {};
    if (pid == ::getpid() || ::stat(entry.path().c_str(), &info) != 0 || info.st_uid != ::getuid())
      continue;
    std::FILE *file = std::fopen((entry.path() / "environ").c_str(), "rb");
    if (file == nullptr)
      continue;
    std::string environment;
    char buffer[8192];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
      environment.append(buffer, n);
    std::fclose(file);
    environment.insert(environment.begin(), '\0');
    if (environment.find('\0' + mark + '\0') != std::string::npos)
      found.push_back(pid);
  }
  return found;
}

// Whether any of PIDS still runs (an ended child not waited for does not).
bool any_running(const std::vector<pid_t> &pids) {
  for (const pid_t pid : pids) {
    std::FILE *file = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
    if (file == nullptr)
      continue;
    char state = 0;
    const int read = std::fscanf(file, "%*d (%*[^)]) %c", &state);
    std::fclose(file);
    if (read == 1 && state != 'Z' && state != 'X')
      return true;
  }
  return false;
}

// Gives what the test left running a moment to end, then ends it, so that it
// cannot write into the test's folders once they are gone.
void end_left_running(const std::string &owner) {
  const std::vector<pid_t> left = left_running(owner);
  const auto waited = [&](int tenths) {
    for (int n = 0; n < tenths && any_running(left); ++n)
      ::usleep(100000);
    return !any_running(left);
  };
  if (left.empty() || waited(10))
    return;
  std::fprintf(stderr, "test main: the test left these running, now ended:");
  for (const pid_t pid : left)
    std::fprintf(stderr, " %d", static_cast<int>(pid));
  std::fprintf(stderr, "\n");
  for (const pid_t pid : left)
    ::kill(pid, SIGTERM);
  if (waited(50))
    return;
  for (const pid_t pid : left)
    ::kill(pid, SIGKILL);
  waited(50);
}

// The test's folder and named objects, removed when the program ends, by a
// test's exit() too; not by the child of a death test.
struct OwnFolders {
  std::string tmp;
  std::string space;
  pid_t owner = 0;
} folders;

void remove_own_folders() {
  if (::getpid() != folders.owner)
    return;
  end_left_running(folders.tmp);
  remove_named_objects(folders.space);
  if (std::getenv("ORX_KEEP_TEST_TMPDIR") == nullptr) {
    std::error_code ec;
    fs::remove_all(folders.tmp, ec);
  }
}

// The test run's name (ORX_TEST_RUN, which ./build.sh test gives its run) before a test's
// namespace, so that what is left of a run's named objects can be told from another's.
std::string run_prefix() {
  const char *run = std::getenv("ORX_TEST_RUN");
  return run != nullptr && *run != '\0' ? std::string(run) + "-" : "";
}

bool only_lists(int argc, char **argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--gtest_list_tests" || arg == "--help" || arg == "-h" || arg == "-?")
      return true;
  }
  return false;
}

} // namespace

int main(int argc, char **argv) {
  for (const char *const *entry = orx_test_environment; *entry != nullptr; ++entry) {
    std::string text = *entry;
    auto eq = text.find('=');
    if (eq != std::string::npos)
      set(text.substr(0, eq).c_str(), text.substr(eq + 1));
  }
  // A program of display tests runs itself again on a display of its own.
  if (!only_lists(argc, argv))
    run_on_own_display(argv);
  if (started_by_a_test()) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
  }
  folders = {make_temp_dir(), run_prefix() + "test-" + std::to_string(::getpid()), ::getpid()};
  isolate(folders.tmp, folders.space);
  std::atexit(remove_own_folders);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
