// 5,000 seeded pairs of FIXED DECIMAL(p,q) and FIXED BINARY(p,q) types, under both
// binary rules and for + - * /: the converted types and the result type equal
// those of a Python model written from the derivation rules.
#include "result_types.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace plieval;

// The stored scale carries a bias of 128, so a scale byte of 126 prints as -2. These strings are
// compared with the model's lines character by character, so separators and field order must match
// its output.
std::string show(const PLI_DESCRIPTOR &d) {
  return std::to_string(d.arith.type) + "," + std::to_string(d.arith.flags) + "," +
         std::to_string(d.arith.precision) + "," + std::to_string(int(d.arith.scale) - 128);
}

TEST(DeriveOracle, FixedPairs) {
  const char *seed_text = std::getenv("ORX_TEST_SEED");
  // A seed given as non-numeric text becomes 0, since strtoul then converts nothing.
  std::mt19937 random(seed_text != nullptr ? std::strtoul(seed_text, nullptr, 10) : 36134u);
  std::ostringstream input;
  std::vector<std::string> ours;
  for (int i = 0; i < 5000; ++i) {
    const int rule = static_cast<int>(random() % 2);
    PLI_DESCRIPTOR t[2];
    for (PLI_DESCRIPTOR &d : t) {
      const bool decimal = random() % 2 == 0;
      const int p = 1 + static_cast<int>(random() % (decimal ? 31 : 31));
      // The scale runs from -3 to p: a draw from 0 to p, lowered by 3 about one time in four. With
      // p = 5, a draw of 1 that is lowered gives q = -2, stored as 126.
      const int q = static_cast<int>(random() % (p + 1)) - (random() % 4 == 0 ? 3 : 0);
      d = PLI_DESCRIPTOR{};
      d.arith = {static_cast<uint8_t>(decimal ? 1 : 0),
                 static_cast<uint8_t>(decimal ? 0x04 : (p > 15 ? 0x02 : 0)),
                 static_cast<uint8_t>(p), static_cast<uint8_t>(q + 128)};
    }
    const int op = 1 + static_cast<int>(random() % 4);
    // The rules are shared state, so each round starts from the defaults and then sets the one
    // member under test.
    arithmeticRules() = ArithmeticRules{};
    arithmeticRules().binary_rule = rule == 1;
    PLI_DESCRIPTOR ta{}, tb{}, r{};
    // The converted types must be derived first, because RESULT_TYPE reads them rather than the
    // drawn ones.
    ORXQDEDC(&ta, &tb, &t[0], &t[1]);
    RESULT_TYPE(&r, &ta, op, &tb);
    ours.push_back(show(ta) + " " + show(tb) + " " + show(r));
    input << rule;
    for (const PLI_DESCRIPTOR &d : t)
      input << " " << int(d.arith.type) << " " << int(d.arith.flags) << " "
            << int(d.arith.precision) << " " << int(d.arith.scale) - 128;
    input << " " << op << "\n";
  }
  arithmeticRules() = ArithmeticRules{};
  std::string path = (std::filesystem::temp_directory_path() / "derive_oracle_XXXXXX").string();
  // mkstemp creates the file and writes its final name over the X characters in path, so the
  // descriptor can be closed and the file reopened by name.
  const int fd = mkstemp(path.data());
  ASSERT_GE(fd, 0);
  close(fd);
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before the model reads it.
  std::ofstream(path) << input.str();
  const std::string command = "/usr/bin/python3 " DERIVE_ORACLE " < " + std::string(path);
  FILE *pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::vector<std::string> model;
  char line[256];
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    std::string text(line);
    if (!text.empty() && text.back() == '\n')
      text.pop_back();
    model.push_back(text);
  }
  EXPECT_EQ(pclose(pipe), 0);
  std::remove(path.c_str());
  // The loop below indexes both lists with one counter, so a model that printed fewer lines must
  // stop the test here.
  ASSERT_EQ(model.size(), ours.size());
  int mismatches = 0;
  for (size_t i = 0; i < ours.size() && mismatches < 10; ++i)
    if (ours[i] != model[i]) {
      ++mismatches;
      ADD_FAILURE() << "pair " << i << ": ours " << ours[i] << ", model " << model[i];
    }
}

} // namespace
