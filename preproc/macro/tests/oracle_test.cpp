// Open-code FIXED arithmetic and the string built-ins against independent models: seeded
// cases from the Python models in oracle/, all cases of one mode in one whole run.
#include "fake_pli_services.hpp"
#include "macro_driver.h"
#include "macro_run.h"
#include "pp_runtime_services.hpp"
#include "pp_test_compiler.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using pp::test::PpTestCompiler;

std::vector<std::vector<std::string>> modelCases(const std::string &script, int seed, int count) {
  const char *dir = std::getenv("MACRO_ORACLE_DIR");
  if (dir == nullptr)
    ADD_FAILURE() << "MACRO_ORACLE_DIR is not set";
  const std::string command = std::string("/usr/bin/python3 -B ") + (dir ? dir : ".") + "/" +
                              script + " --seed " + std::to_string(seed) + " --count " +
                              std::to_string(count);
  std::unique_ptr<FILE, int (*)(FILE *)> pipe(popen(command.c_str(), "r"), pclose);
  std::vector<std::vector<std::string>> cases;
  if (!pipe) {
    ADD_FAILURE() << "cannot run " << command;
    return cases;
  }
  std::string line;
  char buffer[4096];
  while (std::fgets(buffer, sizeof buffer, pipe.get()) != nullptr) {
    line += buffer;
    if (line.empty() || line.back() != '\n')
      continue;
    line.pop_back();
    std::vector<std::string> fields;
    size_t from = 0;
    for (size_t tab; (tab = line.find('\t', from)) != std::string::npos; from = tab + 1)
      fields.push_back(line.substr(from, tab - from));
    fields.push_back(line.substr(from));
    cases.push_back(std::move(fields));
    line.clear();
  }
  EXPECT_EQ(cases.size(), static_cast<size_t>(count)) << command;
  return cases;
}

std::string joined(const std::vector<int32_t> &numbers) {
  std::string out;
  for (int32_t n : numbers)
    out += (out.empty() ? "" : ",") + std::to_string(n);
  return out;
}

struct RunResult {
  std::vector<std::string> output;                // trailing blanks dropped
  std::map<int32_t, std::vector<int32_t>> byLine; // message numbers by source line
};

// One whole run of the source; each case is a statement line followed by its open-text line.
RunResult run(std::vector<std::string> source, const std::string &options) {
  PpTestCompiler compiler;
  compiler.setOptionString(options);
  compiler.setSource(std::move(source));
  pp::test::FakePliServices fake;
  pp::RuntimePliServices pli{fake};
  MACRO_RUN_STATE state{};
  pp::macro::runBmmacro(compiler.control(), state, pli);
  compiler.finishRun();
  EXPECT_EQ(compiler.blocksHeld(), 0u);
  RunResult r;
  for (const auto &o : compiler.outputs()) {
    std::string t = o.text;
    t.erase(t.find_last_not_of(' ') + 1);
    r.output.push_back(t);
  }
  for (const auto &m : compiler.messages())
    r.byLine[m.line].push_back(m.number);
  return r;
}

TEST(OpenCodeOracle, FixedArithmeticEqualsTheModel) {
  const auto cases = modelCases("fixed_arithmetic_model.py", 121, 10000);
  std::map<std::string, std::vector<size_t>> byMode;
  for (size_t k = 0; k < cases.size(); ++k)
    if (cases[k].size() == 6)
      byMode[cases[k][0]].push_back(k);
  for (const auto &[mode, members] : byMode) {
    std::vector<std::string> source{" %DCL N FIXED;"};
    for (size_t k : members) {
      const auto &c = cases[k];
      source.push_back(" %N = " + c[1] + " " + c[2] + " " + c[3] + ";");
      source.push_back(" =N");
    }
    const RunResult r = run(source, mode);
    ASSERT_EQ(r.output.size(), members.size()) << mode;
    int failures = 0;
    for (size_t n = 0; n < members.size() && failures < 20; ++n) {
      const auto &c = cases[members[n]];
      const int32_t line = static_cast<int32_t>(2 + 2 * n);
      const auto found = r.byLine.find(line);
      const std::string messages = found == r.byLine.end() ? "" : joined(found->second);
      const std::string shown = r.output[n].substr(2);
      const bool same = shown.find_first_not_of(' ') != std::string::npos &&
                        std::to_string(std::stol(shown)) == c[4] && messages == c[5];
      if (!same) {
        ++failures;
        ADD_FAILURE() << "mode '" << mode << "': " << c[1] << " " << c[2] << " " << c[3]
                      << " gave '" << shown << "' with [" << messages << "], model " << c[4]
                      << " with [" << c[5] << "]";
      }
    }
  }
}

TEST(OpenCodeOracle, StringBuiltinsEqualTheModel) {
  const auto cases = modelCases("string_builtins_model.py", 124, 5000);
  std::vector<std::string> source{" %DCL S CHAR SCAN;"};
  for (const auto &c : cases) {
    source.push_back(" %S = " + c[0] + ";");
    source.push_back(" <S>");
  }
  const RunResult r = run(source, "FIXED(BIN)");
  ASSERT_EQ(r.output.size(), cases.size());
  int failures = 0;
  for (size_t n = 0; n < cases.size() && failures < 20; ++n) {
    const auto &c = cases[n];
    const auto found = r.byLine.find(static_cast<int32_t>(2 + 2 * n));
    const std::string messages = found == r.byLine.end() ? "" : joined(found->second);
    const std::string expected = " <" + c[1] + ">";
    if (r.output[n] != expected || messages != c[2]) {
      ++failures;
      ADD_FAILURE() << c[0] << " gave '" << r.output[n] << "' with [" << messages << "], model '"
                    << expected << "' with [" << c[2] << "]";
    }
  }
}

} // namespace
