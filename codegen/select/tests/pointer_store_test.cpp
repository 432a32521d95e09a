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

// The body of *(p + offset) = *(p + offset) OP y at level 2 (between the
// frame's push/mov and its pop/ret).
std::vector<std::string> pointer_store(const PointerCase &c) {
  std::vector<std::string> lines;
  procedure_lines(31, 0, 1, lines, [&] {
    backend_options.opt_level = 2;
    IlSymbol *p = declare_symbol("p", 4, 13);
    IlSymbol *y = declare_symbol("y", 4, 5);
    IlNode address{};
    address.opcode = 30;
    address.symbol = p;
    address.size = 4;
    address.data_type = 13;
    address.use_count = 2; // the load's and the store's
    address.height = 1;
    IlNode *load_operand[1] = {&address};
    IlNode load{};
    load.opcode = 6;
    load.operands = load_operand;
    load.operand_count = 1;
    load.value2 = c.offset;
    load.size = 4;
    load.data_type = 5;
    load.use_count = 1;
    load.height = 2;
    IlNode other{};
    other.opcode = c.y_in_memory ? 30 : 27;
    other.symbol = c.y_in_memory ? y : nullptr;
    other.value1 = c.y_in_memory ? 0 : c.constant;
    other.size = 4;
    other.data_type = 5;
    other.use_count = 1;
    other.height = 1;
    bool unary = c.opcode == 2 || c.opcode == 97 || c.opcode == 5;
    IlNode *value_operands[2] = {unary ? &load : &other, &load};
    IlNode value{};
    value.opcode = c.opcode;
    value.operands = value_operands;
    value.operand_count = unary ? 1 : 2;
    value.value1 = c.opcode == 5 ? c.constant : 0;
    value.size = 4;
    value.data_type = 5;
    value.use_count = 1;
    value.height = 3;
    IlNode *store_operands[2] = {&value, &address};
    IlNode store{};
    store.opcode = 26;
    store.operands = store_operands;
    store.operand_count = 2;
    store.value2 = c.offset;
    store.size = 4;
    store.data_type = 5;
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
