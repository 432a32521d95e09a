// The SQL preprocessor's test fixture: a temporary folder with SAMPLE.db and SAMPLE.Q.db built by
// the sqlite3 program, named in VYNDBDIR, a trace file in VYNTRACE, and whole runs of ORXMSQL in
// process through PpTestCompiler and the fake run time.
#pragma once

#include "fake_pli_services.hpp"
#include "pp_test_compiler.hpp"
#include "sqlpp_state.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace sqlpp::test {

namespace fs = std::filesystem;

inline std::string readFile(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline fs::path sourceDir() { return fs::path(std::getenv("ORX_SOURCE_DIR")) / "preproc/sql"; }

// The databases of one test program, built once.
inline const fs::path &databaseFolder() {
  static const fs::path folder = [] {
    // A folder of its own: a process number is used again by later test programs.
    std::string pattern = (fs::temp_directory_path() / "sqlpp_db_XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
      ADD_FAILURE() << "cannot make the database folder";
    const fs::path dir = pattern;
    static const struct Remove {
      fs::path dir;
      ~Remove() {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
      }
    } remove{dir};
    const fs::path data = sourceDir() / "tests/data";
    const std::string make = "sqlite3 -bail '" + (dir / "SAMPLE.db").string() + "' < '" +
                             (data / "sample.sql").string() + "' && sqlite3 -bail '" +
                             (dir / "SAMPLE.Q.db").string() + "' < '" +
                             (data / "sample_q.sql").string() + "'";
    if (std::system(make.c_str()) != 0)
      ADD_FAILURE() << "cannot build the test databases";
    return dir;
  }();
  return folder;
}

class SqlRun : public ::testing::Test {
protected:
  void SetUp() override {
    ::setenv("VYNDBDIR", databaseFolder().c_str(), 1);
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char &c : name)
      if (c == '/')
        c = '_';
    trace_ = databaseFolder() / ("trace_" + name);
    fs::remove(trace_);
    // The LOB include file is written in the current folder: one of its own per test.
    work_ = databaseFolder() / ("work_" + name);
    fs::create_directories(work_);
    home_ = fs::current_path();
    fs::current_path(work_);
    ::setenv("VYNTRACE", trace_.c_str(), 1);
    ::unsetenv("VYNENV");
    ::unsetenv("VYNDBDFT");
    ::unsetenv("ORX.BIND");
    ::unsetenv("VYNSCRIPT");
    compiler_.setProfile(pp::test::Profile::Strict);
  }
  void TearDown() override {
    fs::current_path(home_);
    fs::remove_all(work_);
    fs::remove(trace_);
    if (!script_.empty())
      fs::remove(script_);
  }
  // Canned precompiler answers for this test (VYNSCRIPT).
  void script(const std::string &lines) {
    script_ = trace_.string() + ".script";
    std::ofstream(script_) << lines;
    ::setenv("VYNSCRIPT", script_.c_str(), 1);
  }
  // The output records, one a line, without their trailing blanks.
  std::string output() const { return records(compiler_.outputStream()); }
  static std::string records(const std::string &stream) {
    std::istringstream lines(stream);
    std::string line, out;
    while (std::getline(lines, line)) {
      // "(line,file) flags | record|"
      const size_t bar = line.find(" |");
      if (bar == std::string::npos)
        continue;
      line = line.substr(bar + 2);
      if (!line.empty() && line.back() == '|')
        line.pop_back();
      line.erase(line.find_last_not_of(" \r") + 1);
      out += line + "\n";
    }
    return out;
  }

  // One run of ORXMSQL over the records with the option string.
  void run(const std::string &options, std::vector<std::string> source) {
    compiler_.setOptionString(options);
    compiler_.setSource(std::move(source));
    compiler_.run([](PP_CONTROL_BLOCK *control) { runSql(control, *current()); });
    EXPECT_TRUE(compiler_.findings().empty()) << compiler_.findings().front();
  }
  // One run in a compiler of its own, for a table of cases in one test.
  static void runIn(pp::test::PpTestCompiler &compiler, const std::string &options,
                    std::vector<std::string> source, uint8_t data_flags = 0) {
    compiler.setProfile(pp::test::Profile::Strict);
    compiler.options().data_flags = data_flags;
    compiler.setOptionString(options);
    compiler.setSource(std::move(source));
    compiler.run([](PP_CONTROL_BLOCK *control) { runSql(control, *current()); });
    EXPECT_TRUE(compiler.findings().empty()) << compiler.findings().front();
  }
  std::string trace() const { return readFile(trace_); }
  std::string everything() const {
    return compiler_.callLog() + compiler_.outputStream() + compiler_.listingStream() +
           compiler_.messageStream() + trace();
  }
  std::vector<int32_t> messageNumbers() const {
    std::vector<int32_t> out;
    for (const auto &m : compiler_.messages())
      out.push_back(m.number);
    return out;
  }
  // The inserts of the message listing's REPORT calls, in order.
  std::vector<std::string> reports() const {
    std::vector<std::string> out;
    for (const auto &line : compiler_.calls())
      if (line.rfind("REPORT", 0) == 0)
        out.push_back(line.substr(line.find('\''), line.rfind('\'') - line.find('\'') + 1));
    return out;
  }
  std::vector<std::string> listingLines() const {
    std::vector<std::string> out;
    std::istringstream lines(compiler_.listingStream());
    std::string line;
    while (std::getline(lines, line))
      out.push_back(line);
    return out;
  }
  int32_t rc() { return compiler_.control()->return_code; }

  static pp::test::FakePliServices *&current() {
    static pp::test::FakePliServices *services = nullptr;
    return services;
  }

  pp::test::PpTestCompiler compiler_;
  pp::test::FakePliServices pli_;
  fs::path trace_, script_, work_, home_;

public:
  SqlRun() { current() = &pli_; }
};

// The main-road program: a SELECT INTO with two host variables.
inline std::vector<std::string> mainRoad(const std::string &table = "T") {
  return {" P: PROC OPTIONS(MAIN);", "   DCL HV1 CHAR(10);", "   DCL K FIXED BIN(31);",
          "   EXEC SQL SELECT C1 INTO :HV1 FROM " + table + " WHERE K = :K;", " END P;"};
}

} // namespace sqlpp::test
