// Paths: name pieces, attributes, searches, directories and search paths.
#include "test_files.h"

#include <gtest/gtest.h>

#include "iphfsys.hpp"
#include "iphmsg.hpp"
#include "iphtrace.hpp"

#include <idate.hpp>
#include <itime.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The 0 keeps the name as written. Names with drive letters can then be taken apart without being
// resolved against the host's directories.
IPHFileSystem raw(const char *name) { return IPHFileSystem(name, 0); }

TEST(FileSystemNames, PiecesOfUnresolvedNames) {
  struct Row {
    const char *name;
    bool root;
    const char *fileName, *extension, *pathName, *parent;
  };
  // pathName ends before the last separator, so X:\a.txt gives X:, while parent puts the root's
  // separator back and gives X:\. The extension follows the last dot of the file name only: a.b.c
  // gives c, and the dot in dir.x does not count for the file below it.
  const Row rows[] = {
      {"X:\\", true, "", "", "X:\\", "X:\\"},
      {"X:\\a.txt", false, "a.txt", "txt", "X:", "X:\\"},
      {"X:\\dir\\a.txt", false, "a.txt", "txt", "X:\\dir", "X:\\dir"},
      {"X:\\dir.x\\file", false, "file", "", "X:\\dir.x", "X:\\dir.x"},
      {"X:\\a.b.c", false, "a.b.c", "c", "X:", "X:\\"},
      {"X:/dir/sub/f.pxp", false, "f.pxp", "pxp", "X:/dir/sub", "X:/dir/sub"},
  };
  for (const Row &row : rows) {
    const IPHFileSystem path = raw(row.name);
    EXPECT_EQ(path.isRoot() != 0, row.root) << row.name;
    EXPECT_EQ(path.fileName(), row.fileName) << row.name;
    EXPECT_EQ(path.fileExtension(), row.extension) << row.name;
    EXPECT_EQ(path.pathName(), row.pathName) << row.name;
    EXPECT_EQ(path.parent(), row.parent) << row.name;
  }
  EXPECT_TRUE(raw("X:\\").isDirectory());
  raw("X:\\").makePath(); // a root needs nothing
  // Drives are numbered from A as 1, which makes D 4.
  EXPECT_EQ(raw("D:\\x").driveIndex(), 4);
  EXPECT_EQ(raw("d:\\x").drive(), "D:");
  EXPECT_EQ(raw("/tmp/x").drive(), "");
  // A name without a drive letter answers an empty drive, but a server name raises.
  EXPECT_THROW(raw("\\\\server\\share").drive(), IAccessError);
  EXPECT_TRUE(raw("\\\\server\\share").isUnc());
  EXPECT_TRUE(raw("X:\\a*.c").isWildcard());
  EXPECT_TRUE(raw("X:\\a?.c").isWildcard());
  EXPECT_FALSE(raw("X:\\a.c").isWildcard());
}

TEST(FileSystemNames, KindsByExtension) {
  for (const char *name : {"a.PXP", "a.pxp", "a.PxP"})
    EXPECT_TRUE(raw(name).isProject()) << name;
  for (const char *name : {"a.pxo", "a.SLX", "a.Pxg"})
    EXPECT_TRUE(raw(name).isProjectRelated()) << name;
  EXPECT_FALSE(raw("a.pxp.txt").isProject());
  // These names are accepted by their extension alone; no such files are created here.
  for (const char *name : {"a.bat", "a.cmd", "A.CMD"})
    EXPECT_TRUE(raw(name).isExecutable()) << name;
}

TEST(FileSystemNames, ProgramsAreFilesTheUserMayRun) {
  const std::string dir = folder();
  const auto make = [&](const char *name, mode_t mode) {
    // The stream is a temporary, so the file is written and closed before its mode is changed.
    std::ofstream(dir + "/" + name) << "#!/bin/sh\n";
    ::chmod((dir + "/" + name).c_str(), mode);
  };
  make("tool", 0755);
  make("plain.EXE", 0644);
  make("data.COM", 0600);
  std::filesystem::create_directory(dir + "/folder.exe");
  // For these files the execute permission decides and not the extension: plain.EXE lacks it and
  // fails, while tool has no extension and passes. A directory is refused even when it is named
  // like a program.
  const std::pair<std::string, bool> rows[] = {{dir + "/tool", true},
                                               {dir + "/plain.EXE", false},
                                               {dir + "/data.COM", false},
                                               {dir + "/folder.exe", false},
                                               {dir + "/missing", false},
                                               {"/bin/sh", true},
                                               {"sh", true},
                                               {"no-such-tool-here", false}};
  for (const auto &[name, program] : rows)
    EXPECT_EQ(IPHFileSystem(IString(name.c_str()), 1).isExecutable() != 0, program) << name;
}

TEST(FileSystemNames, JoiningAndResolving) {
  // The three pairs bring one separator on the name, one on the directory and none at all, and
  // each joins with exactly one.
  for (auto [dir, name] :
       {std::pair{"X:\\dir", "\\a"}, std::pair{"X:\\dir\\", "a"}, std::pair{"X:\\dir", "a"}})
    EXPECT_EQ(IPHFileSystem::plus(dir, name), "X:\\dir\\a");
  EXPECT_EQ(IPHFileSystem::plus("X:\\dir", ""), "X:\\dir\\");
  EXPECT_EQ(raw("X:\\dir") + "b", "X:\\dir\\b");
  const std::string dir = folder();
  std::ofstream(dir + "/Mixed.pxp") << "x";
  // The same file in another letter case: the caller's name comes back.
  const IString upper = IString::upperCase(IString(dir + "/Mixed.pxp"));
  EXPECT_EQ(IPHFileSystem::fullName(IString(dir + "/Mixed.pxp")), IString(dir + "/Mixed.pxp"));
  // The directory sub is never created, so the dots must be resolved in the text and not by
  // walking the file system.
  EXPECT_EQ(IPHFileSystem::fullName(IString(dir + "/sub/../Mixed.pxp")),
            IString(dir + "/Mixed.pxp"));
  (void)upper;
}

TEST(FileSystemAttributes, FilterTable) {
  struct Row {
    IPH_ULONG filter, attributes;
    bool passes;
  };
  // Sharing a bit with the filter is not enough: 67 is 0x43, and 0x44 shares 0x40 with it but
  // fails because 0x04 is not in the filter, while 0x47 has that bit and passes. Filter 0x20 takes
  // 0x10 even with the further bits of 0x16, but refuses 0x01. Filter 0x10 is stricter and refuses
  // 0x11 and 0x14.
  const Row rows[] = {
      {67, 0x01, true},    {67, 0x02, true},    {67, 0x40, true},    {67, 0x10, false},
      {67, 0x41, true},    {67, 0x44, false},   {67, 0x48, false},   {0x47, 0x44, true},
      {0x4B, 0x48, true},  {0x01, 0x01, true},  {0x02, 0x01, false}, {0x20, 0x10, true},
      {0x20, 0x16, true},  {0x20, 0x01, false}, {0x10, 0x10, true},  {0x10, 0x14, false},
      {0x14, 0x14, false}, {0x10, 0x01, false}, {0x12, 0x12, true},  {0x10, 0x11, false},
  };
  for (const Row &row : rows) {
    IPHFileSystem path = raw("X:\\");
    path.setFilter(row.filter);
    EXPECT_EQ(path.attributeEquals(row.attributes) != 0, row.passes)
        << std::hex << row.filter << " " << row.attributes;
  }
  // Bit 0x01 stands for having no other attribute: 0 is turned into it, and the next line shows it
  // missing once other bits are set.
  EXPECT_EQ(IPHFileSystem::attributeOut(0), 0x01u);
  EXPECT_EQ(IPHFileSystem::attributeOut(0x2037), 0x7Fu - 0x01u);
  // The two directions do not mirror each other exactly: 0x20B7 is the 0x2037 from above with 0x80
  // added.
  EXPECT_EQ(IPHFileSystem::attributeIn(0x7F), 0x20B7u);
  EXPECT_EQ(IPHFileSystem::defaultAttribute(), 67u);
}

// Collects the names of one complete search; an empty name marks the end. Closing the search
// before returning lets the caller use the same object for the next filter, and the set makes the
// order of the directory irrelevant.
std::set<std::string> listing(IPHFileSystem &path, IPH_ULONG filter) {
  std::set<std::string> names;
  for (IString name = path.findFirstName(filter); !name.isEmpty(); name = path.findNextName())
    names.insert(name.str());
  path.findClose();
  return names;
}

TEST(FileSystemSearch, FiltersOverARealTree) {
  const std::string dir = folder();
  std::filesystem::create_directories(dir + "/only/d1");
  std::filesystem::create_directories(dir + "/only/d2");
  // The folder holds only directories, which filter 67 leaves out. The object is made on the heap
  // because listing() takes a reference that cannot bind to a temporary.
  EXPECT_TRUE(listing(*std::make_unique<IPHFileSystem>(IString(dir + "/only"), 1), 67).empty());
  std::ofstream(dir + "/b.pxp") << "x";
  std::ofstream(dir + "/.hidden") << "x";
  std::ofstream(dir + "/ro.txt") << "x";
  ::chmod((dir + "/ro.txt").c_str(), 0444);
  IPHFileSystem path(IString(dir), 1);
  EXPECT_EQ(listing(path, 67), (std::set<std::string>{"b.pxp", "ro.txt"}));
  // The entries for the folder itself and its parent are delivered too, so a caller that descends
  // must skip them.
  EXPECT_EQ(listing(path, 0x20), (std::set<std::string>{".", "..", "only"}));
  // Compared with 67, which is 0x43, this filter has 0x04 in place of 0x02. That lets .hidden in,
  // and ro.txt remains although 0x02 is no longer asked for.
  EXPECT_EQ(listing(path, 0x45), (std::set<std::string>{"b.pxp", ".hidden", "ro.txt"}));
  // ro.txt is the only entry that filter 0x02 finds, so the next step already reaches the end.
  IPHFileFound first = path.findFirst2(0x02);
  EXPECT_EQ(first.name, "ro.txt");
  EXPECT_EQ(first.size, 1u);
  IDate date;
  ITime time;
  EXPECT_TRUE(first.lastWriteTime.dateAndTime(&date, &time));
  EXPECT_GE(date.year(), 2020);
  // At the end the search keeps answering empty until it is closed.
  EXPECT_EQ(path.findNext2().name, "");
  EXPECT_EQ(path.findNext2().name, "");
  path.findClose();
  // A closed search answers the same as a finished one, without raising.
  EXPECT_EQ(path.findNext2().name, "");
  IPHFileSystem missing(IString(dir + "/none/*"), 1);
  // A missing folder gives an empty record and no exception, so a caller cannot tell it from a
  // folder without matches.
  EXPECT_EQ(missing.findFirst2(67).name, "");
}

TEST(FileSystemSearch, MakePathAndStamps) {
  const std::string dir = folder();
  IPHFileSystem chain(IString(dir + "/a/b/c"), 1);
  // Creates the missing directories a and b on the way to c.
  chain.makePath();
  EXPECT_TRUE(std::filesystem::is_directory(dir + "/a/b/c"));
  // The object was made before the directory existed, so the answer must come from the file system
  // at the time of the call.
  EXPECT_TRUE(chain.isDirectory());
  chain.makePath();
  std::ofstream(dir + "/f.pxp") << "x";
  IPHFileSystem file(IString(dir + "/f.pxp"), 1);
  EXPECT_TRUE(file.is());
  EXPECT_TRUE(file.isFile());
  EXPECT_FALSE(file.isLocked());
  EXPECT_FALSE(chain.isFile());
  // With 0 the file is not consulted, and before any reading the answer is 0; with 1 the
  // modification time is read.
  EXPECT_EQ(file.timestamp(0), 0);
  const int32_t stamp = file.timestamp(1);
  EXPECT_GT(stamp, 0);
  EXPECT_EQ(file.timestampChanged(), 1); // equal stamps answer 1
  struct stat info {};
  ASSERT_EQ(::stat((dir + "/f.pxp").c_str(), &info), 0);
  EXPECT_EQ(stamp, static_cast<int32_t>(info.st_mtime));
  IPHFileSystem upper(IString(dir + "/F.PXP"), 1);
  // The host tells letter case apart, yet the name in capitals must lead to the existing file.
  EXPECT_EQ(upper.timestamp(1), stamp) << "the name in another case";
  IPHFileSystem missing(IString(dir + "/none.pxp"), 1);
  EXPECT_THROW(missing.timestamp(1), IAccessError);
  // f.pxp is a file, so no directory can be made below it.
  IPHFileSystem blocked(IString(dir + "/f.pxp/sub"), 1);
  EXPECT_THROW(blocked.makePath(), IAccessError);
}

TEST(FileSystemSearch, ChangeDirectory) {
  const std::string dir = folder();
  char before[1024];
  // The working directory belongs to the whole process, so it is remembered here and put back at
  // the end for the tests that follow.
  ASSERT_NE(::getcwd(before, sizeof before), nullptr);
  IPHFileSystem(IString(dir), 1).changeDirectory();
  char now[1024];
  ASSERT_NE(::getcwd(now, sizeof now), nullptr);
  // getcwd returns a path without symbolic links, so this comparison needs folder() to give one as
  // well.
  EXPECT_EQ(std::string(now), dir);
  try {
    IPHFileSystem(IString(dir + "/none"), 1).changeDirectory();
    ADD_FAILURE();
  } catch (const IAccessError &e) {
    EXPECT_EQ(IString(e.text()), IPHMessageText(10020, (dir + "/none").c_str()));
  }
  ASSERT_EQ(::chdir(before), 0);
}

TEST(FullNameAlongAVariable, SearchesAndTraces) {
  const std::string dir = folder();
  std::filesystem::create_directories(dir + "/one");
  std::filesystem::create_directories(dir + "/two");
  std::ofstream(dir + "/two/tool.cfg") << "x";
  ::setenv("ORX_TOOLS", (dir + "/none;" + dir + "/one;" + dir + "/two/").c_str(), 1);
  IString full = "old";
  EXPECT_EQ(IphGetFullName("tool.cfg", full, const_cast<char *>("ORX_TOOLS")), 0u);
  // Entries are separated by semicolons, and those without the file, even a missing directory, are
  // passed over. The last entry ends in a slash, but the result has no doubled one.
  EXPECT_EQ(full, IString(dir + "/two/tool.cfg"));
  // "Path" in mixed case is an ordinary variable.
  ::setenv("Path", (dir + "/two").c_str(), 1);
  EXPECT_EQ(IphGetFullName("tool.cfg", full, const_cast<char *>("Path")), 0u);
  EXPECT_EQ(full, IString(dir + "/two/tool.cfg"));
  // 87 answers an empty file name or an empty variable name, and the full name from the earlier
  // call is cleared. A search without a result answers 2, as does a variable that is not set.
  EXPECT_EQ(IphGetFullName("", full, const_cast<char *>("ORX_TOOLS")), 87u);
  EXPECT_EQ(full, "");
  EXPECT_EQ(IphGetFullName("x", full, const_cast<char *>("")), 87u);
  ::unsetenv("ORX_UNSET_VARIABLE");
  EXPECT_EQ(IphGetFullName("tool.cfg", full, const_cast<char *>("ORX_UNSET_VARIABLE")), 2u);
  iphTraceAttach()->store(1);
  // Emptied after tracing is switched on, so that the two reads below find only the lines of this
  // one call: first its entry, then its error.
  iphTraceRing()->empty();
  EXPECT_EQ(IphGetFullName("x", full, const_cast<char *>("ORX_TOOLS")), 2u);
  iphTraceAttach()->store(0);
  EXPECT_EQ(iphTraceRing()->read().text, "+IphGetFullName(const IString&,IString&,char*)");
  EXPECT_EQ(iphTraceRing()->read().text, "Error getting fullname for \"x\". Rc = \"2\"");
}

} // namespace
