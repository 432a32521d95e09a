// Open-code FIXED arithmetic and the string built-ins against independent models: seeded
// cases from the Python models in oracle/, all cases of one mode in one whole run.
#include "fake_pli_services.hpp"
#include "macro_driver.h"
#include "macro_run.h"
#include "pp_runtime_services.hpp"
#include "pp_test_compiler.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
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
RunResult oracleRun(std::vector<std::string> source, const std::string &options) {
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
    const RunResult r = oracleRun(source, mode);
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

// The operand's value as the model wrote it: '...' and (...) unwrapped.
std::string operandValue(const std::string &spelled) {
  if (spelled.size() >= 2 && (spelled.front() == '\'' || spelled.front() == '('))
    return spelled.substr(1, spelled.size() - 2);
  return spelled;
}

int32_t shownNumber(const std::string &record) {
  const std::string shown = record.substr(std::min<size_t>(2, record.size()));
  if (shown.find_first_not_of(' ') == std::string::npos)
    return INT32_MIN;
  return static_cast<int32_t>(std::stol(shown));
}

// The same cases in macro procedures, folded and at run time. Folded: RETURN(L op R) with the
// constants, its messages at the statement's line when the procedure is compiled; the cases
// without a message also run for their value (a compile-time error keeps a procedure from
// running, so those with one sit in procedures that are never invoked). At run time the operands
// reach RETURN(L op R) as texts in EXTERNAL variables, and the first error message ends the
// procedure after the step that issued it, so its FIXED result is 0 with that message alone.
TEST(ProcedureOracle, FixedArithmeticFoldedAndAtRunTimeEqualsTheModel) {
  const auto cases = modelCases("fixed_arithmetic_model.py", 131, 10000);
  const std::vector<std::string> operators{"+", "-", "*", "/", "//"};
  std::map<std::string, std::vector<size_t>> byMode;
  for (size_t k = 0; k < cases.size(); ++k)
    if (cases[k].size() == 6)
      byMode[cases[k][0]].push_back(k);
  constexpr size_t kPerProcedure = 60;
  for (const auto &[mode, members] : byMode) {
    std::vector<std::string> source{" %DCL (L, R) CHAR EXTERNAL, (N, K) FIXED EXTERNAL;"};
    for (size_t o = 0; o < operators.size(); ++o)
      for (const std::string &line : std::vector<std::string>{
               " %P" + std::to_string(o) + ": PROC RETURNS(FIXED);", "   DCL (L, R) CHAR EXTERNAL;",
               "   RETURN(L " + operators[o] + " R);", " %END;"})
        source.push_back(line);
    // Folded cases: procedure, its K, the line of the RETURN.
    struct Folded {
      std::string procedure;
      int32_t k, line;
    };
    std::vector<Folded> folded(cases.size());
    for (const bool with_messages : {false, true}) {
      std::vector<size_t> group;
      for (size_t k : members)
        if (cases[k][5].empty() != with_messages)
          group.push_back(k);
      for (size_t first = 0; first < group.size(); first += kPerProcedure) {
        const std::string name =
            std::string(with_messages ? "M" : "F") + std::to_string(first / kPerProcedure);
        source.push_back(" %" + name + ": PROC RETURNS(FIXED);");
        source.push_back("   DCL K FIXED EXTERNAL;");
        for (size_t i = first; i < std::min(group.size(), first + kPerProcedure); ++i) {
          const auto &c = cases[group[i]];
          const auto k = static_cast<int32_t>(i - first + 1);
          source.push_back("   IF K = " + std::to_string(k) + " THEN RETURN(" + c[1] + " " + c[2] +
                           " " + c[3] + ");");
          folded[group[i]] = {name, k, static_cast<int32_t>(source.size())};
        }
        source.push_back(" %END;");
      }
    }
    // The runs: at run time, then the folded procedures without messages.
    std::vector<int32_t> run_line(cases.size()), value_line(cases.size());
    for (size_t k : members) {
      const auto &c = cases[k];
      const size_t o = std::find(operators.begin(), operators.end(), c[2]) - operators.begin();
      source.push_back(" %L = '" + operandValue(c[1]) + "'; %R = '" + operandValue(c[3]) +
                       "'; %N = P" + std::to_string(o) + ";");
      run_line[k] = static_cast<int32_t>(source.size());
      source.push_back(" =N");
      if (!c[5].empty())
        continue;
      source.push_back(" %K = " + std::to_string(folded[k].k) + "; %N = " + folded[k].procedure +
                       ";");
      value_line[k] = static_cast<int32_t>(source.size());
      source.push_back(" =N");
    }
    const RunResult r = oracleRun(source, mode);
    std::map<int32_t, std::string> shown_at; // output records by source line
    {
      // Each " =N" record follows its statement line; outputs come in source order.
      std::vector<int32_t> lines;
      for (size_t n = 0; n < source.size(); ++n)
        if (source[n] == " =N")
          lines.push_back(static_cast<int32_t>(n)); // the statement line, 1-based
      ASSERT_EQ(r.output.size(), lines.size()) << mode;
      for (size_t n = 0; n < lines.size(); ++n)
        shown_at[lines[n]] = r.output[n];
    }
    const auto messagesAt = [&r](int32_t line) {
      const auto found = r.byLine.find(line);
      return found == r.byLine.end() ? std::string() : joined(found->second);
    };
    int failures = 0;
    for (size_t k : members) {
      if (failures >= 20)
        break;
      const auto &c = cases[k];
      const std::string what = "mode '" + mode + "': " + c[1] + " " + c[2] + " " + c[3];
      // Folded: the messages at the RETURN, and the value where it may run.
      if (messagesAt(folded[k].line) != c[5]) {
        ++failures;
        ADD_FAILURE() << what << " folded gave [" << messagesAt(folded[k].line) << "], model ["
                      << c[5] << "]";
      }
      if (c[5].empty() && std::to_string(shownNumber(shown_at[value_line[k]])) != c[4]) {
        ++failures;
        ADD_FAILURE() << what << " folded gave '" << shown_at[value_line[k]] << "', model " << c[4];
      }
      // At run time.
      // An error ends the procedure after the step that issued it: the first message only, and
      // the FIXED result 0.
      const std::string messages = c[5].substr(0, c[5].find(','));
      const std::string value = c[5].empty() ? c[4] : "0";
      const std::string got = std::to_string(shownNumber(shown_at[run_line[k]]));
      if (messagesAt(run_line[k]) != messages || got != value) {
        ++failures;
        ADD_FAILURE() << what << " at run time gave " << got << " with [" << messagesAt(run_line[k])
                      << "], model " << value << " with [" << messages << "]";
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
  const RunResult r = oracleRun(source, "FIXED(BIN)");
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
