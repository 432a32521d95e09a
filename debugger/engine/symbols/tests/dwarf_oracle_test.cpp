// The twins of the gcc -m32 -g corpus, as symdump reads them, against
// llvm-dwarfdump-14, nm, readelf and gdb reading the programs
// (dwarf_oracle.py says what is judged).
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>

namespace {

struct Judged {
  int status = -1;
  std::string output;
};

Judged judge(const std::string &name) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::path(std::getenv("ORX_TEST_TMPDIR")) / ("oracle_" + name);
  fs::create_directories(folder);
  const std::string program = std::string(ORX_DWARF_CORPUS_DIR) + "/" + name;
  const std::string twin = (folder / (name + ".exe")).string();
  const std::string warnings = (folder / "warnings.txt").string();
  Judged judged;
  if (std::system(
          ("'" DBGTWIN "' '" + program + "' '" + twin + "' 2>'" + warnings + "'").c_str()) != 0)
    return judged;
  FILE *pipe = popen(("/usr/bin/python3 " DWARF_ORACLE " '" + program + "' '" + twin +
                      "' '" SYMDUMP "' '" + warnings + "' 2>&1")
                         .c_str(),
                     "r");
  char buffer[4096];
  for (size_t n; pipe != nullptr && (n = std::fread(buffer, 1, sizeof buffer, pipe)) != 0;)
    judged.output.append(buffer, n);
  const int status = pipe != nullptr ? pclose(pipe) : -1;
  judged.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  fs::remove_all(folder);
  return judged;
}

class Dwarf_Oracle : public ::testing::TestWithParam<const char *> {};

// Everything agrees, and there was something of each kind to judge.
TEST_P(Dwarf_Oracle, SymdumpOfTheTwinAgreesWithTheToolsReadingTheProgram) {
  const Judged judged = judge(GetParam());
  EXPECT_EQ(judged.status, 0) << judged.output;
  std::smatch m;
  const std::regex summary(
      R"(checked (\d+) lines, (\d+) functions, (\d+) variables \((\d+) left out\), (\d+) statics, (\d+) types, (\d+) enumerators)");
  ASSERT_TRUE(std::regex_search(judged.output, m, summary)) << judged.output;
  EXPECT_GE(std::stoi(m[1]), 10) << "lines";
  EXPECT_GE(std::stoi(m[2]), 2) << "functions";
  EXPECT_GE(std::stoi(m[3]), 3) << "variables";
  EXPECT_GE(std::stoi(m[5]), 1) << "statics";
  EXPECT_GE(std::stoi(m[6]), 1) << "types";
  // records.c declares an enumeration of four, one of them negative.
  if (std::string(GetParam()).rfind("records", 0) == 0)
    EXPECT_GE(std::stoi(m[7]), 4) << "enumerators";
}

INSTANTIATE_TEST_SUITE_P(Corpus, Dwarf_Oracle,
                         ::testing::Values("list_O0", "list_O1", "blocks_O0", "blocks_O1",
                                           "records_O0", "records_O1", "shapes_O0", "shapes_O1",
                                           "list_static"));

} // namespace
