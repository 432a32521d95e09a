// Loop register assignment end to end: the corpora and generated programs
// print what their C twins print with the phase on, and a loop's variables
// are read from registers, not memory, inside the loop.
#include "corpus_road.h"

#include "opt/driver.h"
#include "opt/global_walk.h"
#include "opt/loop_registers.h"

#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

class LoopRegistersE2e : public opttest::OptFixture {
protected:
  void TearDown() override {
    opt_phases = OptPhases{};
    global_walk_uninstall();
    OptFixture::TearDown();
  }
};

void with_loop_registers() {
  optimizer_install_phases();
  loop_reg_assign_install();
}

TEST_F(LoopRegistersE2e, CorporaPrintTheSameAtLevelsTwoAndThree) {
  for (const char *name : opttest::self_checking_corpora)
    for (int level : {2, 3})
      EXPECT_EQ(opttest::run_corpus(name, level, with_loop_registers), "") << name << " " << level;
  for (const char *name :
       {"loop_registers", "loop_heavy", "unroll_loops", "params", "recursion", "calls"})
    for (int level : {2, 3})
      EXPECT_EQ(opttest::run_corpus(name, level, with_loop_registers), "") << name << " " << level;
}

// The instructions of FUNCTION's loop in `objdump -d -M intel` of OBJECT:
// from the target of its backward jump up to the jump.
std::vector<std::string> loop_body(const std::string &object, const std::string &function) {
  cgtest::RunResult dump =
      cgtest::run_program({"objdump", "-d", "-M", "intel", object}, cgtest::temp_dir());
  std::istringstream in(dump.out);
  std::string line;
  std::regex head("^[0-9a-f]+ <([^>]+)>:$");
  std::regex insn("^\\s*([0-9a-f]+):\\s+(?:[0-9a-f]{2} )+\\s*(.*)$");
  std::regex back_jump("^j\\w+\\s+([0-9a-f]+) <");
  std::vector<std::pair<unsigned long, std::string>> code;
  bool inside = false;
  std::smatch m;
  while (std::getline(in, line)) {
    if (std::regex_search(line, m, head)) {
      inside = m[1] == function;
      continue;
    }
    if (inside && std::regex_match(line, m, insn))
      code.emplace_back(std::stoul(m[1], nullptr, 16), m[2]);
  }
  for (size_t i = 0; i < code.size(); ++i) {
    if (!std::regex_search(code[i].second, m, back_jump))
      continue;
    unsigned long target = std::stoul(m[1], nullptr, 16);
    if (target >= code[i].first)
      continue;
    std::vector<std::string> body;
    for (const auto &[address, text] : code)
      if (address >= target && address <= code[i].first)
        body.push_back(text);
    return body;
  }
  return {};
}

// Instructions of the body that reach memory (lea only computes an address).
std::string memory_operands(const std::vector<std::string> &body) {
  std::string out;
  for (const std::string &i : body)
    if (i.find('[') != std::string::npos && i.rfind("lea", 0) != 0)
      out += i + "\n";
  return out;
}

TEST_F(LoopRegistersE2e, TheLoopsVariablesStayInRegistersInsideTheLoop) {
  auto without = [] {
    optimizer_install_phases();
    opt_phases.loop_reg_assign = nullptr;
  };
  std::string object = cgtest::temp_dir() + "/opt_e2e/loop_registers_3/u.o";
  ASSERT_EQ(opttest::run_corpus("loop_registers", 3, without), "");
  std::vector<std::string> before = loop_body(object, "plain");
  ASSERT_FALSE(before.empty());
  EXPECT_NE(memory_operands(before), "");
  ASSERT_EQ(opttest::run_corpus("loop_registers", 3, with_loop_registers), "");
  std::vector<std::string> after = loop_body(object, "plain");
  ASSERT_FALSE(after.empty());
  EXPECT_EQ(memory_operands(after), "");
}

TEST_F(LoopRegistersE2e, GeneratedProgramsPrintWhatTheirCTwinsPrint) {
  for (int seed = 1; seed <= 300; ++seed)
    EXPECT_EQ(opttest::run_generated("loopregs_gen", seed, with_loop_registers), "") << seed;
}

} // namespace
