// Overflow actions of checked operations by target: the overflow interrupt,
// a jump to a label, a call of a routine.
#include "procedure_lines.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

// Builds one checked operation as an IL node by hand, stores it into r through procedure_lines,
// and compares the listing lines with golden ones. The target picks what is attached to the node
// as its overflow action. The checking switch is a global back-end option, so it is set for the
// translation and cleared again afterwards.
enum class Target { kInterrupt, kLabel, kRoutine };

// r = x OP y (or OP x for one operand), checked with `target`, as listing
// lines of the body; `constants` makes the operands 2000000000 and 2.
std::vector<std::string> checked_lines(uint8_t opcode, Target target, bool constants = false) {
  std::vector<std::string> lines;
  procedure_lines(31, 0, 1, lines, [&] {
    backend_options.overflow_checking = true;
    IlSymbol *r = declare_symbol("r", 4, 5);
    IlNode leaves[2]{};
    const char *names[2] = {"y", "x"};
    // Index 0 is the right operand and index 1 the left: constants with opcode 13 give 2000000000
    // + 2 = 2000000002, which is 077359402h and still fits a signed 32-bit result.
    const int32_t values[2] = {2, 2000000000};
    for (int i = 0; i < 2; ++i) {
      leaves[i].opcode = constants ? 27 : 30;
      leaves[i].symbol = constants ? nullptr : declare_symbol(names[i], 4, 5);
      leaves[i].value1 = constants ? values[i] : 0;
      leaves[i].size = 4;
      leaves[i].data_type = 5;
      leaves[i].use_count = 1;
      leaves[i].height = 1;
    }
    IlNode *operands[2] = {&leaves[0], &leaves[1]};
    IlNode op{};
    op.opcode = opcode;
    op.operands = operands;
    op.operand_count = opcode == 2 ? 1 : 2;
    // The one-operand form works on x, so the node's only operand must be the second leaf; y stays
    // declared but unread.
    if (opcode == 2)
      operands[0] = &leaves[1];
    op.size = 4;
    op.data_type = 5;
    op.use_count = 1;
    op.height = 2;
    // Says how `attach` is to be read; the switch below fills it with the matching action.
    op.attach_kind = ATTACH_OVERFLOW;
    switch (target) {
    case Target::kInterrupt:
      op.attach = IL_OVERFLOW_INTERRUPT;
      break;
    case Target::kLabel:
      op.attach = sym_new_block_label();
      break;
    case Target::kRoutine:
      op.attach = declare_symbol("ovf", 11, 14);
      break;
    }
    translate_store(r, &op, 5);
  });
  // The option outlives the lambda, so a later test in the same process would otherwise start with
  // checking on.
  backend_options.overflow_checking = false;
  // Without the frame's push/mov and the closing pop/ret; label numbers run
  // on from earlier tests.
  std::vector<std::string> body(lines.begin() + 2, lines.end() - 2);
  // "jno @L12" becomes "jno @L", so the golden lines fix where a jump stands but not which label
  // it names.
  for (std::string &line : body)
    line = std::regex_replace(line, std::regex("@L[0-9]+"), "@L");
  return body;
}

// The interrupt and routine cases jump around the action with jno or je, while a label is reached
// directly with jo. Constants are folded, leaving no test at run time: a sum that fits drops the
// action, but opcode 16 gives 4000000000 (0ee6b2800h), above 2147483647, so the jump or call is
// unconditional.
TEST(OverflowChecks, ActionsByTarget) {
  const struct {
    const char *name;
    uint8_t opcode;
    Target target;
    bool constants;
    std::vector<std::string> lines;
  } cases[] = {
      {"add, interrupt",
       13,
       Target::kInterrupt,
       false,
       {"mov\teax,dword ptr _x", "add\teax,dword ptr _y", "jno\t@L", "into\t",
        "mov\tdword ptr _r,eax"}},
      {"add, label",
       13,
       Target::kLabel,
       false,
       {"mov\teax,dword ptr _x", "add\teax,dword ptr _y", "jo\t@L", "mov\tdword ptr _r,eax"}},
      // The value lives across the call: a register the routine preserves.
      {"add, routine",
       13,
       Target::kRoutine,
       false,
       {"push\tebx", "mov\tebx,dword ptr _x", "add\tebx,dword ptr _y", "jno\t@L",
        "call\tovf ; BuiltIn", "mov\tdword ptr _r,ebx", "pop\tebx"}},
      {"shift, routine",
       48,
       Target::kRoutine,
       false,
       {"push\tebx", "mov\teax,dword ptr _y", "mov\tedx,dword ptr _x", "mov\tebx,edx",
        "mov\tecx,eax", "xor\teax,eax", "cmp\tecx,01fh", "setg\tal", "dec\teax", "and\tebx,eax",
        "shl\tebx,cl", "mov\teax,ebx", "sar\teax,cl", "cmp\teax,edx", "je\t@L",
        "call\tovf ; BuiltIn", "mov\tdword ptr _r,ebx", "pop\tebx"}},
      {"negation, label",
       2,
       Target::kLabel,
       false,
       {"mov\teax,dword ptr _x", "neg\teax", "jo\t@L", "mov\tdword ptr _r,eax"}},
      {"constants that fit, label",
       13,
       Target::kLabel,
       true,
       {"mov\teax,077359402h", "mov\tdword ptr _r,eax"}},
      {"constants that overflow, label",
       16,
       Target::kLabel,
       true,
       {"mov\teax,0ee6b2800h", "jmp\t@L", "mov\tdword ptr _r,eax"}},
      {"constants that overflow, routine",
       16,
       Target::kRoutine,
       true,
       {"push\tebx", "mov\tebx,0ee6b2800h", "call\tovf ; BuiltIn", "mov\tdword ptr _r,ebx",
        "pop\tebx"}},
  };
  // EXPECT_EQ lets the remaining cases run after a mismatch, and the name tells which one failed.
  for (const auto &c : cases)
    EXPECT_EQ(checked_lines(c.opcode, c.target, c.constants), c.lines) << c.name;
}

} // namespace
