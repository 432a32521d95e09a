// Results handed back through a hidden address: which routines do, the
// callee's return and the caller's clean-up.
#include "procedure_lines.h"

#include "select/linkage.h"
#include "select/select.h"
#include "select/translate.h"
#include "symbols/symbol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// true means that the result goes through memory. The two answers can differ: type 13 of 12 bytes
// under linkage 7 is in memory for building but not for calls and entries. Size matters too, as 4
// bytes of the same type under linkage 7 give false for both.
TEST(Results, InMemoryByTypeLinkageAndSize) {
  const struct {
    uint8_t data_type;
    uint32_t size;
    uint8_t linkage;
    bool register_size; // what calls and entries go by
    bool scalar_size;   // what building goes by
  } cases[] = {
      {5, 4, 31, false, false}, {3, 8, 16, true, false},   {9, 5, 16, true, true},
      {41, 8, 31, true, true},  {11, 8, 16, false, false}, {11, 8, 8, true, true},
      {11, 8, 7, false, true},  {11, 10, 7, false, false}, {13, 12, 31, true, true},
      {13, 4, 31, true, true},  {13, 4, 16, false, false}, {13, 8, 17, false, false},
      {13, 6, 16, true, true},  {13, 16, 16, true, true},  {13, 12, 7, false, true},
      {13, 8, 7, false, true},  {13, 4, 7, false, false},  {13, 2, 15, true, true},
  };
  for (const auto &c : cases) {
    cgtest::reset_all();
    IlSymbol *f = declare_routine("f", c.linkage);
    TypeDesc t{};
    t.data_type = c.data_type;
    t.size = c.size;
    f->type_desc = &t;
    // Starts at 0 so that the check below shows the call stored the size, which it must do whether
    // its answer is true or false.
    int32_t size = 0;
    EXPECT_EQ(select_services().sym_register_size(f, &size), c.register_size)
        << int(c.data_type) << " of " << c.size << " under " << int(c.linkage);
    EXPECT_EQ(size, static_cast<int32_t>(c.size));
    EXPECT_EQ(select_services().sym_scalar_size(f, nullptr), c.scalar_size)
        << int(c.data_type) << " of " << c.size << " under " << int(c.linkage);
  }
}

TEST(Results, LinkageFlagsReachTheDescription) {
  cgtest::reset_all();
  // The description carries the low byte of the table's flags, so the mask drops the higher bits
  // before the comparison.
  for (int n = 0; n < LINKAGE_COUNT; ++n)
    EXPECT_EQ(select_services().linkage(n)->first_flags, linkage_table[n].flags & 0xFF) << n;
  EXPECT_EQ(select_services().linkage(31)->first_flags & 0x01, 0x01); // arguments kept in order
  EXPECT_EQ(select_services().linkage(8)->first_flags & 0x02, 0x02);  // 16-bit
}

// The callee that returns a structure through the caller's address removes
// that address itself only where the linkage says so.
TEST(Results, CalleeRemovesTheResultAddressUnderSco) {
  // Under linkage 31 no parameter bytes are given, so the 4 in the return is the result address
  // alone, for 12 bytes as for 4. Linkage 15 gets the address as 4 parameter bytes.
  const struct {
    uint8_t linkage;
    uint32_t size;
    const char *ret;
  } cases[] = {{31, 12, "ret\t04h"}, {16, 12, "ret\t"}, {31, 4, "ret\t04h"}, {15, 12, "ret\t04h"}};
  for (const auto &c : cases) {
    TypeDesc t{};
    t.data_type = 13;
    t.size = c.size;
    std::vector<std::string> lines;
    // __stdcall pops its parameters, the address among them.
    procedure_lines(c.linkage, c.linkage == 15 ? 4 : 0, 1, lines,
                    [&] { sel_current_proc->type_desc = &t; });
    // back() on an empty vector is undefined, so an empty listing has to end the test here.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), c.ret) << int(c.linkage) << " " << c.size;
  }
}

// Three arguments take 12 bytes. Linkage 31 with type 13 leaves 12 - 4 = 8 to the caller, with
// type 5 all 12; under linkage 15 the callee pops everything.
TEST(Results, CallerCleansUpAllButTheAddressTheCalleeRemoved) {
  const struct {
    uint8_t linkage;
    uint8_t data_type;
    int32_t cleanup;
  } cases[] = {{31, 13, 8}, {31, 5, 12}, {16, 13, 12}, {15, 13, 0}};
  for (const auto &c : cases) {
    // Stays -1 if no clean-up instruction is found, so the expected 0 asks for one that removes 0
    // bytes.
    int32_t cleanup = -1;
    std::vector<std::string> lines;
    procedure_lines(16, 0, 1, lines, [&] {
      IlSymbol *callee = declare_routine("g", c.linkage);
      TypeDesc t{};
      t.data_type = c.data_type;
      t.size = 12;
      callee->type_desc = &t;
      IlNode args[3];
      IlNode *operands[3];
      constant_operands(args, operands, 3, [](int i) { return i + 1; });
      translate_call(callee, operands, 3); // the last one the result address
      for (MachInsn *m = list_head; m != nullptr; m = m->next)
        if (m->op == I_PARMCLEANUP)
          cleanup = m->imm;
    });
    EXPECT_EQ(cleanup, c.cleanup) << int(c.linkage) << " " << int(c.data_type);
  }
}

} // namespace
