// cxxpp's file lookups, counted by strace: one call a folder of the include search and one open a
// file, not one a path component of every name tried.
#include "cxxpp_test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using cxxpptest::capture;
using cxxpptest::cxxpp;
using cxxpptest::env;
using cxxpptest::Output;

const std::string kSystemFolders =
    "/usr/include /usr/include/x86_64-linux-gnu /usr/lib/gcc/x86_64-linux-gnu/12/include";

struct Counts {
  long lookups = -1, readlinks = -1, files = -1, folders = -1, bound = -1;
};

// Runs cxxpp -E -P on UNIT in FOLDER under strace, with -I for each of INCLUDES, and counts its
// lookups of paths in FOLDER and the INCLUDES.
Counts lookupsOf(const std::string &folder, const std::string &unit, const std::string &options,
                 const std::string &includes) {
  const std::string log = folder + "/" + unit + ".strace";
  std::string dashI;
  std::istringstream words(includes);
  for (std::string w; words >> w;)
    dashI += " -I " + w;
  // Its status is not looked at: a unit may draw a message of the dialect (zutil.c: a constant
  // too large for C89), which changes no lookup. The leak checker cannot run under strace (it
  // would end the program before its output is written): off for the traced program.
  const Output run = capture("cd " + folder +
                             " && ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" " +
                             "strace -f -o " + log + " " + cxxpp() + " -E -P " + options + dashI +
                             " " + unit + " 2>/dev/null | wc -l");
  EXPECT_GT(std::atol(run.text.c_str()), 100) << unit;
  const Output o = capture("/usr/bin/python3 " + env("ORX_SOURCE_DIR") +
                           "/tools/cxxpp/lookup_calls.py " + log + " " + folder + " " + includes);
  Counts c;
  EXPECT_EQ(std::sscanf(o.text.c_str(), "lookups %ld readlinks %ld files %ld folders %ld bound %ld",
                        &c.lookups, &c.readlinks, &c.files, &c.folders, &c.bound),
            5)
      << o.text;
  return c;
}

// zlib's units with the system's headers, as gcc -E -P reads them (the dialect's __STDC__ given).
TEST(CxxppLookupTest, CorpusUnitsMakeACallAFolderAndAnOpenAFile) {
  const std::string archive = env("CXXPP_ZLIB_ARCHIVE");
  if (!std::filesystem::exists(archive))
    GTEST_SKIP() << "the corpus archive " << archive << " is missing";
  const std::string dir = env("ORX_TEST_TMPDIR") + "/lookups";
  std::filesystem::create_directories(dir);
  ASSERT_EQ(capture("tar xzf " + archive + " -C " + dir + " && echo ok").text, "ok\n");
  const std::string zlib = dir + "/zlib";
  for (const char *unit : {"deflate.c", "gzlib.c", "zutil.c"}) {
    const Counts c =
        lookupsOf(zlib, unit, "-D__STDC__=1 -D__STDC_HOSTED__=1", zlib + " " + kSystemFolders);
    // gcc -M names the files the unit reads; each is opened at least once.
    const Output deps = capture("cd " + zlib + " && gcc -M -undef -nostdinc -std=gnu89 -I . -I " +
                                "/usr/include -I /usr/include/x86_64-linux-gnu -I " +
                                "/usr/lib/gcc/x86_64-linux-gnu/12/include " + unit +
                                " | tr ' \\\\' '\\n\\n' | grep -c '\\.h$'");
    EXPECT_GE(c.files, std::atol(deps.text.c_str())) << unit;
    EXPECT_GT(c.files, 40) << unit;
    EXPECT_LE(c.lookups, c.bound) << unit << ": " << c.lookups << " lookups, " << c.files
                                  << " files in " << c.folders << " folders";
    EXPECT_LE(c.readlinks, c.folders) << unit;
  }
}

// The 100 C library headers of the benchmark in one file: the headers of /usr/include/sys that
// are links to the multiarch folder's are opened by their names, with no read of each link.
TEST(CxxppLookupTest, AHundredLibraryHeadersMakeACallAFolderAndAnOpenAFile) {
  const std::string dir = env("ORX_TEST_TMPDIR") + "/lookup_headers";
  std::filesystem::create_directories(dir);
  const Output made =
      capture("cd " + env("ORX_SOURCE_DIR") + "/tools/cxxpp/bench && /usr/bin/python3 -c " +
              "'import corpus_bench; print(\"\".join(\"#include <%s.h>\\n\" % h for h in " +
              "corpus_bench.HEADERS), end=\"\")' > " + dir + "/h100.c && echo ok");
  ASSERT_EQ(made.text, "ok\n");
  const Counts c = lookupsOf(dir, "h100.c", "-D__STDC__=1 -D__STDC_HOSTED__=1", kSystemFolders);
  const Output deps = capture("cd " + dir + " && gcc -M -undef -nostdinc -std=gnu89 -I " +
                              "/usr/include -I /usr/include/x86_64-linux-gnu -I " +
                              "/usr/lib/gcc/x86_64-linux-gnu/12/include h100.c" +
                              " | tr ' \\\\' '\\n\\n' | grep -c '\\.h$'");
  // Some 280 headers, each opened once; one without a guard read again and again (stddef.h,
  // wordsize.h) is opened twice, its text kept at the second reading.
  EXPECT_GE(c.files, std::atol(deps.text.c_str()));
  EXPECT_GT(c.files, 250);
  EXPECT_LE(c.lookups, c.bound) << c.lookups << " lookups, " << c.files << " files in " << c.folders
                                << " folders";
  EXPECT_LE(c.readlinks, c.folders);
}

// A tree of its own (the clone alone has it): headers found in the third of three include
// folders, through a link to a folder and a link to a file, in names of another case, and
// included again and again.
TEST(CxxppLookupTest, AGeneratedTreeMakesACallAFolderAndAnOpenAFile) {
  namespace fs = std::filesystem;
  const std::string dir = env("ORX_TEST_TMPDIR") + "/lookup_tree";
  fs::remove_all(dir);
  for (const char *sub : {"src", "i1", "i2/deep/er", "i3/sub", "i3/real"})
    fs::create_directories(dir + "/" + sub);
  fs::create_directory_symlink("real", dir + "/i3/linked");
  std::ofstream(dir + "/i3/real/target.h") << "target\n";
  fs::create_symlink("../real/target.h", dir + "/i3/sub/file_link.h");
  // A guarded header by its own name and through a link: one file, read once.
  std::ofstream(dir + "/i3/real/guarded.h") << "#ifndef G\n#define G\nguarded\n#endif\n";
  fs::create_symlink("../real/guarded.h", dir + "/i3/sub/guarded_link.h");
  std::string main = "#include <sub/guarded_link.h>\n";
  for (int i = 0; i < 60; ++i) {
    const std::string n = std::to_string(i);
    std::ofstream(dir + "/i3/sub/h" + n + ".h")
        << "#ifndef H" << n << "\n#define H" << n << "\nh" << n << "\n#endif\n";
    std::ofstream(dir + "/i2/deep/er/Mixed" + n + ".h") << "m" << n << "\n";
    main += "#include <sub/h" + n + ".h>\n#include <sub/h" + n + ".h>\n";
    main += "#include <deep/er/mixed" + n + ".h>\n";
    main += "#include <linked/target.h>\n#include <sub/file_link.h>\n";
    main += "#include <linked/guarded.h>\n#include <sub/guarded_link.h>\n";
  }
  std::ofstream(dir + "/src/main.c") << main;
  const Counts c = lookupsOf(dir + "/src", "main.c", "", dir + "/i1 " + dir + "/i2 " + dir + "/i3");
  // Each h header once (its guard skips the second include), each mixed one once, the target
  // twice (its text kept at the second reading, through the link, serves the 118 after), the
  // guarded one by each of its two names once (the second name's file known as the first's once
  // opened).
  EXPECT_EQ(c.files, 1 + 60 + 60 + 2 + 2);
  EXPECT_LE(c.lookups, c.bound) << c.lookups << " lookups, " << c.files << " files in " << c.folders
                                << " folders";
  // The link to a folder, and the real paths of two include folders: the link to a file is
  // opened by its name, not read.
  EXPECT_LE(c.readlinks, 3);
  // Every header's text, the one named in another case too.
  const Output ours = capture("cd " + dir + "/src && " + cxxpp() + " -E -P -I ../i1 -I ../i2 -I " +
                              "../i3 main.c | tr -d ' \\n'");
  std::string expected = "guarded";
  for (int i = 0; i < 60; ++i)
    expected += "h" + std::to_string(i) + "m" + std::to_string(i) + "targettarget";
  EXPECT_EQ(ours.text, expected);
}

} // namespace
