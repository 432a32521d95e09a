// Loop register assignment end to end: the corpora and generated programs
// print what their C twins print with the phase on, and a loop's variables
// are read from registers, not memory, inside the loop.
#include "corpus_road.h"

#include "opt/driver.h"
#include "opt/global_walk.h"
#include "opt/loop_registers.h"

#include <functional>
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
}

TEST_F(LoopRegistersE2e, LoopCorporaPrintTheSameAtLevelsTwoAndThree) {
  for (const char *name :
       {"loop_registers", "loop_heavy", "unroll_loops", "params", "recursion", "calls"})
    for (int level : {2, 3})
      EXPECT_EQ(opttest::run_corpus(name, level, with_loop_registers), "") << name << " " << level;
}

// Byte and halfword variables, globals with and without calls and stores
// through pointers, pointer walks and nested and sibling loops.
TEST_F(LoopRegistersE2e, OtherKindsOfVariablesPrintTheSameAtLevelsTwoAndThree) {
  for (int level : {2, 3})
    EXPECT_EQ(opttest::run_corpus("loop_register_kinds", level, with_loop_registers), "") << level;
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

// Byte and halfword variables, a local whose address was handed out before
// the loop, and an element reached through a pointer the loop does not
// change live in registers inside their loops too.
TEST_F(LoopRegistersE2e, NarrowAndExposedVariablesStayInRegistersInsideTheLoop) {
  auto without = [] {
    optimizer_install_phases();
    opt_phases.loop_reg_assign = nullptr;
  };
  std::string object = cgtest::temp_dir() + "/opt_e2e/loop_register_kinds_3/u.o";
  for (bool on : {false, true}) {
    ASSERT_EQ(opttest::run_corpus("loop_register_kinds", 3,
                                  on ? std::function<void()>(with_loop_registers) : without),
              "");
    for (const char *function : {"uchars", "exposed", "counter"}) {
      SCOPED_TRACE(function);
      std::vector<std::string> body = loop_body(object, function);
      ASSERT_FALSE(body.empty());
      if (on)
        EXPECT_EQ(memory_operands(body), "");
      else
        EXPECT_NE(memory_operands(body), "");
    }
  }
}

// Seeds 1..300 of the generator at level 3, a hundred per test.
void generated_seeds(int first) {
  for (int seed = first; seed < first + 100; ++seed)
    EXPECT_EQ(opttest::run_generated("loopregs_gen", seed, with_loop_registers), "") << seed;
}

TEST_F(LoopRegistersE2e, GeneratedProgramsPrintWhatTheirCTwinsPrint) { generated_seeds(1); }
TEST_F(LoopRegistersE2e, GeneratedProgramsFrom101PrintWhatTheirCTwinsPrint) {
  generated_seeds(101);
}
TEST_F(LoopRegistersE2e, GeneratedProgramsFrom201PrintWhatTheirCTwinsPrint) {
  generated_seeds(201);
}

} // namespace
