// cxxpp --depend: the dependency file "a.u" beside the source, one "a.obj:<tab>path" line per
// file an include opens, against the dependency list of gcc -M over the same include tree.
#include "cxxpp_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using cxxpptest::capture;
using cxxpptest::cxxpp;
using cxxpptest::env;

void cxxppDependWrite(const fs::path &path, const std::string &text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

std::string readAll(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A path as either tool writes it, made absolute and canonical (both separators, relative to
// DIR).
std::string normalised(std::string path, const fs::path &dir) {
  std::replace(path.begin(), path.end(), '\\', '/');
  fs::path p(path);
  if (p.is_relative())
    p = dir / p;
  return fs::weakly_canonical(p).string();
}

// The prerequisites gcc -M names, the source itself left out.
std::set<std::string> gccDependencies(const fs::path &dir, const std::string &source) {
  auto out = capture("cd " + dir.string() + " && gcc -M -nostdinc -I D -x c " + source);
  EXPECT_EQ(out.status, 0) << out.text;
  std::string text = out.text;
  std::replace(text.begin(), text.end(), '\\', ' ');
  std::istringstream words(text.substr(text.find(':') + 1));
  std::set<std::string> deps;
  for (std::string w; words >> w;)
    if (w != source)
      deps.insert(normalised(w, dir));
  return deps;
}

class CxxppDepend : public ::testing::Test {
protected:
  void SetUp() override {
    dir = fs::path(env("ORX_TEST_TMPDIR")) /
          ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  // Runs cxxpp --depend on SOURCE in the test's folder; the lines of the dependency file.
  std::vector<std::string> depend(const std::string &source, int expectedStatus = 0) {
    auto out = capture("cd " + dir.string() + " && " + cxxpp() + " --depend -I D " + source +
                       " 2>&1 >/dev/null");
    EXPECT_EQ(out.status, expectedStatus) << out.text;
    std::vector<std::string> lines;
    std::istringstream in(readAll(dir / fs::path(source).replace_extension("u")));
    for (std::string l; std::getline(in, l);)
      lines.push_back(l);
    return lines;
  }
  fs::path dir;
};

TEST_F(CxxppDepend, LinesNameTheObjectAndEveryIncludedFile) {
  cxxppDependWrite(dir / "D/one.h", "#include \"two.h\"\nint one;\n");
  cxxppDependWrite(dir / "D/two.h", "#ifndef TWO\n#define TWO\n#include <sub/three.h>\n#endif\n");
  cxxppDependWrite(dir / "D/sub/three.h", "int three;\n");
  cxxppDependWrite(dir / "D/four.h", "int four;\n");
  cxxppDependWrite(dir / "a.cpp",
                   "#include <one.h>\n#include \"four.h\"\n#include <two.h>\nint a;\n");

  const std::vector<std::string> lines = depend("a.cpp");
  ASSERT_FALSE(lines.empty());
  std::set<std::string> ours;
  for (const std::string &l : lines) {
    ASSERT_EQ(l.rfind("a.obj:\t", 0), 0u) << l;
    ours.insert(normalised(l.substr(7), dir));
  }
  EXPECT_EQ(ours, gccDependencies(dir, "a.cpp"));
  EXPECT_EQ(ours.size(), 4u);
}

TEST_F(CxxppDepend, NoIncludesGiveAnEmptyFile) {
  cxxppDependWrite(dir / "b.c", "int b;\n");
  EXPECT_TRUE(depend("b.c").empty());
  EXPECT_TRUE(fs::exists(dir / "b.u"));
  EXPECT_TRUE(gccDependencies(dir, "b.c").empty());
}

TEST_F(CxxppDepend, WithoutTheSwitchNoFileIsWritten) {
  cxxppDependWrite(dir / "c.c", "int c;\n");
  auto out = capture("cd " + dir.string() + " && " + cxxpp() + " c.c >/dev/null 2>&1");
  EXPECT_EQ(out.status, 0);
  EXPECT_FALSE(fs::exists(dir / "c.u"));
}

// A dependency file that cannot be made is reported with its path, and the run goes on.
TEST_F(CxxppDepend, UnopenableFileIsReported) {
  cxxppDependWrite(dir / "d.c", "#include <four.h>\nint d;\n");
  cxxppDependWrite(dir / "D/four.h", "int four;\n");
  fs::create_directories(dir / "d.u"); // a folder where the file should go
  auto out = capture("cd " + dir.string() + " && " + cxxpp() + " --depend -I D d.c 2>&1");
  EXPECT_NE(out.text.find("3015"), std::string::npos) << out.text;
  EXPECT_NE(out.text.find("d.u"), std::string::npos) << out.text;
  EXPECT_NE(out.text.find("int four;"), std::string::npos) << out.text;
}

} // namespace
