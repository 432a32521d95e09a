// The folder cache: the file CreateFileA opens for a name, found with one call a folder.
#include "file_test_support.h"
#include "files/folder_cache.h"

#include <windows.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <unistd.h>

using file_test::fresh_dir;
using file_test::write_text;
using win32::FolderCache;

namespace {

std::string real_path(const std::string &path) {
  char *r = realpath(path.c_str(), nullptr);
  std::string out = r ? r : "";
  std::free(r);
  return out;
}

// What CreateFileA reads for NAME, or "" when it cannot open it.
std::string read_by_name(const std::string &name) {
  HANDLE h = CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE)
    return "";
  char buffer[256];
  DWORD n = 0;
  ReadFile(h, buffer, sizeof buffer, &n, nullptr);
  CloseHandle(h);
  return std::string(buffer, n);
}

std::string read_fd(int fd) {
  char buffer[256];
  const ssize_t n = ::read(fd, buffer, sizeof buffer);
  ::close(fd);
  return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : "";
}

// Each name against CreateFileA: the same file read, the real path realpath gives, and the path
// with the case the entries have on disk.
TEST(FolderCache, FindsWhatCreateFileOpens) {
  const std::string dir = fresh_dir();
  std::filesystem::create_directories(dir + "/Inc/Sub");
  std::filesystem::create_directories(dir + "/real/deep");
  write_text(dir + "/Inc/Sub/Head.H", "mixed");
  write_text(dir + "/Inc/Sub/case.h", "lower");
  write_text(dir + "/Inc/Sub/CASE.h", "upper");
  write_text(dir + "/real/deep/t.h", "target");
  std::filesystem::create_directory_symlink("../real/deep", dir + "/Inc/linked");
  std::filesystem::create_symlink("../Inc/Sub/Head.H", dir + "/real/file_link.h");
  std::filesystem::create_symlink("nowhere.h", dir + "/Inc/dangling.h");
  struct Case {
    std::string name;
    FolderCache::Lookup lookup;
    std::string path;    // the Linux path, when found
    bool linked = false; // a link to a file, left for the system to follow
  } cases[] = {
      {dir + "/Inc/Sub/Head.H", FolderCache::Lookup::Found, dir + "/Inc/Sub/Head.H"},
      {dir + "\\inc\\sub\\head.h", FolderCache::Lookup::Found, dir + "/Inc/Sub/Head.H"},
      {"c:" + dir + "/INC/Sub/case.h", FolderCache::Lookup::Found, dir + "/Inc/Sub/case.h"},
      {dir + "/Inc/Sub/Case.h", FolderCache::Lookup::Found, dir + "/Inc/Sub/CASE.h"},
      {dir + "/Inc/linked/t.h", FolderCache::Lookup::Found, dir + "/Inc/linked/t.h"},
      {dir + "/Inc/linked/../deep/t.h", FolderCache::Lookup::Found,
       dir + "/Inc/linked/../deep/t.h"},
      {dir + "/real/file_link.h", FolderCache::Lookup::Found, dir + "/real/file_link.h", true},
      {dir + "/Inc/Sub/none.h", FolderCache::Lookup::Missing, ""},
      {dir + "/Inc/none/Head.H", FolderCache::Lookup::Missing, ""},
      {dir + "/Inc/Sub", FolderCache::Lookup::Missing, ""},
      {dir + "/Inc/Sub/Head.H/x", FolderCache::Lookup::Missing, ""},
      {dir + "/Inc/dangling.h", FolderCache::Lookup::Found, dir + "/Inc/dangling.h", true},
      {"CONIN$", FolderCache::Lookup::Unknown, ""},
      {dir + "/" + std::string(300, 'x'), FolderCache::Lookup::Unknown, ""},
  };
  FolderCache cache;
  for (const Case &c : cases) {
    FolderCache::File f;
    EXPECT_EQ(cache.find_file(c.name, f), c.lookup) << c.name;
    if (c.lookup != FolderCache::Lookup::Found) {
      if (c.lookup == FolderCache::Lookup::Missing) {
        EXPECT_EQ(read_by_name(c.name), "") << c.name;
      }
      continue;
    }
    EXPECT_EQ(f.path, c.path) << c.name;
    EXPECT_EQ(f.linked, c.linked) << c.name;
    // A link's own name, in its folder's real path.
    const size_t slash = c.path.rfind('/');
    EXPECT_EQ(f.real, c.linked ? real_path(c.path.substr(0, slash)) + c.path.substr(slash)
                               : real_path(c.path))
        << c.name;
    const int fd = FolderCache::open_for_reading(f);
    const std::string text = read_by_name(c.name);
    if (text.empty()) { // the dangling link: the system says it is missing
      EXPECT_LT(fd, 0) << c.name;
      EXPECT_EQ(errno, ENOENT) << c.name;
      continue;
    }
    ASSERT_GE(fd, 0) << c.name;
    EXPECT_EQ(read_fd(fd), text) << c.name;
  }
}

// A relative name starts at the current folder; ".." goes to the real parent of a linked folder.
TEST(FolderCache, RelativeNamesAndLinkedParents) {
  const std::string dir = fresh_dir();
  std::filesystem::create_directories(dir + "/a/b");
  std::filesystem::create_directories(dir + "/c");
  write_text(dir + "/a/x.h", "x");
  write_text(dir + "/c/x.h", "not this one");
  std::filesystem::create_directory_symlink("../a/b", dir + "/c/l");
  char here[PATH_MAX];
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  ASSERT_EQ(chdir((dir + "/c").c_str()), 0);
  FolderCache cache;
  FolderCache::File f;
  const FolderCache::Lookup found = cache.find_file("l\\..\\x.h", f);
  const std::string expected = real_path("l/../x.h");
  ASSERT_EQ(chdir(here), 0);
  ASSERT_EQ(found, FolderCache::Lookup::Found);
  EXPECT_EQ(f.path, "l/../x.h");
  EXPECT_EQ(f.real, expected);
  EXPECT_EQ(f.real, real_path(dir + "/a/x.h"));
}

// Many names in few folders: one listing a folder and one read a link, however often asked.
TEST(FolderCache, EachFolderIsReadOnce) {
  const std::string dir = fresh_dir();
  std::filesystem::create_directories(dir + "/i1");
  std::filesystem::create_directories(dir + "/i2/sys");
  std::filesystem::create_directory_symlink("i2/sys", dir + "/sys");
  for (int i = 0; i < 50; ++i) {
    write_text(dir + "/i2/f" + std::to_string(i) + ".h", "f");
    write_text(dir + "/i2/sys/s" + std::to_string(i) + ".h", "s");
  }
  char here[PATH_MAX];
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  ASSERT_EQ(chdir(dir.c_str()), 0);
  FolderCache cache;
  int found = 0;
  for (int round = 0; round < 3; ++round)
    for (int i = 0; i < 50; ++i)
      for (const char *folder : {"i1\\", "i2\\", "sys\\", "i2\\sys\\"}) {
        FolderCache::File f;
        for (const char *base : {"f", "s"})
          found += cache.find_file(std::string(folder) + base + std::to_string(i) + ".h", f) ==
                   FolderCache::Lookup::Found;
      }
  ASSERT_EQ(chdir(here), 0);
  EXPECT_EQ(found, 3 * 50 * 3);
  // The current folder, the listings of it, i1, i2 and i2/sys, and the link sys.
  EXPECT_EQ(cache.calls(), 6u);
}

} // namespace
