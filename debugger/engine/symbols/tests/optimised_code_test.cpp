// What the engine reads of optimised code from the twin: DWARF location
// operations evaluated for a frame, the call-frame table, the program's
// function symbols and the table of calls its tail calls are found by.
#include "readers/dwarf_expression.hpp"
#include "readers/program_tables.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// A frame of registers, memory and addresses given by the test.
class Frame : public Dwarf_Context {
public:
  std::map<unsigned, uint32_t> registers;
  std::map<uint32_t, uint8_t> memory;
  uint32_t cfa = 0x1000;
  uint32_t base = 0x2000;
  std::map<unsigned, uint32_t> entry_values;
  // Registers wider than a word (XMM0 is 21), as their bytes.
  std::map<unsigned, Bytes> wide;

  void word_at(uint32_t address, uint32_t word) {
    for (unsigned i = 0; i < 4; ++i)
      memory[address + i] = uint8_t(word >> (8 * i));
  }
  bool read_memory(uint32_t address, uint32_t size, uint8_t *out) override {
    for (uint32_t i = 0; i < size; ++i) {
      auto found = memory.find(address + i);
      if (found == memory.end())
        return false;
      out[i] = found->second;
    }
    return true;
  }
  bool register_value(unsigned number, uint32_t &value) override {
    auto found = registers.find(number);
    if (found == registers.end())
      return false;
    value = found->second;
    return true;
  }
  bool register_bytes(unsigned number, Bytes &bytes) override {
    auto found = wide.find(number);
    if (found == wide.end())
      return Dwarf_Context::register_bytes(number, bytes);
    bytes = found->second;
    return true;
  }
  bool frame_address(uint32_t &value) override {
    value = cfa;
    return true;
  }
  bool frame_base(uint32_t &value) override {
    value = base;
    return true;
  }
  bool entry_value(const uint8_t *operations, uint32_t length, uint32_t &value) override {
    if (length != 1 || operations[0] < 0x50)
      return false;
    auto found = entry_values.find(operations[0] - 0x50u);
    if (found == entry_values.end())
      return false;
    value = found->second;
    return true;
  }
};

uint32_t value_of(const Bytes &ops, Frame &frame, bool &ok) {
  uint32_t value = 0;
  ok = evaluate_value(ops.data(), uint32_t(ops.size()), frame, value);
  return value;
}

TEST(DwarfExpression, ValuesComputedOnTheStack) {
  Frame frame;
  frame.registers = {{0, 7}, {3, 0x500}, {5, 0x3000}};
  frame.word_at(0x500 + 8, 0xCAFE);
  frame.entry_values = {{0, 41}};
  struct Case {
    Bytes ops;
    uint32_t value;
  } cases[] = {
      {{0x35}, 5},                              // lit5
      {{0x73, 0x08, 0x06}, 0xCAFE},             // breg3 8; deref
      {{0x70, 0x7F, 0x9f}, 6},                  // breg0 -1; stack_value
      {{0x35, 0x33, 0x1c}, 2},                  // lit5 lit3 minus
      {{0x33, 0x35, 0x1c}, uint32_t(-2)},       // lit3 lit5 minus
      {{0x38, 0x31, 0x25}, 4},                  // lit8 lit1 shr
      {{0x08, 0xF0, 0x31, 0x26}, 0x78},         // const1u 0xf0 lit1 shra (of the word 0xf0)
      {{0x09, 0xF0, 0x31, 0x26}, uint32_t(-8)}, // const1s -16 lit1 shra
      {{0x35, 0x33, 0x2d}, 0},                  // lit5 lit3 lt
      {{0x91, 0x7C}, 0x2000 - 4},               // fbreg -4
      {{0x9c, 0x23, 0x04}, 0x1004},             // call_frame_cfa plus_uconst 4
      {{0xa3, 0x01, 0x50, 0x23, 0x01}, 42},     // entry_value(reg0) plus_uconst 1
      // lit1 bra +1 lit7 (skipped) lit9: a taken branch
      {{0x31, 0x28, 0x01, 0x00, 0x37, 0x39}, 9},
      // lit0 bra +1 lit7 lit9 plus: not taken
      {{0x30, 0x28, 0x01, 0x00, 0x37, 0x39, 0x22}, 16},
      {{0x52}, 0}, // reg2: a register the frame has not
  };
  for (const Case &c : cases) {
    bool ok = false;
    const uint32_t value = value_of(c.ops, frame, ok);
    if (c.ops == Bytes{0x52}) {
      EXPECT_FALSE(ok);
      continue;
    }
    ASSERT_TRUE(ok) << int(c.ops[0]);
    EXPECT_EQ(value, c.value) << int(c.ops[0]);
  }
}

TEST(DwarfExpression, ALoopThatDoesNotEndIsStopped) {
  Frame frame;
  bool ok = true;
  value_of({0x2f, 0xfd, 0xff}, frame, ok); // skip -3: to itself
  EXPECT_FALSE(ok);
}

TEST(DwarfExpression, LocationsAndPieces) {
  Frame frame;
  frame.registers = {{3, 0x700}};
  std::vector<Location_Piece> pieces;
  // reg3: the whole value in EBX.
  Bytes whole = {0x53};
  ASSERT_TRUE(evaluate_location(whole.data(), uint32_t(whole.size()), frame, pieces));
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_EQ(pieces[0].kind, Location_Piece::reg);
  EXPECT_EQ(pieces[0].number, 3u);
  EXPECT_EQ(pieces[0].size, 0u);
  // reg0 piece 4, breg3 0 piece 4, piece 4 (none): a long long in two places and a part not kept.
  Bytes split = {0x50, 0x93, 0x04, 0x73, 0x00, 0x93, 0x04, 0x93, 0x04};
  ASSERT_TRUE(evaluate_location(split.data(), uint32_t(split.size()), frame, pieces));
  ASSERT_EQ(pieces.size(), 3u);
  EXPECT_EQ(pieces[0].kind, Location_Piece::reg);
  EXPECT_EQ(pieces[1].kind, Location_Piece::memory);
  EXPECT_EQ(pieces[1].address, 0x700u);
  EXPECT_EQ(pieces[2].kind, Location_Piece::none);
  for (const Location_Piece &piece : pieces)
    EXPECT_EQ(piece.size, 4u);
  // implicit_value 2 bytes.
  Bytes implicit = {0x9e, 0x02, 0x34, 0x12};
  ASSERT_TRUE(evaluate_location(implicit.data(), uint32_t(implicit.size()), frame, pieces));
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_EQ(pieces[0].kind, Location_Piece::implicit);
  EXPECT_EQ(pieces[0].bytes, (Bytes{0x34, 0x12}));
  // An empty location: no value.
  Bytes empty = {0x93, 0x04};
  ASSERT_TRUE(evaluate_location(empty.data(), uint32_t(empty.size()), frame, pieces));
  EXPECT_EQ(pieces[0].kind, Location_Piece::none);
}

TEST(DwarfExpression, TypedOperationsComputeInTheirTypes) {
  Frame frame;
  frame.registers = {{0, 0x804}};
  frame.word_at(0x800, 3);
  // breg0 -4 deref convert(int 4) convert(double 8) const_type(double 8: 0.5) mul stack_value
  Bytes half = {0x70, 0x7C, 0x06, 0xa8, 0x05, 0x04, 0xa8, 0x04, 0x08, 0xa4, 0x04, 0x08, 0x08};
  const double point_five = 0.5;
  const auto *bits = reinterpret_cast<const uint8_t *>(&point_five);
  half.insert(half.end(), bits, bits + 8);
  half.insert(half.end(), {0x1e, 0x9f});
  std::vector<Location_Piece> pieces;
  ASSERT_TRUE(evaluate_location(half.data(), uint32_t(half.size()), frame, pieces));
  ASSERT_EQ(pieces.size(), 1u);
  ASSERT_EQ(pieces[0].kind, Location_Piece::computed);
  ASSERT_EQ(pieces[0].bytes.size(), 8u);
  double result = 0;
  std::memcpy(&result, pieces[0].bytes.data(), 8);
  EXPECT_EQ(result, 1.5);
  // An unsigned char of 0xff plus 1 wraps in its type: lit31 ... const_type(uchar 1: 0xff) lit1
  // convert(uchar) plus stack_value.
  Bytes wrap = {0xa4, 0x08, 0x01, 0x01, 0xff, 0x31, 0xa8, 0x08, 0x01, 0x22, 0x9f};
  ASSERT_TRUE(evaluate_location(wrap.data(), uint32_t(wrap.size()), frame, pieces));
  ASSERT_EQ(pieces[0].bytes, (Bytes{0x00}));
  // Two values of different types cannot be added.
  Bytes mixed = {0xa4, 0x08, 0x01, 0x01, 0xff, 0x31, 0x22, 0x9f};
  EXPECT_FALSE(evaluate_location(mixed.data(), uint32_t(mixed.size()), frame, pieces));
}

TEST(DwarfExpression, SseRegistersGiveTheirLowLanes) {
  Frame frame;
  const double sum = 3.375;
  const float part = 1.125f;
  Bytes xmm2(16, 0xEE), xmm0(16, 0xDD);
  std::memcpy(xmm2.data(), &sum, 8);
  std::memcpy(xmm0.data(), &part, 4);
  frame.wide = {{23, xmm2}, {21, xmm0}};
  std::vector<Location_Piece> pieces;
  // reg23 (XMM2) and regx 21 (XMM0): the variable is the register's.
  for (const Bytes &ops : {Bytes{0x67}, Bytes{0x90, 0x15}}) {
    ASSERT_TRUE(evaluate_location(ops.data(), uint32_t(ops.size()), frame, pieces));
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0].kind, Location_Piece::reg);
    EXPECT_EQ(pieces[0].number, ops.size() == 1 ? 23u : 21u);
  }
  // regval_type(XMM2, double 8) const_type(double 8: 2) mul stack_value: the low lane doubled.
  Bytes twice = {0xa5, 0x17, 0x04, 0x08, 0xa4, 0x04, 0x08, 0x08};
  const double two = 2;
  const auto *bits = reinterpret_cast<const uint8_t *>(&two);
  twice.insert(twice.end(), bits, bits + 8);
  twice.insert(twice.end(), {0x1e, 0x9f});
  ASSERT_TRUE(evaluate_location(twice.data(), uint32_t(twice.size()), frame, pieces));
  ASSERT_EQ(pieces[0].kind, Location_Piece::computed);
  ASSERT_EQ(pieces[0].bytes.size(), 8u);
  double result = 0;
  std::memcpy(&result, pieces[0].bytes.data(), 8);
  EXPECT_EQ(result, 6.75);
  // regval_type(XMM0, float 4) stack_value: the low lane as a float.
  Bytes single = {0xa5, 0x15, 0x04, 0x04, 0x9f};
  ASSERT_TRUE(evaluate_location(single.data(), uint32_t(single.size()), frame, pieces));
  ASSERT_EQ(pieces[0].bytes.size(), 4u);
  float low = 0;
  std::memcpy(&low, pieces[0].bytes.data(), 4);
  EXPECT_EQ(low, 1.125f);
}

void put32(Bytes &out, uint32_t v) {
  for (int i = 0; i < 4; ++i)
    out.push_back(uint8_t(v >> (8 * i)));
}

TEST(CallFrameTable, RowsAreFoundByAddressWithTheirRules) {
  Bytes table;
  put32(table, 2);
  // 0x100..0x110: CFA = ESP + 4, the return address at CFA - 4.
  put32(table, 0x100);
  put32(table, 0x10);
  table.insert(table.end(), {0, 4});
  put32(table, 4);
  table.insert(table.end(), {1, 8, 2});
  put32(table, uint32_t(-4));
  // 0x110..0x120: CFA = *(EBP - 4), EBX saved at CFA - 8, EAX undefined, EDI the value of EDX.
  put32(table, 0x110);
  put32(table, 0x10);
  table.insert(table.end(), {1, 3, 0, 0x75, 0x7c, 0x06});
  table.insert(table.end(), {3, 3, 2});
  put32(table, uint32_t(-8));
  table.insert(table.end(), {0, 0, 7, 4, 2});
  const Call_Frame_Table frames(table);
  Call_Frame_Row row;
  EXPECT_FALSE(frames.row_at(0xFF, row));
  EXPECT_FALSE(frames.row_at(0x120, row));
  ASSERT_TRUE(frames.row_at(0x10F, row));
  EXPECT_EQ(row.start, 0x100u);
  EXPECT_FALSE(row.cfa_by_expression);
  EXPECT_EQ(row.cfa_register, 4);
  EXPECT_EQ(row.cfa_offset, 4);
  EXPECT_EQ(row.rules[8].kind, Call_Frame_Rule::at_cfa);
  EXPECT_EQ(row.rules[8].offset, -4);
  EXPECT_EQ(row.rules[3].kind, Call_Frame_Rule::same_value); // no rule: kept
  ASSERT_TRUE(frames.row_at(0x110, row));
  ASSERT_TRUE(row.cfa_by_expression);
  EXPECT_EQ(row.cfa_length, 3);
  EXPECT_EQ(row.rules[3].kind, Call_Frame_Rule::at_cfa);
  EXPECT_EQ(row.rules[3].offset, -8);
  EXPECT_EQ(row.rules[0].kind, Call_Frame_Rule::undefined);
  EXPECT_EQ(row.rules[7].kind, Call_Frame_Rule::in_register);
  EXPECT_EQ(row.rules[7].reg, 2);
  // A table that breaks off keeps the rows before.
  Bytes cut(table.begin(), table.end() - 3);
  const Call_Frame_Table partial(cut);
  EXPECT_TRUE(partial.row_at(0x100, row));
  EXPECT_FALSE(partial.row_at(0x110, row));
}

Bytes symbols(const std::vector<std::tuple<uint32_t, uint32_t, std::string>> &rows) {
  Bytes out;
  put32(out, uint32_t(rows.size()));
  for (const auto &[address, size, name] : rows) {
    put32(out, address);
    put32(out, size);
    out.push_back(uint8_t(name.size()));
    out.insert(out.end(), name.begin(), name.end());
  }
  return out;
}

TEST(CodeSymbols, CodeIsNamedAsADebuggerNamesItFromTheSymbolTable) {
  const Bytes bytes = symbols({{0x100, 0x20, "__qsort_r"},
                               {0x100, 0x20, "qsort_r"},
                               {0x200, 0x10, "msort_with_tmp.part.0"},
                               {0x300, 0, "_start"}});
  const Code_Symbol_Table table(bytes.data(), uint32_t(bytes.size()));
  EXPECT_EQ(table.symbol_at(0xFF), nullptr);
  ASSERT_NE(table.symbol_at(0x110), nullptr);
  EXPECT_EQ(table.symbol_at(0x110)->name, "qsort_r"); // of one address, the last by name
  EXPECT_EQ(table.symbol_at(0x150), nullptr);         // past its size
  EXPECT_EQ(table.symbol_at(0x200)->name, "msort_with_tmp.part.0");
  EXPECT_EQ(table.symbol_at(0x9999)->name, "_start"); // of no size: up to the next
  EXPECT_EQ(shown_symbol_name("msort_with_tmp.part.0"), "msort_with_tmp.part");
  EXPECT_EQ(shown_symbol_name("_IO_un_link.part.0"), "_IO_un_link.part.0");
  EXPECT_EQ(shown_symbol_name("Upper.0"), "Upper.0");
  EXPECT_EQ(shown_symbol_name("plain"), "plain");
  EXPECT_EQ(shown_symbol_name("x.cold"), "x.cold");
}

Bytes calls(const std::vector<Call_Target> &rows) {
  Bytes out;
  put32(out, uint32_t(rows.size()));
  for (const Call_Target &call : rows) {
    put32(out, call.return_address);
    put32(out, call.caller);
    put32(out, call.callee);
    out.push_back(call.tail ? 1 : 0);
  }
  return out;
}

TEST(CallTargets, TheFramesOfTailCallsBetweenACallAndItsCallee) {
  // main (0x100) calls A (0x200) returning to 0x110; A jumps to B (0x300), B to C (0x400).
  // D (0x500) is reached from main's call to E (0x600), which may jump to F or G, both of which
  // jump to D.
  const Bytes bytes = calls({{0x110, 0x100, 0x200, false},
                             {0x220, 0x200, 0x300, true},
                             {0x330, 0x300, 0x400, true},
                             {0x120, 0x100, 0x600, false},
                             {0x610, 0x600, 0x700, true},
                             {0x620, 0x600, 0x800, true},
                             {0x710, 0x700, 0x500, true},
                             {0x810, 0x800, 0x500, true},
                             {0x130, 0x100, 0x400, false}});
  const Call_Target_Table table(bytes.data(), uint32_t(bytes.size()));
  const std::vector<const Call_Target *> chain = table.tail_chain(0x110, 0x400);
  ASSERT_EQ(chain.size(), 2u);
  EXPECT_EQ(chain[0]->caller, 0x300u); // innermost first
  EXPECT_EQ(chain[0]->return_address, 0x330u);
  EXPECT_EQ(chain[1]->caller, 0x200u);
  EXPECT_TRUE(table.tail_chain(0x130, 0x400).empty()); // a direct call
  EXPECT_TRUE(table.tail_chain(0x999, 0x400).empty()); // no such call
  // Two ways from E to D, through F or through G: they share no tail call, so no frame of them
  // is known.
  EXPECT_TRUE(table.tail_chain(0x120, 0x500).empty());
}

} // namespace
