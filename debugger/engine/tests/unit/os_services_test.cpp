// File, library and message services in temporary folders through the
// platform's paths.
#include "host/cul_os_services.hpp"
#include "host/engine_host_services.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace fs = std::filesystem;

namespace {

// Found paths are upper case with '\\' separators.
std::string upper(std::string text) {
  // Only ASCII letters change, whatever the locale: "/tmp/a.c" becomes "\TMP\A.C".
  for (char &c : text) {
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
    if (c == '/')
      c = '\\';
  }
  return text;
}

// Gives the command's standard output, or an empty string if the pipe cannot be opened. Its exit
// status is not looked at.
std::string run(const std::string &command) {
  std::array<char, 512> buffer{};
  std::string out;
  FILE *pipe = popen(command.c_str(), "r");
  if (pipe == nullptr)
    return out;
  while (fgets(buffer.data(), buffer.size(), pipe) != nullptr)
    out += buffer.data();
  pclose(pipe);
  // Python's print ends with a newline that would make every comparison fail.
  while (!out.empty() && out.back() == '\n')
    out.pop_back();
  return out;
}

// Missing folders are made first, since ofstream does not create them. Binary mode keeps the
// "\r\n" bytes as given, and the temporary stream closes at the end of the statement, so the file
// is complete before the next call looks for it.
void write_file(const fs::path &path, const std::string &bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

const char *const variables[] = {"PATH_UNUSED",
                                 "COBPATH",
                                 "ORX_DBG_LOCAL_PATH",
                                 "DEBUG_LOCAL_PATH",
                                 "ORX_DBG_OVERRIDE",
                                 "DEBUG_OVERRIDE",
                                 "ORX_DBG_PATH",
                                 "DEBUG_PATH",
                                 "INCLUDE",
                                 "ORX.SYSLIB",
                                 "SYSLIB"};

class OS_Services : public ::testing::Test {
protected:
  // The variables are cleared so that the caller's environment cannot add search folders, and the
  // folder is emptied so that files from an earlier test cannot be found. ORX_TEST_TMPDIR must be
  // set, as a path cannot be made from null.
  void SetUp() override {
    for (const char *name : variables)
      unsetenv(name);
    tmp = fs::path(std::getenv("ORX_TEST_TMPDIR")) / "os";
    fs::remove_all(tmp);
    fs::create_directories(tmp);
  }
  // A host made after the environment is set (the services read it at
  // construction).
  CUL_OS_Services &services() {
    // Replaces the previous host, so a reference from an earlier services() call must not be used
    // after this.
    host = std::make_unique<Engine_Host_Services>(nullptr);
    return *host->os_services();
  }
  // The ending slash lets tests append a file name directly; the folder exists on return.
  std::string dir(const char *name) {
    fs::create_directories(tmp / name);
    return (tmp / name).string() + "/";
  }
  fs::path tmp;
  std::unique_ptr<Engine_Host_Services> host;
};

TEST_F(OS_Services, FileNamesAgreeWithNtpath) {
  CUL_OS_Services &os = services();
  for (const char *path :
       {"C:\\A/B\\C.D", "A.B.C", "C:X.C", "dir\\file", "a/b.c/d", "name.",
        "\\\\server\\share\\x.y.z", "plain"}) {
    IString name;
    IString extension;
    os.file_name(name, path);
    os.extension_of(extension, path);
    // Single quotes keep the shell from treating the backslashes as escapes. This works as long as
    // no listed path contains a single quote.
    std::string quoted = std::string("'") + path + "'";
    std::string base = run("/usr/bin/python3 -c \"import ntpath,sys; "
                           "print(ntpath.basename(sys.argv[1]))\" " +
                           quoted);
    std::string ext =
        run("/usr/bin/python3 -c \"import ntpath,sys; "
            "print(ntpath.splitext(ntpath.basename(sys.argv[1]))[1])\" " +
            quoted);
    EXPECT_EQ(name.str(), base) << path;
    EXPECT_EQ(extension.str(), ext) << path;
  }
  IString result;
  // Here the leading dot starts the extension and leaves an empty stem, whereas Python's splitext
  // would keep ".LOG" whole as the stem.
  EXPECT_EQ(os.stem_of(result, ".LOG").str(), "");
  EXPECT_EQ(os.stem_of(result, "A.B.C").str(), "A.B");
  EXPECT_EQ(os.extension_of(result, "A.B.C").str(), ".C");
  // The folder is dropped, the rest is put in upper case, and .DLL is added only when there is no
  // extension. An empty name stays empty instead of becoming ".DLL".
  EXPECT_EQ(os.library_file_name(result, "kernel32").str(), "KERNEL32.DLL");
  EXPECT_EQ(os.library_file_name(result, "a/b/foo.x").str(), "FOO.X");
  EXPECT_EQ(os.library_file_name(result, "").str(), "");
  IString canonical("a/b\\c.d");
  EXPECT_EQ(os.canonical_name(canonical).str(), "A\\B\\C.D");
  // The result keeps its final separator, and its case and slashes are untouched. A drive without
  // a folder gives the current directory instead, with no separator at the end.
  EXPECT_EQ(os.directory_of(result, "x/y\\z.c").str(), "x/y\\");
  EXPECT_EQ(os.directory_of(result, "z.c").str(), "");
  EXPECT_EQ(os.directory_of(result, "C:X.C").str(),
            fs::current_path().string());
}

TEST_F(OS_Services, NameWithDirectoryIsLookedForOnlyThere) {
  CUL_OS_Services &os = services();
  write_file(tmp / "X.C", "x");
  IString found;
  // X.C exists in the folder passed as the search path, but the name carries the SUB folder, where
  // it is still missing, so the result is empty.
  os.search_file(found, IString(dir("SUB") + "X.C"), IString(tmp.string()));
  EXPECT_EQ(found.str(), "");
  write_file(tmp / "SUB" / "X.C", "x");
  os.search_file(found, IString(dir("SUB") + "X.C"), IString(tmp.string()));
  EXPECT_EQ(found.str(), upper((tmp / "SUB" / "X.C").string()));
  // A bare name does use the search path, and the lower-case "x.c" matches the file X.C.
  os.search_file(found, "x.c", IString(tmp.string()));
  EXPECT_EQ(found.str(), upper((tmp / "X.C").string()));
}

TEST_F(OS_Services, ModuleSearchOrder) {
  std::string program = dir("PROG");
  std::string path = dir("PATHDIR");
  std::string cobpath = dir("COB");
  std::string local = dir("LOCAL");
  setenv("PATH", (path + ":" + std::getenv("PATH")).c_str(), 1);
  std::string old_path = std::getenv("PATH");
  // PATH is narrowed to the test folder only while the services are constructed and read it. It is
  // put back right after, so later commands can still be found.
  setenv("PATH", path.c_str(), 1);
  setenv("COBPATH", cobpath.c_str(), 1);
  setenv("ORX_DBG_LOCAL_PATH", local.c_str(), 1);
  CUL_OS_Services &os = services();
  setenv("PATH", old_path.c_str(), 1);
  // The program is given with an argument; only the folder part before prog.exe may become a
  // search folder.
  os.set_program(IString(program + "prog.exe -x"));
  IString found;
  struct Step {
    std::string folder;
  };
  // The folders run from the last searched to the first. Earlier copies of M.DLL stay in place, so
  // each new one has to win over them. The search order is thus program folder, PATH, COBPATH,
  // ORX_DBG_LOCAL_PATH.
  for (const std::string &folder : {local, cobpath, path, program}) {
    write_file(fs::path(folder) / "M.DLL", "m");
    os.find_module(found, "m");
    EXPECT_EQ(found.str(), upper(folder + "M.DLL")) << folder;
  }
  // Without a .DLL the .EXE is taken.
  write_file(fs::path(cobpath) / "T.EXE", "t");
  os.find_module(found, "t");
  EXPECT_EQ(found.str(), upper(cobpath + "T.EXE"));
  // The fallback to .EXE belongs to find_module alone; find_library also clears the earlier result
  // when it finds nothing.
  os.find_library(found, "t");
  EXPECT_EQ(found.str(), "");
}

TEST_F(OS_Services, SourceSearchOrder) {
  std::string override_dir = dir("OVR");
  std::string given = dir("GIVEN");
  std::string orx_syslib = dir("OSYS");
  std::string syslib = dir("SYS");
  setenv("DEBUG_OVERRIDE", override_dir.c_str(), 1);
  setenv("ORX.SYSLIB", orx_syslib.c_str(), 1);
  setenv("SYSLIB", syslib.c_str(), 1);
  CUL_OS_Services &os = services();
  // Three variables are set but the list has one folder. The two SYSLIB folders depend on the
  // client type, as the cases below show.
  ASSERT_EQ(os.directory_list().size(), 1u);
  IString found;
  write_file(fs::path(given) / "S.C", "s");
  os.find_source_file(found, "S.C", IString(given));
  EXPECT_EQ(found.str(), upper(given + "S.C"));
  write_file(fs::path(override_dir) / "S.C", "s");
  // Cleared so that the path from the last search cannot pass for a new hit. Both folders now hold
  // S.C, and the override folder must win over the given one.
  found = IString();
  os.find_source_file(found, "S.C", IString(given));
  EXPECT_EQ(found.str(), upper(override_dir + "S.C"));

  write_file(fs::path(orx_syslib) / "O.CPY", "o");
  write_file(fs::path(syslib) / "Y.CPY", "y");
  struct Case {
    int32_t client;
    const char *name;
    bool found;
  };
  // Client type 4 searches the ORX.SYSLIB folder and 6 the SYSLIB folder, neither falling back to
  // the other's.
  for (Case c : {Case{4, "O.CPY", true}, Case{6, "O.CPY", false},
                 Case{6, "Y.CPY", true}, Case{4, "Y.CPY", false}}) {
    // Set after the services were made, so the type has to be looked up at search time and not
    // kept from construction.
    host->set_client_type(c.client);
    found = IString();
    os.find_source_file(found, c.name, IString());
    EXPECT_EQ(!found.isEmpty(), c.found) << c.client << " " << c.name;
  }
}

TEST_F(OS_Services, LearnedLocations) {
  CUL_OS_Services &os = services();
  std::string new_root = dir("NEW");
  write_file(tmp / "NEW" / "SRC" / "A.C", "a");
  write_file(tmp / "NEW" / "LIB" / "B.H", "b");
  IString found;
  // Not found: remembered.
  os.find_source_file(found, "A.C", "C:\\OLD\\SRC\\");
  EXPECT_EQ(found.str(), "");
  // Found once a search directory is added: the prefix pair is learned.
  os.add_search_directory(IString((tmp / "NEW" / "SRC").string()));
  os.find_source_file(found, "A.C", "C:\\OLD\\SRC\\");
  EXPECT_EQ(found.str(), upper((tmp / "NEW" / "SRC" / "A.C").string()));
  // A later file of C:\OLD\LIB\ is found in <tmp>\NEW\LIB\.
  found = IString();
  // NEW\LIB was never added as a search folder, so only the learned prefix can lead to B.H.
  os.find_source_file(found, "B.H", "C:\\OLD\\LIB\\");
  EXPECT_EQ(found.str(), upper((tmp / "NEW" / "LIB" / "B.H").string()));
}

TEST_F(OS_Services, TwoFailuresKeepTheSecondNameAndAnotherNameClearsTheMemory) {
  CUL_OS_Services &os = services();
  write_file(tmp / "NEW" / "D1" / "FIRST.C", "1");
  write_file(tmp / "NEW" / "D2" / "SECOND.C", "2");
  write_file(tmp / "NEW" / "D3" / "OTHER.C", "3");
  write_file(tmp / "NEW" / "D4" / "LATE.C", "4");
  IString found;
  os.find_source_file(found, "FIRST.C", "C:\\X1\\D1\\");
  // This second failure takes the place of FIRST.C, since just one failed name is remembered.
  os.find_source_file(found, "SECOND.C", "C:\\X2\\D2\\");
  // The first name is forgotten: finding it teaches nothing.
  os.add_search_directory(IString((tmp / "NEW" / "D1").string()));
  os.find_source_file(found, "FIRST.C", "C:\\X1\\D1\\");
  EXPECT_FALSE(found.isEmpty());
  found = IString();
  os.find_source_file(found, "LATE.C", "C:\\X1\\D4\\");
  EXPECT_EQ(found.str(), "");
  // LATE.C is now remembered; finding OTHER.C clears it without learning.
  os.add_search_directory(IString((tmp / "NEW" / "D3").string()));
  found = IString();
  os.find_source_file(found, "OTHER.C", "C:\\X3\\D3\\");
  EXPECT_FALSE(found.isEmpty());
  os.add_search_directory(IString((tmp / "NEW" / "D4").string()));
  found = IString();
  // Found through the added folder D4, but its remembered failure was cleared by OTHER.C, so this
  // hit teaches nothing either.
  os.find_source_file(found, "LATE.C", "C:\\X1\\D4\\");
  EXPECT_FALSE(found.isEmpty());
  found = IString();
  write_file(tmp / "NEW" / "D5" / "NEXT.C", "5");
  os.find_source_file(found, "NEXT.C", "C:\\X1\\D5\\");
  EXPECT_EQ(found.str(), "");
}

TEST_F(OS_Services, LoadLibraryCachesByFileName) {
  CUL_OS_Services &os = services();
  // ORX_BIN_DIR must be set and hold ORXDUNF1.DLL, or the test cannot run.
  std::string bin = std::getenv("ORX_BIN_DIR");
  void *first = os.load_library("ORXDUNF1.DLL", IString(bin));
  ASSERT_NE(first, nullptr);
  // No such file exists in the temporary folder. Getting the same handle shows that the file name
  // alone is the cache key and the folder is ignored.
  EXPECT_EQ(os.load_library(IString(tmp.string() + "/ORXDUNF1.DLL"), IString()),
            first);
  EXPECT_NE(os.find_entry_point(first, "getFilenamePrefix"), nullptr);
  EXPECT_EQ(os.find_entry_point(first, "no_such_entry"), nullptr);
  EXPECT_EQ(os.load_library("NOSUCHLIB.DLL", IString(tmp.string())), nullptr);
}

TEST_F(OS_Services, MessageTexts) {
  CUL_OS_Services &os = services();
  IString text;
  // No catalog beside this test program.
  EXPECT_EQ(os.message_text(text, 254).str(), "Boolean");
  // Text 254 is built in, 142 is not; a number without a text gives an empty string.
  EXPECT_EQ(os.message_text(text, 142).str(), "");

  // Each catalog line is a message number, a space and the text. The folder passed to the
  // constructor below is where the catalog is looked for.
  write_file(tmp / "ORXDMG1.msg", "7 Value %1 is not %2\n8 Plain text\n");
  Win32_OS_Services catalog(host.get(), IString(tmp.string()));
  EXPECT_EQ(catalog.message_text(text, 8).str(), "Plain text");
  EXPECT_EQ(catalog.message_text(text, 7).str(), "Value %1 is not %2");
  // %1 takes the first insert and %2 the second; the plain message_text call above leaves the
  // markers in.
  EXPECT_EQ(catalog.message_text_with_inserts(text, 7, {"x", "y"}).str(),
            "Value x is not y");
  EXPECT_EQ(catalog.message_text(text, 9).str(), "");
}

TEST_F(OS_Services, ReadFileFoldsLineEnds) {
  CUL_OS_Services &os = services();
  struct Case {
    const char *bytes;
    const char *text;
    uint32_t lines;
  };
  // "\r\n" becomes "\n", and a missing last line end is added and counted, so an empty file gives
  // one empty line. A lone "\r" stays and ends no line: "x\ry\r\n" is one line of four characters.
  for (Case c : {Case{"a\r\nb\r\n", "a\nb\n", 2}, Case{"a\nb", "a\nb\n", 2},
                 Case{"", "\n", 1}, Case{"x\ry\r\n", "x\ry\n", 1}}) {
    write_file(tmp / "F.TXT", c.bytes);
    std::unique_ptr<char[]> bytes;
    uint32_t length = 0;
    uint32_t lines = 0;
    // The path is passed in upper case with backslashes, so read_file has to match it to the real
    // folders regardless of case.
    ASSERT_EQ(os.read_file(IString(upper((tmp / "f.txt").string())), bytes,
                           length, lines),
              0u);
    EXPECT_EQ(std::string(bytes.get(), length), c.text);
    // A zero follows the text but is not part of length.
    EXPECT_EQ(bytes[length], '\0');
    EXPECT_EQ(lines, c.lines);
  }
  std::unique_ptr<char[]> bytes;
  // The 5s are markers: a failed read answers 1 and must leave both outputs as they were.
  uint32_t length = 5;
  uint32_t lines = 5;
  EXPECT_EQ(
      os.read_file(IString((tmp / "missing").string()), bytes, length, lines),
      1u);
  EXPECT_EQ(length, 5u);
  EXPECT_EQ(lines, 5u);
}

} // namespace
