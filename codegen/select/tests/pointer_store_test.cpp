// *p = *p OP y when optimizing: one instruction on the memory p points at,
// the address loaded once and used by both the load and the store.
#include "procedure_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct PointerCase {
  const char *name;
  uint8_t opcode;   // of the value stored
  int32_t constant; // operand y, or the addition's own constant (opcode 5)
  bool y_in_memory; // y is the global y instead of a constant
  int32_t offset;   // of the pointed-at item
  std::vector<std::string> lines;
};

// A 4-byte node of the opcode with its operands, used `uses` times.
IlNode node(uint8_t opcode, uint8_t data_type, IlNode **operands, uint16_t count, int32_t uses,
            int32_t height) {
  IlNode n{};
  n.opcode = opcode;
  n.data_type = data_type;
  n.operands = operands;
  n.operand_count = count;
  n.size = 4;
  n.use_count = uses;
  n.height = height;
  return n;
}

// The body of *(p + offset) = *(p + offset) OP y at level 2 (between the
// frame's push/mov and its pop/ret).
std::vector<std::string> pointer_store(const PointerCase &c) {
  std::vector<std::string> lines;
  procedure_lines(31, 0, 1, lines, [&] {
    backend_options.opt_level = 2;
    IlNode address = node(30, 13, nullptr, 0, 2, 1); // the load's and the store's
    address.symbol = declare_symbol("p", 4, 13);
    IlNode *load_operand[1] = {&address};
    IlNode load = node(6, 5, load_operand, 1, 1, 2);
    load.value2 = c.offset;
    IlNode other = node(c.y_in_memory ? 30 : 27, 5, nullptr, 0, 1, 1);
    other.symbol = c.y_in_memory ? declare_symbol("y", 4, 5) : nullptr;
    other.value1 = c.y_in_memory ? 0 : c.constant;
    bool unary = c.opcode == 2 || c.opcode == 97 || c.opcode == 5;
    IlNode *value_operands[2] = {unary ? &load : &other, &load};
    IlNode value = node(c.opcode, 5, value_operands, unary ? 1 : 2, 1, 3);
    value.value1 = c.opcode == 5 ? c.constant : 0;
    IlNode *store_operands[2] = {&value, &address};
    IlNode store = node(26, 5, store_operands, 2, 0, 0);
    store.value2 = c.offset;
    il_translate_table[26](&store);
    EXPECT_EQ(address.use_count, 0) << c.name;
  });
  backend_options.opt_level = 1;
  return std::vector<std::string>(lines.begin() + 2, lines.end() - 2);
}

TEST(PointerStores, OneInstructionOnThePointedAtMemory) {
  const std::string p = "mov\teax,dword ptr _p";
  const std::vector<PointerCase> cases = {
      {"*p = *p + 1", 5, 1, false, 0, {p, "inc\tdword ptr [eax]"}},
      {"*p = *p - 1", 5, -1, false, 0, {p, "dec\tdword ptr [eax]"}},
      {"*(p+8) = *(p+8) + 300", 5, 300, false, 8, {p, "add\tdword ptr [eax+08h],012ch"}},
      {"*p = *p + 5", 13, 5, false, 0, {p, "add\tdword ptr [eax],05h"}},
      {"*p = *p - y",
       17,
       0,
       true,
       4,
       {"mov\teax,dword ptr _y", "mov\tedx,dword ptr _p", "sub\t[edx+04h],eax"}},
      {"*p = *p ^ 7 is a byte xor", 46, 7, false, 0, {p, "xor\tbyte ptr [eax],07h"}},
      {"*p = *p & ~0xff00 is a byte and",
       44,
       static_cast<int32_t>(0xFFFF00FFu),
       false,
       0,
       {p, "and\tbyte ptr [eax+01h],0h"}},
      {"*p = *p | 0x40000", 45, 0x40000, false, 0, {p, "or\tbyte ptr [eax+02h],04h"}},
      {"*p = -*p", 2, 0, false, 0, {p, "neg\tdword ptr [eax]"}},
      {"*p = ~*p", 97, 0, false, 0, {p, "not\tdword ptr [eax]"}},
      {"*p = *p << 3", 48, 3, false, 0, {p, "shl\tdword ptr [eax],03h"}},
      {"*p = *p >> 1 (arithmetic)", 49, 1, false, 0, {p, "sar\tdword ptr [eax]"}},
      {"*p = *p << 40 stores 0", 48, 40, false, 0, {p, "mov\tdword ptr [eax],0h"}},
  };
  for (const auto &c : cases)
    EXPECT_EQ(pointer_store(c), c.lines) << c.name;
}

} // namespace
