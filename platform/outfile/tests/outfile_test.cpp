#include "outfile.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

class Output : public ::testing::Test {
protected:
  void SetUp() override {
    char pattern[] = "/tmp/outfileXXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir = pattern;
  }
  void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }

  std::string path(const std::string &name) const { return dir + "/" + name; }
  static std::string read(const std::string &file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static void put(const std::string &file, const std::string &text) {
    std::ofstream(file, std::ios::binary) << text;
  }
  // The names in the folder, sorted.
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    DIR *d = ::opendir(dir.c_str());
    while (dirent *e = ::readdir(d))
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
        out.emplace_back(e->d_name);
    ::closedir(d);
    std::sort(out.begin(), out.end());
    return out;
  }
  static int write_all(const std::string &file, const std::string &text) {
    orx::OutputFile out;
    if (int e = out.open(file))
      return e;
    if (int e = out.write(text.data(), text.size()))
      return e;
    return out.commit();
  }

  std::string dir;
};

TEST_F(Output, RegularAndMissingFilesAreReplacedWholeThroughATemporary) {
  put(path("old"), "old text that is longer");
  ::chmod(path("old").c_str(), 0640);
  orx::OutputFile out;
  ASSERT_EQ(out.open(path("old")), 0);
  EXPECT_FALSE(out.direct());
  ASSERT_EQ(out.write("new", 3), 0);
  EXPECT_EQ(read(path("old")), "old text that is longer") << "untouched until the commit";
  EXPECT_EQ(names(), (std::vector<std::string>{"old"})) << "the temporary has no name yet";
  ASSERT_EQ(out.commit(), 0);
  EXPECT_EQ(read(path("old")), "new");
  struct stat st {};
  ASSERT_EQ(::stat(path("old").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u) << "the old file's mode is kept";

  const mode_t mask = ::umask(022);
  EXPECT_EQ(write_all(path("fresh"), "made"), 0);
  ::umask(mask);
  ASSERT_EQ(::stat(path("fresh").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
  EXPECT_EQ(names(), (std::vector<std::string>{"fresh", "old"}));
}

TEST_F(Output, ALinkStaysALinkAndItsTargetIsWritten) {
  put(path("target"), "before");
  ASSERT_EQ(::symlink("target", path("link").c_str()), 0);
  ASSERT_EQ(::symlink("link", path("second").c_str()), 0);
  ASSERT_EQ(::symlink("nowhere", path("dangling").c_str()), 0);
  ASSERT_EQ(write_all(path("second"), "after"), 0);
  EXPECT_EQ(read(path("target")), "after");
  struct stat st {};
  ASSERT_EQ(::lstat(path("link").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(::lstat(path("second").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(write_all(path("dangling"), "made"), 0);
  EXPECT_EQ(read(path("nowhere")), "made");
  ASSERT_EQ(::lstat(path("dangling").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(::symlink("loop", path("loop").c_str()), 0);
  EXPECT_EQ(write_all(path("loop"), "x"), ELOOP);
}

TEST_F(Output, DevicesAndFifosAreWrittenInPlace) {
  ASSERT_EQ(::mknod(path("null").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0)
      << "mknod needs root, as the tests run";
  orx::OutputFile out;
  ASSERT_EQ(out.open(path("null")), 0);
  EXPECT_TRUE(out.direct());
  EXPECT_TRUE(out.temporary().empty());
  ASSERT_EQ(out.write("gone", 4), 0);
  ASSERT_EQ(out.commit(), 0);
  struct stat st {};
  ASSERT_EQ(::lstat(path("null").c_str(), &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode)) << "the device stays a device";

  ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
  std::string got;
  std::thread reader([&] { got = read(path("fifo")); });
  EXPECT_EQ(write_all(path("fifo"), "through the pipe"), 0);
  reader.join();
  EXPECT_EQ(got, "through the pipe");
  ASSERT_EQ(::lstat(path("fifo").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_EQ(names(), (std::vector<std::string>{"fifo", "null"}));
}

TEST_F(Output, ADiscardOrAFolderLeavesTheOldOutput) {
  put(path("kept"), "old bytes");
  {
    orx::OutputFile out;
    ASSERT_EQ(out.open(path("kept")), 0);
    ASSERT_EQ(out.write("half", 4), 0);
  } // dropped without a commit
  EXPECT_EQ(read(path("kept")), "old bytes");
  EXPECT_EQ(names(), (std::vector<std::string>{"kept"}));
  orx::OutputFile folder;
  EXPECT_EQ(folder.open(dir), EISDIR);
  EXPECT_EQ(folder.open(path("no/such/folder")), ENOENT);
  EXPECT_EQ(folder.write("x", 1), EBADF);
}

TEST_F(Output, ASignalRemovesTheTemporaryAndLeavesTheOldOutput) {
  put(path("out"), "old bytes");
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::signal(SIGTERM, [](int) {
      orx::remove_pending_outputs();
      ::_exit(3);
    });
    orx::OutputFile out;
    if (out.open(path("out")) != 0)
      ::_exit(1);
    out.write("partial", 7);
    ::raise(SIGTERM);
    ::_exit(2);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 3);
  EXPECT_EQ(read(path("out")), "old bytes");
  EXPECT_EQ(names(), (std::vector<std::string>{"out"}));
}

// A writer killed outright (SIGKILL, no handler runs) leaves the old output and no file of its
// own: the temporary it wrote has no name.
TEST_F(Output, AKilledWriterLeavesNothingBehind) {
  put(path("out"), "old bytes");
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    orx::OutputFile out;
    if (out.open(path("out")) != 0 || out.write("partial", 7) != 0)
      ::_exit(1);
    (void)!::write(ready[1], "w", 1);
    for (;;)
      ::pause();
  }
  ::close(ready[1]);
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1) << "the writer failed";
  ::close(ready[0]);
  ASSERT_EQ(::kill(child, SIGKILL), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(read(path("out")), "old bytes");
  EXPECT_EQ(names(), (std::vector<std::string>{"out"}));
}

} // namespace
