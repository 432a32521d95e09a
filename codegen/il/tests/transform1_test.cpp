// Transform #1: tree rewrites, entries, returns, calls and stores, checked
// through the IL printer on hand-built procedures.
#include "cgtest/support.h"

#include "driver/options.h"
#include "il/il.h"
#include "il/lli.h"
#include "il/transform1.h"
#include "opt/lists.h"
#include "select/builtins.h"
#include "symbols/pool.h"
#include "symbols/static_data.h"
#include "symbols/symbol.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

// Recording fakes with a linkage table and a result-in-memory answer per routine.
class Fakes : public cgtest::RecordingServices {
public:
  // The rows start zeroed, so a linkage has no flags until a test sets first_flags in the row of
  // that number. The fixture's procedure "p" has linkage 31, which is why the entry tests write
  // rows[31]. SetUp() does not clear the table: a test that calls it in a loop still sees the
  // flags of the case before unless it writes them again.
  LinkageDesc rows[40]{};
  std::set<const IlSymbol *> in_memory;
  // An index of 40 or more is answered with row 0 rather than read past the table, so such a
  // linkage shares the flags of linkage 0.
  const LinkageDesc *linkage(uint32_t index) override { return &rows[index < 40 ? index : 0]; }
  // Two answers in one call: the return value says whether the routine was put into in_memory, and
  // the size comes from its type descriptor, or 0 without one. The two are independent, so a
  // routine outside the set still reports its size. The size pointer may be null.
  bool sym_register_size(const IlSymbol *routine, int32_t *size) override {
    if (size)
      *size = routine && routine->type_desc ? int32_t(routine->type_desc->size) : 0;
    return in_memory.count(routine) != 0;
  }
  // Gives the same answer as sym_register_size, so one entry in in_memory decides both questions
  // for a routine.
  bool sym_scalar_size(const IlSymbol *routine, int32_t *size) override {
    return sym_register_size(routine, size);
  }
  // The real built-in table's rows.
  const BuiltinDesc *builtin(uint32_t index) override { return &builtin_entry(index); }
};

// Base fixture for the pass tests. A test appends statements with stmt() and opens blocks with
// add_block(), then run() sends the block list through pass_transform1 and prints what is left.
// block is where the next statement goes, while first_ stays the head of the list; the two differ
// as soon as a second block exists. Symbols belong to one SetUp(), so a test that calls it again
// must declare its variables and routines again.
class Transform1 : public ::testing::Test {
protected:
  void SetUp() override {
    // Table-driven tests call SetUp() again for each row, so the blocks of the row before must go
    // first, before reset_all() and the new pools. On the first call of a test first_ is still
    // null.
    release_procedure(); // a case before in the same test
    cgtest::reset_all();
    fake.install();
    pool_init();
    sym_init();
    backend_options.opt_level = 2;
    backend_options.target = 3;
    backend_options.listing_wanted = true; // generated names in the printout
    proc = routine("p", 5, 4, 31);
    // Both globals name the same routine, which makes it a primary entry. Tests of secondary
    // entries or of routines with structure results replace one or both after SetUp().
    cur_proc = entry_proc = proc;
    block = il_new_block();
    // The first block's prev names the last block of the list, so a list of one block points at
    // itself. add_block() finds the end of the list through this link, and several tests check
    // that the pass keeps it right after adding or removing blocks.
    block->prev = block;
    first_ = block;
  }
  void TearDown() override { // with the pass state
    // Blocks and their statements are released before the loose trees and the global reset. Some
    // tests call TearDown() themselves at the end of a loop turn, and the framework calls it once
    // more afterwards; release_procedure() leaves first_ null, so the second call finds no blocks
    // to release twice.
    release_procedure();
    trees.release();
    cgtest::reset_all();
  }
  // Gives back the blocks and their statements.
  void release_procedure() {
    il_release_blocks(first_);
    // Clearing both pointers is what allows the function to run repeatedly, from SetUp(), from an
    // explicit TearDown() and from the final one.
    first_ = block = nullptr;
  }

  // Declares a symbol under a fresh number. The defaults give a signed 4-byte variable of storage
  // class 4; tests pass class 2 for the symbols of parameter statements. The declaration carries
  // the name as a pointer, so the text has to outlive the symbol, as a string literal does.
  IlSymbol *variable(const char *name, uint8_t dt = 5, int32_t size = 4, uint8_t cls = 4) {
    SymDeclaration d;
    d.number = ++number;
    d.name = name;
    d.name_length = static_cast<uint16_t>(std::strlen(name));
    d.storage_class = cls;
    d.data_type = dt;
    d.size = size;
    return sym_declare(d);
  }
  IlSymbol *routine(const char *name, uint8_t result_type, int32_t result_size, uint8_t linkage) {
    IlSymbol *r = sym_find_or_add_external(name, static_cast<uint16_t>(std::strlen(name)), 10,
                                           linkage, result_size, result_type);
    return r;
  }
  static IlNode *n(uint8_t op, uint8_t dt, int32_t size, std::initializer_list<IlNode *> ops = {},
                   IlSymbol *sym = nullptr) {
    return cgtest::il_node(op, dt, size, ops, sym);
  }
  // Builds a constant in two words: value1 is the low one and value2 extends it by sign. k(-1) has
  // -1 in value2, k(0xFF) has 0, and a negative number of the unsigned type 6 also gets 0.
  static IlNode *k(int32_t v, uint8_t dt = 5, int32_t size = 4) {
    IlNode *c = n(27, dt, size);
    c->value1 = v;
    c->value2 = v < 0 && dt != 6 ? -1 : 0;
    return c;
  }
  static IlNode *load(IlSymbol *s) { return n(30, s->data_type, s->size, {}, s); }
  // Builds a direct call typed by the routine's descriptor, or type 16 and size 0 without one.
  // room reserves operand slots beyond the arguments given: a routine that returns its result in
  // memory gets one more argument from the pass, so tests of such calls pass 1 here. At least two
  // slots are reserved in any case.
  static IlNode *call(IlSymbol *f, std::initializer_list<IlNode *> args, uint16_t room = 0) {
    IlNode *c = il_new_node(39, static_cast<uint16_t>(std::max<size_t>(args.size() + room, 2)));
    c->symbol = f;
    c->sym_class = 0;
    c->data_type = f->type_desc ? f->type_desc->data_type : 16;
    c->size = f->type_desc ? int32_t(f->type_desc->size) : 0;
    return cgtest::il_link_operands(c, args);
  }
  // Appends a statement (counts 1) to the current block.
  IlNode *stmt(IlNode *s) {
    // The counts are set to 1 here because a statement has no parent node to count it; the list it
    // stands in is its one user.
    s->use_count = s->ref_count = 1;
    il_append_stmt(&block->first, s);
    return s;
  }
  IlBlock *add_block() {
    // The new block is linked behind the one first_block()->prev names, then that link is moved on
    // to the new block. It also becomes the current block, so later stmt() calls append to it.
    IlBlock *b = il_new_block();
    IlBlock *last = first_block()->prev;
    last->next = b;
    b->prev = last;
    first_block()->prev = b;
    block = b;
    return b;
  }
  IlBlock *first_block() { return first_; }
  // Counts along next from the head, 0 being the first block. The index must lie within the list:
  // there is no check for its end.
  IlBlock *block_of(int index) {
    IlBlock *b = first_;
    while (index-- > 0)
      b = b->next;
    return b;
  }
  std::string run() {
    // The pass gets the head of the list, not the current block, and the printout starts from the
    // same head. Blocks are separated by a line "--", so the expected strings show where the pass
    // split, added or removed a block.
    pass_transform1(first_);
    std::string out;
    for (IlBlock *b = first_; b != nullptr; b = b->next) {
      if (b != first_)
        out += "--\n";
      out += cgtest::il_print_list(b->first);
    }
    return out;
  }
  // Walks one tree as the statement eval(tree) and answers the new operand.
  IlNode *walk(IlNode *tree) {
    // The eval statement gives the tree a parent whose operand the pass can replace, and the
    // answer is read back from there because the root may be a new node. Each call runs the pass
    // over the whole procedure, so the statements of earlier walks in the same test are walked
    // again.
    IlNode *e = stmt(n(52, tree->data_type, tree->size, {tree}));
    tree->use_count = tree->ref_count = 1;
    run();
    return e->operands[0];
  }

  Fakes fake;
  cgtest::Trees trees;
  uint32_t number = 0;
  IlSymbol *proc = nullptr;
  IlBlock *block = nullptr;
  IlBlock *first_ = nullptr;
};

TEST_F(Transform1, TreeRewrites) {
  IlSymbol *a = variable("a");
  // subtract-immediate becomes add-immediate of the negated value
  IlNode *sub = n(4, 5, 4, {load(a)});
  // Opcode 4 takes its immediate from value1, not from an operand, so 7 here comes out as addi#-7.
  sub->value1 = 7;
  IlNode *r = walk(sub);
  EXPECT_EQ(cgtest::il_print(r), "addi#-7(load[a])");
}

TEST_F(Transform1, ConversionsOfConstantsAndOfTheirOwnType) {
  IlSymbol *a = variable("a");
  // Type and size already match the operand's, so the conversion disappears and the load takes its
  // place.
  IlNode *same = walk(n(65, 5, 4, {load(a)}));
  EXPECT_EQ(cgtest::il_print(same), "load[a]");
  // 300 is 0x12C; its low byte 0x2C is 44, which is positive as a signed byte, so the high word is
  // 0.
  IlNode *c300 = walk(n(65, 5, 1, {k(300)}));
  EXPECT_EQ(c300->opcode, 27);
  EXPECT_EQ(c300->value1, 44);
  EXPECT_EQ(c300->value2, 0);
  // As a signed byte 0xFF is -1, and the sign runs on into value2. The folded constant is
  // therefore extended again after it is cut to its new size.
  IlNode *cff = walk(n(65, 5, 1, {k(0xFF)}));
  EXPECT_EQ(cff->value1, -1);
  EXPECT_EQ(cff->value2, -1);
  IlNode *to22 = walk(n(65, 22, 2, {k(3)})); // 16-bit addresses are not folded
  EXPECT_EQ(cgtest::il_print(to22), "cvt(const#3)");
}

// Widened to 8 bytes, a constant's high word extends it by its own type.
TEST_F(Transform1, ConstantsWidenedToEightBytes) {
  // The source type decides the extension, not the target. Signed -7 of 4 bytes gives a high word
  // of -1 even when the target is unsigned, while the same bits as unsigned give 0. Short
  // constants are first cut to their own size: 0xF9 as a signed byte is -7, and -1 as 2 unsigned
  // bytes is 0xFFFF.
  struct Case {
    uint8_t from_type;
    int32_t from_size, value;
    uint8_t to_type;
    int32_t low, high;
  } cases[] = {{5, 4, -7, 6, -7, -1},
               {6, 4, -7, 5, -7, 0},
               {5, 4, 7, 5, 7, 0},
               {5, 1, 0xF9, 5, -7, -1},
               {6, 2, -1, 5, 0xFFFF, 0}};
  for (const Case &c : cases) {
    IlNode *x = k(c.value);
    x->data_type = c.from_type;
    x->size = c.from_size;
    x->value2 = 0; // as read: nothing above the constant's own bytes
    IlNode *r = walk(n(65, c.to_type, 8, {x}));
    EXPECT_EQ(r->opcode, 27);
    EXPECT_EQ(r->value1, c.low) << c.value;
    EXPECT_EQ(r->value2, c.high) << c.value;
  }
}

TEST_F(Transform1, SharedConversionAddsAUseToItsOperand) {
  IlSymbol *a = variable("a"), *b = variable("b"), *c = variable("c");
  IlNode *x = load(a);
  IlNode *cvt = n(65, 5, 4, {x});
  stmt(n(12, 5, 4, {cvt}, b));
  stmt(n(12, 5, 4, {cvt}, c));
  EXPECT_EQ(run(), "store[b](load[a])\nstore[c](load[a])\n");
  // The load had one user, the conversion. With the conversion gone both stores hold the load
  // directly, so its counts must rise to 2; a count left at 1 would no longer match its parents.
  EXPECT_EQ(x->use_count, 2);
  EXPECT_EQ(x->ref_count, 2);
  EXPECT_EQ(lli_replacements, nullptr); // the second parent consumed the cell
}

TEST_F(Transform1, AddressAddPutsTheAddressSecondAndFrontEndAddressesGetTheirFlag) {
  IlSymbol *a = variable("a");
  // Built with the address as first operand and 9 in value1. After the walk the constant stands
  // first, the address second, value1 is 0 and the top flag bit is set.
  IlNode *addr = n(28, 4, 4, {}, a);
  addr->value1 = 9;
  IlNode *sum = walk(n(94, 4, 4, {addr, k(8)}));
  EXPECT_EQ(cgtest::il_print(sum), "aadd(const#8,addr[a])");
  EXPECT_EQ(sum->operands[1]->flags & 0x80000000u, 0x80000000u);
  EXPECT_EQ(sum->operands[1]->value1, 0);
}

TEST_F(Transform1, LogicalNotAndRelationsAsValues) {
  IlSymbol *a = variable("a"), *b = variable("b"), *r = variable("r");
  // "Not a" is rewritten as a comparison with zero. A relation yields a 1-byte unsigned value, so
  // where a 4-byte integer is wanted a conversion goes on top of it.
  IlNode *s1 = stmt(n(12, 5, 4, {n(3, 5, 4, {load(a)})}, r));
  // Opcode 20 compares operand 2 against operand 1, so this node means b > a. The printer names
  // the relation in print order, which is why the expected text reads lt(load[a],load[b]): the
  // same relation, seen from the other side.
  IlNode *s2 = stmt(n(12, 5, 4, {n(13, 5, 4, {n(20, 5, 4, {load(a), load(b)}), load(b)})}, r));
  EXPECT_EQ(run(), "store[r](cvt(eq(const#0,load[a])))\n"
                   "store[r](add(cvt(lt(load[a],load[b])),load[b]))\n");
  IlNode *eq = s1->operands[0]->operands[0];
  EXPECT_EQ(eq->data_type, 6);
  EXPECT_EQ(eq->size, 1);
  EXPECT_EQ(eq->operands[0]->size, 4); // the zero has the operand's size
  IlNode *cvt = s2->operands[0]->operands[0];
  EXPECT_EQ(cvt->data_type, 5);
  EXPECT_EQ(cvt->size, 4);
  EXPECT_EQ(cvt->operands[0]->data_type, 6);
}

TEST_F(Transform1, SharedRelationTheOtherParentTakesTheConversion) {
  IlSymbol *a = variable("a"), *b = variable("b"), *r = variable("r");
  // One relation node with two parents. Whichever parent is walked first creates the conversion;
  // the other must pick up that node instead of wrapping the relation a second time.
  IlNode *rel = n(18, 5, 4, {load(a), load(b)});
  IlNode *s1 = stmt(n(12, 5, 4, {rel}, r));
  IlNode *s2 = stmt(n(12, 5, 4, {n(13, 5, 4, {rel, k(1)})}, r));
  run();
  EXPECT_EQ(s1->operands[0]->opcode, 65);
  EXPECT_EQ(s2->operands[0]->operands[0], s1->operands[0]); // the same conversion
  EXPECT_EQ(s1->operands[0]->use_count, 2);
  EXPECT_EQ(rel->use_count, 1); // only the conversion holds the relation
  EXPECT_EQ(rel->data_type, 6);
}

TEST_F(Transform1, JumpConditions) {
  IlSymbol *x = variable("x"), *y = variable("y"), *lbl = sym_new_block_label();
  // Three kinds of condition: a plain value, which has to be compared with zero; a logical not,
  // which turns into a comparison by itself; and a relation, which can stay. In all three the jump
  // ends up directly on a 1-byte relation of type 6, with no conversion between them.
  IlNode *j1 = stmt(n(9, 4, 4, {load(x)}, lbl));
  IlNode *j2 = stmt(n(9, 4, 4, {n(3, 5, 4, {load(x)})}, lbl));
  IlNode *j3 = stmt(n(8, 4, 4, {n(20, 5, 4, {load(x), load(y)})}, lbl));
  std::string out = run();
  EXPECT_EQ(cgtest::il_print(j1),
            "jt[" + std::string(sym_name_cstr(lbl)) + "](ne(const#0,load[x]))");
  // not x: equal with zero (the walk's rewrite), the relation kept without its conversion
  EXPECT_EQ(cgtest::il_print(j2->operands[0]), "eq(const#0,load[x])");
  EXPECT_EQ(cgtest::il_print(j3->operands[0]), "lt(load[x],load[y])");
  for (IlNode *j : {j1, j2, j3}) {
    EXPECT_EQ(j->operands[0]->data_type, 6) << out;
    EXPECT_EQ(j->operands[0]->size, 1);
    EXPECT_EQ(j->operands[0]->use_count, 1);
  }
}

TEST_F(Transform1, LogicalNotOfAnEightByteFloat) {
  IlSymbol *f = variable("f", 11, 8);
  // The zero to compare with is a floating constant. It is held in 4 bytes, since 0.0 is exact
  // there, and converted to the 8 bytes of the operand, so both sides of the relation have the
  // same size.
  IlNode *e = walk(n(3, 5, 4, {load(f)}));
  EXPECT_EQ(cgtest::il_print(e), "cvt(eq(cvt(load[fc4_00000000]),load[f]))");
  IlNode *zero = e->operands[0]->operands[0];
  EXPECT_EQ(zero->data_type, 11);
  EXPECT_EQ(zero->size, 8);
  EXPECT_EQ(zero->operands[0]->size, 4);
}

TEST_F(Transform1, FloatMinSize) {
  // The expected size is the smallest that holds the value exactly, 16 standing for the extended
  // form. 0.5 and -2.25 fit 4 bytes. 1e300 rounded to a double needs 8 because it is beyond the
  // range of a 4-byte float, while 1e300L has more significant bits than a double keeps. Infinity
  // is answered with 8, not 4.
  struct Case {
    long double value;
    int want;
  } cases[] = {{0.0L, 4},        {0.5L, 4},   {0.1L, 16},  {static_cast<long double>(1e300), 8},
               {1.0L / 0.0L, 8}, {-2.25L, 4}, {1e300L, 16}};
  for (const Case &c : cases) {
    uint8_t bytes[10];
    // Ten bytes are the whole extended value: 8 of significand and 2 of sign and exponent. The
    // rest of a long double is padding and is left out.
    std::memcpy(bytes, &c.value, 10);
    EXPECT_EQ(float_min_size(bytes), c.want) << double(c.value);
  }
  // 0.1 as a double: its extended form has low 11 significand bits zero.
  double d = 0.1;
  long double widened = d;
  uint8_t bytes[10];
  std::memcpy(bytes, &widened, 10);
  EXPECT_EQ(float_min_size(bytes), 8);
}

// The names of the narrowed constants spell out the bits of the new value: fc4_3f000000 is 0.5 as
// a 4-byte float, and fc4_80000000 is -0.0 with its sign bit kept. In the expected text "#" stands
// for the original item, whose name is known once it has been defined.
TEST_F(Transform1, FloatingConstantsTakeTheirNarrowestExactSize) {
  struct Case {
    const char *name;
    long double value;
    int size;         // of the constant and its reference
    const char *want; // the reference after the walk
  } cases[] = {
      {"0.1 as a double stays", 0.1L, 8, "load[#]"},
      {"0.5 of 16 bytes in 4", 0.5L, 16, "cvt(load[fc4_3f000000])"},
      {"0.5 as a double in 4", 0.5L, 8, "cvt(load[fc4_3f000000])"},
      {"-0.0 in 4 with its sign", -0.0L, 8, "cvt(load[fc4_80000000])"},
      {"1e300 of 16 bytes in 8", static_cast<long double>(1e300), 16,
       "cvt(load[fc8_7e37e43c8800759c])"},
      {"infinity of 16 bytes in 8", 1.0L / 0.0L, 16, "cvt(load[fc8_7ff0000000000000])"},
      {"0.1 of 16 bytes stays", 0.1L, 16, "load[#]"},
      {"the smallest double stays", static_cast<long double>(4.9406564584124654e-324), 8,
       "load[#]"},
      {"-2.25 of 16 bytes in 4", -2.25L, 16, "cvt(load[fc4_c0100000])"},
  };
  for (const Case &c : cases) {
    SetUp();
    // Static items are kept apart from what SetUp() resets, so they are cleared by hand before and
    // after each row. Otherwise a constant of one row could still be there in the next.
    static_reset();
    // Zeroed in full because the extended form fills 10 of the 16 bytes, and all c.size bytes go
    // into the static item.
    uint8_t bytes[16] = {};
    if (c.size == 8) {
      // For 8-byte rows the value is rounded to a double first. That is why 0.1 stays as it is
      // here: the double needs all of its 8 bytes.
      double d = static_cast<double>(c.value);
      std::memcpy(bytes, &d, 8);
    } else {
      std::memcpy(bytes, &c.value, 10);
    }
    IlSymbol *item = sym_define_static_item(0, 11, 0, uint32_t(c.size), 1, bytes);
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->flags & 0x00000010);
    IlNode *r = walk(n(30, 11, c.size, {}, item));
    std::string got = cgtest::il_print(r);
    std::string item_name = "#" + std::to_string(item->number);
    if (item->name_length != 0)
      item_name = sym_name_cstr(item);
    std::string want = c.want;
    // Puts the item's printed name in place of "#". It uses the symbol's name if there is one,
    // otherwise "#" and its number.
    if (auto at = want.find('#'); at != std::string::npos)
      want.replace(at, 1, item_name);
    EXPECT_EQ(got, want) << c.name;
    if (r->opcode == 65) {
      // The conversion stands for the old reference, so it keeps that reference's type and size
      // while the load under it has the narrow size. Flag 0x8000 marks it in every narrowed case.
      EXPECT_EQ(r->flags & 0x00008000, 0x00008000u) << c.name;
      EXPECT_EQ(r->size, c.size) << c.name;
      EXPECT_EQ(r->data_type, 11) << c.name;
      EXPECT_EQ(r->operands[0]->size, got.find("fc4") != std::string::npos ? 4 : 8) << c.name;
    }
    static_reset();
    TearDown();
  }
}

TEST_F(Transform1, FloatingConstantOfSize12IsRefused) {
  IlSymbol *c = variable("c12", 11, 12, 6);
  // The same flag the static items of the test before carry. It makes the load count as a floating
  // constant, and 12 is not a size the pass accepts, so it ends with exit code 16.
  c->flags |= 0x00000010;
  stmt(n(52, 11, 12, {load(c)}));
  EXPECT_EXIT(run(), ::testing::ExitedWithCode(16), "");
}

TEST_F(Transform1, ImportedVariableAndRoutine) {
  IlSymbol *v = variable("v"), *pv = variable("__imp_v", 4, 4);
  v->import_pointer = pv;
  IlSymbol *f = routine("f", 5, 4, 31), *pf = variable("__imp_f", 4, 4);
  f->import_pointer = pf;
  IlNode *ref = load(v);
  // The offset belongs to the variable, not to its pointer: it must end up on the indirect load,
  // while the load of __imp_v stays plain.
  ref->value2 = 12;
  IlNode *l = walk(ref);
  EXPECT_EQ(cgtest::il_print(l), "iload[v](load[__imp_v])");
  EXPECT_EQ(l->value2, 12);
  EXPECT_EQ(l->operands[0]->data_type, 4);

  IlSymbol *a = variable("a"), *r = variable("r");
  IlNode *c = stmt(call(f, {load(a)}));
  // A call inside a tree whose high-word node points back at it.
  IlNode *inner = call(f, {load(a)});
  // Sets up the link between a call and its high-word node, which name each other through prev.
  // When the call is replaced by an indirect one, both directions have to be moved to the new
  // node, or the partner would point at a node that has left the tree.
  IlNode *high = n(128, 5, 4);
  inner->prev = high;
  high->prev = inner;
  IlNode *s = stmt(n(12, 5, 4, {inner}, r));
  std::string out = run();
  // The first statement is the eval that walk() left behind, so the call is the second. The
  // indirect call takes the pointer as an additional first operand and is a new node, which is why
  // the statement itself is no longer c.
  EXPECT_EQ(cgtest::il_print(block->first->next), "icall[f](load[__imp_f],load[a])") << out;
  EXPECT_NE(block->first->next, c);
  IlNode *q = s->operands[0];
  EXPECT_EQ(cgtest::il_print(q), "icall[f](load[__imp_f],load[a])");
  EXPECT_EQ(high->prev, q); // the partner follows the new call
  EXPECT_EQ(q->prev, high);
  EXPECT_EQ(q->operands[0]->data_type, 2);
}

TEST_F(Transform1, BuiltinCalls) {
  IlSymbol *a = variable("a"), *r = variable("r");
  // Attribute 0x40 is what makes the pass look at the routine as a built-in; the routine's name
  // then chooses the rewrite.
  auto builtin = [&](const char *name) {
    IlSymbol *b = routine(name, 5, 4, 0);
    b->attributes |= 0x40;
    return b;
  };
  // The four absolute-value routines become one abs operation whatever their name, with symbol and
  // attachment cleared, since nothing is called any more. A string length with a single parent
  // stays a call.
  IlNode *abs = stmt(n(12, 5, 4, {call(builtin("__abs"), {load(a)})}, r));
  IlNode *labs = stmt(n(12, 5, 4, {call(builtin("__labs"), {load(a)})}, r));
  IlNode *fabs = stmt(n(12, 5, 4, {call(builtin("__fabs"), {load(a)})}, r));
  IlNode *llabs = stmt(n(12, 5, 4, {call(builtin("__llabs"), {load(a)})}, r));
  IlNode *len = stmt(n(12, 5, 4, {call(builtin("__strlen"), {load(a)})}, r));
  run();
  EXPECT_EQ(cgtest::il_print(abs->operands[0]), "abs(load[a])");
  EXPECT_EQ(abs->operands[0]->symbol, nullptr);
  for (IlNode *x : {labs, fabs, llabs}) {
    EXPECT_EQ(cgtest::il_print(x->operands[0]), "abs(load[a])");
    EXPECT_EQ(x->operands[0]->attach_kind, ATTACH_NONE);
  }
  EXPECT_EQ(cgtest::il_print(len->operands[0]), "call[__strlen](load[a])");
}

TEST_F(Transform1, AllocaOfZeroLeavesTheProcedureInlinable) {
  IlSymbol *al = routine("__alloca", 4, 4, 0);
  al->attributes |= 0x40;
  // Attribute 0x2 marks the procedure as inlinable. An alloca with a size takes it away and sets
  // PF_ALLOCA; with a constant 0 the operation is still formed but neither happens.
  proc->attributes |= 0x2;
  IlNode *e = stmt(n(52, 4, 4, {call(al, {k(0)})}));
  run();
  EXPECT_EQ(cgtest::il_print(e), "eval(alloca(const#0))");
  EXPECT_EQ(proc->attributes & 0x2, 0x2u);
  EXPECT_EQ(proc_flag_word(proc->proc()) & PF_ALLOCA, 0u);
}

// A call of a built-in used at every level (such as "__memcpy") keeps the
// caller inlinable; the call carries the built-in's class byte 66 as the
// W-code builds it. Another built-in, a lowered call kind or an ordinary
// routine does not.
TEST_F(Transform1, BuiltinCallsUsedAtEveryLevelKeepTheCallerInlinable) {
  auto builtin = [&](const char *name) {
    IlSymbol *b = routine(name, 4, 4, 0);
    b->attributes |= 0x40;
    b->storage_class = 66;
    // The index is looked up in the real table that Fakes::builtin() reads. The check that follows
    // makes sure the name was found, so that a row with an inlinable result does not pass or fail
    // because of an unknown routine.
    b->proc()->builtin_index = builtin_lookup(name, static_cast<int16_t>(std::strlen(name)));
    EXPECT_NE(b->proc()->builtin_index, 0u) << name;
    return b;
  };
  struct Case {
    const char *callee;
    // The rows separate the two conditions. "__memcpy" counts with class byte 66 or 0 but not with
    // 32, and "__memset" is a built-in yet fails with its own class byte, so being a built-in is
    // not enough.
    int8_t class_byte; // -1: the callee's storage class
    bool inlinable;
  } cases[] = {
      {"__memcpy", -1, true},  {"__memcpy", 0, true},   {"__memcpy", 32, false},
      {"__memset", -1, false}, {"ordinary", -1, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.callee) + " class byte " + std::to_string(c.class_byte));
    // Gives back the procedure of the row before, or in the first turn the one the framework set
    // up, and starts with fresh attributes on "p".
    TearDown();
    SetUp();
    IlSymbol *f = c.callee[0] == '_' ? builtin(c.callee) : routine(c.callee, 4, 4, 31);
    IlSymbol *a = variable("a"), *b = variable("b");
    proc->attributes |= 0x2;
    IlNode *x = call(f, {k(4), n(14, 4, 4, {}, b), n(14, 4, 4, {}, a)});
    x->sym_class = c.class_byte < 0 ? f->storage_class : static_cast<uint8_t>(c.class_byte);
    stmt(n(52, 4, 4, {x}));
    run();
    EXPECT_EQ((proc->attributes & 0x2) != 0, c.inlinable);
  }
}

TEST_F(Transform1, AllocaOfASizeAndParmdwords) {
  IlSymbol *a = variable("a");
  IlSymbol *al = routine("__alloca", 4, 4, 0);
  al->attributes |= 0x40;
  IlSymbol *pd = routine("__parmdwords", 5, 4, 0);
  pd->attributes |= 0x40;
  // Attribute 0x1 makes proc a secondary entry, with primary as its main one. What a call in the
  // body needs concerns the whole procedure, so the flags must be set, and the inlinable mark
  // removed, on both routines.
  proc->attributes |= 0x2 | 0x1; // a secondary entry of entry_proc
  IlSymbol *primary = routine("primary", 5, 4, 31);
  entry_proc = primary;
  primary->attributes |= 0x2;
  stmt(n(52, 4, 4, {call(al, {n(65, 5, 4, {load(a)})})}));
  stmt(n(52, 5, 4, {call(pd, {})}));
  run();
  for (IlSymbol *s : {proc, primary}) {
    EXPECT_EQ(proc_flag_word(s->proc()) & (PF_ALLOCA | PF_PARMDWORDS), PF_ALLOCA | PF_PARMDWORDS);
    EXPECT_EQ(s->attributes & 0x2, 0u);
  }
}

TEST_F(Transform1, StrlenSharedBecomesLengthMinusOneForTheOtherParent) {
  IlSymbol *a = variable("a"), *r = variable("r"), *q = variable("q");
  IlSymbol *sl = routine("__strlen", 6, 4, 0);
  sl->attributes |= 0x40;
  // One call node under two stores. The second store ends up with an addi of -1 over the call, so
  // the call is held twice, once through the addi, and the addi once.
  IlNode *c = call(sl, {load(a)});
  stmt(n(12, 6, 4, {c}, r));
  IlNode *s2 = stmt(n(12, 6, 4, {c}, q));
  run();
  EXPECT_EQ(cgtest::il_print(s2->operands[0]), "addi#-1(call[__strlen](load[a]))");
  EXPECT_EQ(s2->operands[0]->use_count, 1);
  EXPECT_EQ(s2->operands[0]->operands[0]->use_count, 2);
}

TEST_F(Transform1, SharedNodeIsWalkedOnceAndAReplacedOneIsPickedUp) {
  IlSymbol *a = variable("a"), *r = variable("r"), *q = variable("q");
  // The subtraction sits under a node with two parents. Changing it in place works on the one
  // shared node, so a second visit has to be recognised; when the run ends no visit record may be
  // left in xf_shared_visits.
  IlNode *sub = n(4, 5, 4, {load(a)}); // becomes addi in place
  sub->value1 = 3;
  IlNode *mul = n(16, 5, 4, {sub, k(2)});
  stmt(n(12, 5, 4, {mul}, r));
  stmt(n(12, 5, 4, {mul}, q));
  std::string out = run();
  EXPECT_EQ(out, "store[r](mul(addi#-3(load[a]),const#2))\n"
                 "store[q](mul(addi#-3(load[a]),const#2))\n");
  EXPECT_EQ(xf_shared_visits, nullptr);
  // The other kind of sharing: the relation is not changed in place but gets a conversion above
  // it. The second store must find that replacement, so the conversion ends with two uses.
  IlNode *rel = n(22, 5, 4, {load(a), load(r)});
  stmt(n(12, 5, 4, {rel}, r));
  IlNode *s = stmt(n(12, 5, 4, {rel}, q));
  run();
  EXPECT_EQ(s->operands[0]->opcode, 65);
  EXPECT_EQ(s->operands[0]->use_count, 2);
  EXPECT_EQ(s->operands[0]->ref_count, 2);
}

TEST_F(Transform1, CallsIntoDeeperLevelsAndArgumentBytes) {
  // The callee is at level 2 and the caller at level 1, so the caller is marked both as having
  // nested routines and as calling deeper.
  IlSymbol *inner = routine("inner", 16, 0, 3);
  inner->level = 2;
  proc->level = 1;
  IlSymbol *far = routine("far16", 16, 0, 5);
  fake.rows[5].first_flags = 0x02;
  stmt(call(inner, {}));
  stmt(call(far, {k(1, 5, 2), k(2, 5, 4), k(3, 5, 1)}));
  run();
  EXPECT_EQ(proc_flag_word(proc->proc()) & (PF_NESTED | PF_CALLS_DEEPER | PF_ARG_BYTES),
            PF_NESTED | PF_CALLS_DEEPER | PF_ARG_BYTES);
  // Argument sizes are rounded up to an even number before they are added: 2 and 4 stay as they
  // are, and the 1-byte argument counts as 2, which makes 8.
  EXPECT_EQ(proc->proc()->arg_bytes, 2 + 4 + 2);
}

TEST_F(Transform1, HiddenArgumentPlacement) {
  IlSymbol *f = routine("f", 13, 12, 3), *g = routine("g", 13, 12, 4);
  fake.rows[4].first_flags = 0x01;
  IlSymbol *t = variable("t", 13, 12);
  // Where the address of the result goes depends on the callee's linkage row: with first_flags
  // 0x01 it goes behind the arguments, otherwise in front of them. In an indirect call operand 0
  // is the routine's address, so "in front" means position 1.
  struct Case {
    IlSymbol *callee;
    int args;
    bool indirect;
    const char *want;
  } cases[] = {
      {f, 2, false, "call[f](addr[t],const#1,const#2)"},
      {g, 2, false, "call[g](const#1,const#2,addr[t])"},
      {f, 0, false, "call[f](addr[t])"},
      {f, 2, true, "icall[f](const#9,addr[t],const#1,const#2)"},
  };
  for (const Case &c : cases) {
    IlNode *x = c.args ? call(c.callee, {k(1), k(2)}, 1) : call(c.callee, {}, 1);
    if (c.indirect) {
      // The direct call is rebuilt by hand as an indirect one with four slots: the routine's
      // address, two arguments, and one free slot that xf_add_argument() fills. The copy takes
      // over the header of x, so opcode and operands are set again after it.
      IlNode *y = il_new_node(41, 4);
      il_copy_node(y, x);
      y->opcode = 41;
      y->operands[0] = k(9);
      y->operands[1] = x->operands[0];
      y->operands[2] = x->operands[1];
      y->operand_count = 3;
      il_release_node(x, false); // its operands went to y
      x = y;
    }
    // The call stands in no statement list, so releasing the blocks would not reach it; trees
    // gives it back in TearDown().
    trees.keep(x);
    // The count is compared with its value before the call because the routines serve several
    // rows, and each added argument raises their parameter count by one.
    uint16_t before = c.callee->proc()->parm_count;
    IlNode *address = n(29, 4, 4, {}, t);
    xf_add_argument(x, address);
    EXPECT_EQ(cgtest::il_print(x), c.want);
    EXPECT_EQ(address->use_count, 1);
    EXPECT_EQ(c.callee->proc()->parm_count, before + 1);
    EXPECT_EQ(proc_flag_word(c.callee->proc()) & PF_HIDDEN_ARG, PF_HIDDEN_ARG);
  }
}

TEST_F(Transform1, SetjmpSplits) {
  // The three calls below stand in the three places that matter: as a statement, as an evaluated
  // value, and inside a larger expression. The plain stores between them give each split something
  // to move into the new block.
  IlSymbol *sj = routine("setjmp", 5, 4, 3), *a = variable("a"), *r = variable("r");
  proc_set_flags(sj->proc(), PF_SETJMP);
  stmt(call(sj, {load(a)}));
  stmt(n(12, 5, 4, {k(1)}, r));
  stmt(n(52, 5, 4, {call(sj, {load(a)})}));
  stmt(n(12, 5, 4, {k(2)}, r));
  stmt(n(12, 5, 4, {n(13, 5, 4, {call(sj, {load(a)}), k(1)})}, r));
  std::string out = run();
  // Two splits: after the call statement, and after the store of the
  // evaluated call into a temporary; the call inside a sum splits nothing.
  IlBlock *second = first_block()->next;
  ASSERT_NE(second, nullptr) << out;
  ASSERT_NE(second->next, nullptr) << out;
  EXPECT_EQ(second->flags & 0x40, 0x40);
  // A block made by a split begins with a statement of opcode 63. Its label record points back at
  // that statement and carries flag 0x40, as the block itself does.
  EXPECT_EQ(second->first->opcode, 63);
  EXPECT_EQ(second->first->symbol->label()->label_flags & 0x40, 0x40u);
  EXPECT_EQ(second->first->symbol->label()->statement, second->first);
  EXPECT_EQ(second->next->next, nullptr);
  EXPECT_EQ(first_block()->prev, second->next);
  // The last statement of the second block is the store into the temporary. The eval before it
  // holds the same call node, so the call is written down once and has two uses.
  IlNode *store = il_last_stmt(second->first);
  EXPECT_EQ(store->opcode, 12);
  EXPECT_EQ(store->operands[0], store->prev->operands[0]); // eval and store share the call
  EXPECT_EQ(store->operands[0]->use_count, 2);
  EXPECT_EQ(proc_flag_word(proc->proc()) & PF_SPLIT, PF_SPLIT);
  EXPECT_EQ(il_last_stmt(second->next->first)->operands[0]->opcode, 13) << out;
}

TEST_F(Transform1, FillBecomesMemset) {
  IlSymbol *buf = variable("buf", 13, 40);
  // The byte to fill with is in value1 and becomes the first argument, 0x2A being 42. The count
  // and the address follow in the order the fill already had them.
  IlNode *fill = n(74, 16, 0, {k(40), n(29, 4, 4, {}, buf)});
  fill->value1 = 0x2A;
  stmt(fill);
  EXPECT_EQ(run(), "eval(call[__memset](const#42,const#40,addr[buf]))\n");
  EXPECT_EQ(block->first->data_type, 5);
}

TEST_F(Transform1, ParametersInOrderAndTheLineMoves) {
  fake.rows[31].first_flags = 0x01;
  IlSymbol *p1 = variable("p1", 5, 4, 2), *p2 = variable("p2", 5, 2, 2);
  stmt(n(40, 0, 0, {}, proc));
  stmt(n(11, 5, 4, {}, p1));
  // A line statement stands between the two parameters. After the run it is the first statement of
  // the block, so the entry and its parameters are no longer interrupted.
  IlNode *line = stmt(n(37, 0, 2));
  stmt(n(11, 5, 2, {}, p2));
  stmt(n(31, 0, 0));
  std::string out = run();
  EXPECT_EQ(fake.only({"sym_layout_parameter"}),
            (std::vector<std::string>{"sym_layout_parameter p1", "sym_layout_parameter p2"}));
  EXPECT_EQ(block->first, line) << out;
}

TEST_F(Transform1, ParametersReversedOnlyWithoutLinkageFlags) {
  // Without linkage flags the parameter statements are turned round; either 0x01 or 0x02 keeps
  // them as written. The order is read from the statements left in the block, not from the layout
  // calls.
  struct Case {
    uint8_t flags;
    const char *want;
  } cases[] = {{0x00, "p3 p2 p1"}, {0x01, "p1 p2 p3"}, {0x02, "p1 p2 p3"}};
  for (const Case &c : cases) {
    SetUp();
    fake.rows[31].first_flags = c.flags;
    stmt(n(40, 0, 0, {}, proc));
    for (const char *name : {"p1", "p2", "p3"})
      stmt(n(11, 5, 4, {}, variable(name, 5, 4, 2)));
    stmt(n(38, 0, 0));
    run();
    std::string order;
    for (IlNode *s = block->first; s != nullptr; s = s->next)
      if (s->opcode == 11)
        order += (order.empty() ? "" : " ") + std::string(sym_name_cstr(s->symbol));
    EXPECT_EQ(order, c.want) << int(c.flags);
  }
}

TEST_F(Transform1, HiddenResultParameterComesFirst) {
  fake.rows[31].first_flags = 0x01;
  IlSymbol *sp = routine("sp", 13, 12, 31);
  cur_proc = entry_proc = sp;
  // Answering "in memory" for the current routine makes the pass create a parameter for the
  // address of the result. It goes directly behind the entry, before p1, and is laid out like a
  // declared parameter, hence two layout calls for one parameter in the source.
  fake.in_memory.insert(sp);
  IlSymbol *p1 = variable("p1", 5, 4, 2);
  stmt(n(40, 0, 0, {}, sp));
  stmt(n(11, 5, 4, {}, p1));
  stmt(n(31, 0, 0));
  run();
  IlSymbol *hidden = sp->proc()->result_param;
  ASSERT_NE(hidden, nullptr);
  EXPECT_EQ(hidden->data_type, 4);
  EXPECT_EQ(block->first->next->symbol, hidden);
  EXPECT_EQ(block->first->next->next->symbol, p1);
  EXPECT_EQ(fake.only({"sym_layout_parameter"}).size(), 2u);
}

TEST_F(Transform1, NestedProcedureGetsParameterLayoutFour) {
  // A routine at level 2 has 4 bytes of parameter area although it has no parameter.
  proc->level = 2;
  stmt(n(40, 0, 0, {}, proc));
  stmt(n(31, 0, 0));
  run();
  EXPECT_EQ(proc->proc()->parm_area_size, 4u);
}

TEST_F(Transform1, ReturnValues) {
  IlSymbol *a = variable("a"), *lbl = sym_new_block_label();
  // A set-return-value directly before its return stays.
  stmt(n(40, 0, 0, {}, proc));
  stmt(n(77, 5, 4, {load(a)}));
  stmt(n(31, 0, 0));
  // Nothing comes between setting the value and returning, so no temporary is needed and
  // xf_return_temp stays null.
  EXPECT_EQ(run(), "entry[p]\ncallval(load[a])\nret\n");
  EXPECT_EQ(xf_return_temp, nullptr);

  SetUp();
  a = variable("a");
  lbl = sym_new_block_label();
  stmt(n(40, 0, 0, {}, proc));
  stmt(n(77, 5, 4, {load(a)}));
  // The jump parts the value from its returns. It is therefore kept in one temporary for the
  // procedure, and each return, also the one in the second block, loads it just before leaving.
  stmt(n(9, 4, 4, {load(a)}, lbl));
  stmt(n(31, 0, 0));
  add_block();
  stmt(il_new_label_stmt(lbl));
  stmt(n(31, 0, 0));
  std::string out = run();
  ASSERT_NE(xf_return_temp, nullptr);
  std::string t = sym_name_cstr(xf_return_temp);
  EXPECT_EQ(out, "entry[p]\nstore[" + t + "](load[a])\njt[" + sym_name_cstr(lbl) +
                     "](ne(const#0,load[a]))\ncallval(load[" + t + "])\nret\n--\nlabel[" +
                     sym_name_cstr(lbl) + "]\ncallval(load[" + t + "])\nret\n");
}

TEST_F(Transform1, StructureResults) {
  fake.rows[31].first_flags = 0x01;
  IlSymbol *sp = routine("sp", 13, 12, 31), *cf = routine("cf", 13, 12, 31);
  IlSymbol *s = variable("s", 13, 12);
  fake.in_memory = {sp, cf};
  cur_proc = entry_proc = sp;
  // The structure is written through the hidden address and the routine then returns that address,
  // so callval reads the hidden parameter and not s.
  stmt(n(40, 0, 0, {}, sp));
  stmt(n(77, 13, 12, {load(s)}));
  stmt(n(31, 0, 0));
  std::string out = run();
  std::string h = sym_name_cstr(sp->proc()->result_param);
  EXPECT_EQ(out, "entry[sp]\nparm[" + h + "]\nistore[" + h + "](load[s],load[" + h +
                     "])\ncallval[" + h + "](load[" + h + "])\nret\n");

  // return cf(): the caller's result address is passed on.
  SetUp();
  fake.rows[31].first_flags = 0x01;
  sp = routine("sp", 13, 12, 31);
  cf = routine("cf", 13, 12, 31);
  fake.in_memory = {sp, cf};
  cur_proc = entry_proc = sp;
  stmt(n(40, 0, 0, {}, sp));
  // One spare slot for the hidden address. The same call node stands in the eval and under the
  // opcode 6 read of the return value, so giving the call its address once settles both, and no
  // copy of the structure is made.
  IlNode *c = call(cf, {k(5)}, 1);
  stmt(n(52, 13, 12, {c}));
  stmt(n(77, 13, 12, {n(6, 13, 12, {c})}));
  stmt(n(31, 0, 0));
  out = run();
  h = sym_name_cstr(sp->proc()->result_param);
  EXPECT_NE(out.find("callval[cf](call[cf](const#5,load[" + h + "]))"), std::string::npos) << out;
}

TEST_F(Transform1, DiscardedStructureResultGetsATemporary) {
  IlSymbol *cf = routine("cf", 13, 12, 31);
  fake.in_memory = {cf};
  // Nobody reads this result, but the callee still writes it somewhere. The pass makes a temporary
  // of the same type and size and passes its address; from then on the call yields an address, so
  // call and eval both change to type 4.
  IlNode *c = stmt(n(52, 13, 12, {call(cf, {}, 1)}))->operands[0];
  run();
  ASSERT_EQ(c->operand_count, 1);
  EXPECT_EQ(c->operands[0]->opcode, 29);
  EXPECT_EQ(c->operands[0]->symbol->data_type, 13);
  EXPECT_EQ(c->operands[0]->symbol->size, 12);
  EXPECT_EQ(c->data_type, 4);
  EXPECT_EQ(block->first->data_type, 4);
}

TEST_F(Transform1, StoresTable) {
  IlSymbol *s13 = variable("s13", 13, 4), *s3 = variable("s3", 13, 3), *a = variable("a");
  // A 4-byte structure store can be done as a store of type 6, and the value below it takes that
  // type as well. Three bytes are no such size, so that store stays type 13.
  IlNode *st4 = stmt(n(12, 13, 4, {load(a)}, s13));
  IlNode *st3 = stmt(n(12, 13, 3, {load(a)}, s3));
  run();
  EXPECT_EQ(st4->data_type, 6);
  EXPECT_EQ(st4->operands[0]->data_type, 6);
  EXPECT_EQ(st3->data_type, 13);
}

TEST_F(Transform1, AggregateResultStoredIntoAVariable) {
  IlSymbol *cf = routine("cf", 13, 12, 31), *s = variable("s", 13, 12);
  fake.in_memory = {cf};
  // The eval and the store share this call. The address of s becomes its argument, so the callee
  // writes s directly and the store is reduced to a second eval of the same call. With no linkage
  // flags the address comes before const#1.
  IlNode *c = call(cf, {k(1)}, 1);
  stmt(n(52, 13, 12, {c}));
  stmt(n(12, 13, 12, {n(6, 13, 12, {c})}, s));
  EXPECT_EQ(run(), "eval(call[cf](addr[s],const#1))\neval(call[cf](addr[s],const#1))\n");
}

TEST_F(Transform1, ThreadLocalAccesses) {
  IlSymbol *t = variable("t"), *r = variable("r");
  // This attribute makes the variable thread-local. Each access becomes indirect through the index
  // call plus the variable's address, and the call is also evaluated in a statement of its own
  // ahead of the one that needs it. Two loads in one statement give two calls and two evals.
  t->attributes |= 0x00400000;
  stmt(n(12, 5, 4, {k(5)}, t));
  stmt(n(12, 5, 4, {n(13, 5, 4, {load(t), load(t)})}, r));
  std::string out = run();
  EXPECT_EQ(out, "eval(call[__getTLSindex])\n"
                 "istore[t](const#5,aadd(call[__getTLSindex],addr[t]))\n"
                 "eval(call[__getTLSindex])\n"
                 "eval(call[__getTLSindex])\n"
                 "store[r](add(iload[t](aadd(call[__getTLSindex],addr[t])),"
                 "iload[t](aadd(call[__getTLSindex],addr[t]))))\n");
  IlNode *store = block->first->next;
  EXPECT_EQ(store->operands[1]->operands[0], block->first->operands[0]); // one call, two uses
  EXPECT_EQ(block->first->operands[0]->use_count, 2);
}

TEST_F(Transform1, BasedVariable) {
  IlSymbol *ptr = variable("ptr", 4, 4, 2), *bv = variable("bv"), *r = variable("r");
  // From here on bv has no place of its own: its address is whatever ptr holds. A store becomes an
  // indirect one, and taking the address yields the pointer plus the offset.
  bv->base = ptr;
  IlNode *st = n(12, 5, 4, {k(7)}, bv);
  // The offset stays on the store and on the read as value2, but an address has to spell it out:
  // there 8 becomes const#8 in an addition.
  st->value2 = 8;
  stmt(st);
  IlNode *addr = n(29, 4, 4, {}, bv);
  addr->value2 = 8;
  stmt(n(12, 4, 4, {addr}, r));
  // A read goes through the pointer as well, at the same offset.
  IlNode *ld = load(bv);
  ld->value2 = 8;
  stmt(n(12, 5, 4, {ld}, r));
  EXPECT_EQ(run(), "istore[bv](const#7,load[ptr])\nstore[r](aadd(const#8,load[ptr]))\n"
                   "store[r](iload[bv](load[ptr]))\n");
  EXPECT_EQ(block->first->value2, 8);
  EXPECT_EQ(block->first->next->next->operands[0]->value2, 8);
}

TEST_F(Transform1, ResultAddressUsedOnceOnlyForTheSameTemporary) {
  IlSymbol *cf = routine("cf", 13, 12, 31), *x = variable("x", 13, 12), *y = variable("y", 13, 12);
  fake.in_memory = {cf};
  // The temporary comes from the services the pass uses and not from variable(). Here it is read
  // back once, for x, so the call can write x itself and both the temporary and the copy
  // disappear.
  IlSymbol *tmp = fake.sym_new_temporary(proc, 13, 12);
  // tmp = cf(); x = *tmp: x gets the result directly.
  stmt(n(12, 13, 12, {call(cf, {}, 1)}, tmp));
  stmt(n(12, 13, 12, {n(6, 13, 12, {load(tmp)})}, x));
  EXPECT_EQ(run(), "eval(call[cf](addr[x]))\n");

  // tmp = cf(); x = *y: another variable is read; the store into tmp stays.
  SetUp();
  cf = routine("cf", 13, 12, 31);
  x = variable("x", 13, 12);
  y = variable("y", 13, 12);
  fake.in_memory = {cf};
  tmp = fake.sym_new_temporary(proc, 13, 12);
  stmt(n(12, 13, 12, {call(cf, {}, 1)}, tmp));
  // The second statement reads y and not the temporary, so the result of the call must not be sent
  // to x. Compare the case above, where the same shape has tmp under the opcode 6 read.
  stmt(n(12, 13, 12, {n(6, 13, 12, {load(y)})}, x));
  std::string out = run();
  EXPECT_NE(out.find("store[" + std::string(sym_name_cstr(tmp)) + "](call[cf]"), std::string::npos)
      << out;
  EXPECT_NE(out.find("load[y]"), std::string::npos) << out;
}

} // namespace

namespace {

// Helpers for check statements, opcode 96. The kind of check is in value1 and the symbol names
// where a failure goes: an error routine for kinds 2 and 4, a label for kind 6.
class Checks : public Transform1 {
protected:
  IlSymbol *error_routine(bool never_returns = true) {
    IlSymbol *e = routine("err", 16, 0, 3);
    // An error block calls this routine, and the pass insists that it does not come back; Refusals
    // uses the argument to leave the flag out.
    if (never_returns)
      proc_set_flags(e->proc(), PF_NEVER_RETURNS);
    return e;
  }
  IlNode *check(int kind, IlSymbol *target, std::initializer_list<IlNode *> ops) {
    IlNode *q = stmt(n(96, 16, 0, ops, target));
    q->value1 = kind;
    return q;
  }
  // A procedure whose last block is a lone return.
  void last_block() {
    add_block();
    stmt(n(31, 0, 0));
  }
};

TEST_F(Checks, NullCheckByCallAtLevel3) {
  backend_options.opt_level = 3;
  // With this option the null check is a call and no error block is made, so the procedure keeps
  // its two blocks.
  backend_options.chk_nil_by_call = true;
  IlSymbol *p = variable("p", 4, 4);
  check(4, error_routine(), {load(p)});
  last_block();
  EXPECT_EQ(run(), "call[__CHK_NIL](load[p])\n--\nret\n");
}

TEST_F(Checks, DivisorCheckByCall) {
  // A 4-byte divisor is checked by a call. An 8-byte one keeps the jump to the label unless the
  // environment variable is present. The last row puts a store into a between check and division.
  struct Case {
    int size;
    bool env;
    bool further;
    const char *want;
  } cases[] = {
      {4, false, false, "call[__CHK_DIV](load[d])\nstore[r](div(load[d],load[a]))\n"},
      {8, false, false, "jf[@BLBL0](ne(const#0,load[d]))\nstore[r](div(load[d],load[a]))\n"},
      {8, true, false, "call[__CHK_DIV](load[d])\nstore[r](div(load[d],load[a]))\n"},
      {4, false, true,
       "call[__CHK_DIV](load[d])\neval(div(load[d],load[a]))\nstore[a](const#1)\n"
       "store[r](div(load[d],load[a]))\n"},
  };
  for (const Case &c : cases) {
    SetUp();
    backend_options.opt_level = 3;
    backend_options.chk_div_by_call = true;
    IlSymbol *a = variable("a", 5, c.size);
    IlSymbol *d = variable("d", 5, c.size);
    IlSymbol *r = variable("r", 5, c.size);
    // The environment belongs to the whole process, so the variable is set or removed for each
    // row, and removed after the loop to keep it from reaching later tests.
    if (c.env)
      ::setenv("OBE_NEW_DIVMOD64", "", 1);
    else
      ::unsetenv("OBE_NEW_DIVMOD64");
    IlSymbol *lbl = sym_new_block_label();
    // The same load node is used in the check and in the division, so both speak of one divisor
    // value.
    IlNode *dv = load(d);
    check(6, lbl, {n(23, 6, 1, {k(0, 5, c.size), dv})});
    // a is an operand of the division, so the division is evaluated directly behind the check,
    // ahead of this store. Without that eval it would first be computed after a has changed.
    if (c.further)
      stmt(n(12, 5, 4, {k(1)}, a));
    stmt(n(12, 5, c.size, {n(14, 5, c.size, {dv, load(a)})}, r));
    run();
    EXPECT_EQ(cgtest::il_print_list(block->first), c.want) << c.size << c.env << c.further;
  }
  ::unsetenv("OBE_NEW_DIVMOD64");
}

TEST_F(Checks, InlineChecksGetOneErrorBlockEachBeforeTheLastBlock) {
  backend_options.opt_level = 1;
  IlSymbol *i = variable("i"), *p = variable("p", 4, 4), *err = error_routine();
  // Kind 2 fails when the second operand is greater than the first: lt(const#9,load[i]) is true
  // for 10, which jumps to the error block, and false for 9. Kind 4 is written the other way
  // round, a jump when the pointer is not unequal to zero.
  check(2, err, {k(9), load(i)});
  check(4, err, {load(p)});
  last_block();
  std::string out = run();
  EXPECT_EQ(out, "jt[@BLBL0](lt(const#9,load[i]))\njf[@BLBL1](ne(const#0,load[p]))\n--\n"
                 "label[@BLBL0]\ncall[err]\nret\n--\nlabel[@BLBL1]\ncall[err]\nret\n--\nret\n");
  IlNode *cmp = block_of(0)->first->operands[0];
  EXPECT_EQ(cmp->data_type, 6);
  EXPECT_EQ(cmp->size, 1);
  // The call of the error routine has no value, hence type 16, and the return behind it is marked
  // with 1 in value1. The error blocks go before the last block, so the procedure still ends with
  // its own return.
  EXPECT_EQ(block_of(1)->first->next->data_type, 16);
  EXPECT_EQ(il_last_stmt(block_of(1)->first)->value1, 1);
}

TEST_F(Checks, Refusals) {
  struct Case {
    const char *name;
    int kind;
    bool symbol;
    bool never_returns;
  } cases[] = {{"no symbol", 2, false, true},
               {"kind 5", 5, true, true},
               {"returning error routine", 4, true, false}};
  for (const Case &c : cases) {
    SetUp();
    IlSymbol *err = error_routine(c.never_returns);
    check(c.kind, c.symbol ? err : nullptr, {k(1), k(2)});
    last_block();
    // The run happens in a child process, which ends with code 16; the test's own state is
    // untouched and the loop can go on with the next row.
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(16), "") << c.name;
  }
}

} // namespace

namespace {

// Tests of select statements: opcode 88 opens one with its selector, 90 is a case, 91 ends an
// alternative and 89 ends the select. The expected strings show the tests in the first block and
// one block per alternative.
class Selects : public Transform1 {
protected:
  // select x: 1, 2, 3 -> r = 1; 4 -> r = 2; 30..40 -> r = 3; [otherwise -> r = 4]; end.
  // (Too sparse for a jump table.)
  void build(bool otherwise, int level, bool case_blocks = false) {
    backend_options.opt_level = static_cast<uint8_t>(level);
    IlSymbol *x = variable("x"), *r = variable("r");
    stmt(n(88, 5, 4, {load(x)}));
    // Adds one alternative: its cases, one store that tells it apart, and its end. The kind
    // travels in the data type of the case statement: 2 for a value, 3 for a range, 1 for the
    // otherwise part.
    auto alt = [&](std::vector<std::pair<int, int>> values, int kind, int body) {
      add_block();
      bool first = true;
      for (auto [lo, hi] : values) {
        if (case_blocks && !first)
          add_block(); // each case statement begins a block of its own
        first = false;
        IlNode *c = stmt(n(90, uint8_t(kind), 4));
        c->value1 = lo;
        c->value2 = hi;
      }
      stmt(n(12, 5, 4, {k(body)}, r));
      stmt(n(91, 0, 0));
    };
    alt({{1, 1}, {2, 2}, {3, 3}}, 2, 1);
    alt({{4, 4}}, 2, 2);
    alt({{30, 40}}, 3, 3);
    if (otherwise)
      alt({{0, 0}}, 1, 4);
    add_block();
    stmt(n(89, 0, 0));
    stmt(n(31, 0, 0));
  }
};

TEST_F(Selects, Level1KeepsTheTestsInSourceOrder) {
  // A range takes one comparison: the low bound is taken off and the rest read as unsigned. For
  // 30..40, 35 gives 5, and 10 < 5 is false, so the jump is taken; 29 gives -1, a huge unsigned
  // number, and falls through like 41 does.
  build(true, 1);
  EXPECT_EQ(run(), "eval(load[x])\n"
                   "jt[@BLBL1](eq(const#1,load[x]))\n"
                   "jt[@BLBL1](eq(const#2,load[x]))\n"
                   "jt[@BLBL1](eq(const#3,load[x]))\n"
                   "jt[@BLBL2](eq(const#4,load[x]))\n"
                   "jf[@BLBL3](lt(const#10,cvt(addi#-30(load[x]))))\n"
                   "jmp[@BLBL4]\n"
                   "--\nlabel[@BLBL1]\nstore[r](const#1)\njmp[@BLBL0]\n"
                   "--\nlabel[@BLBL2]\nstore[r](const#2)\njmp[@BLBL0]\n"
                   "--\nlabel[@BLBL3]\nstore[r](const#3)\njmp[@BLBL0]\n"
                   "--\nlabel[@BLBL4]\nstore[r](const#4)\njmp[@BLBL0]\n"
                   "--\nlabel[@BLBL0]\nret\n");
  // Four equality tests, one range test and the eval share the one load of x, which makes six
  // uses.
  EXPECT_EQ(first_block()->first->operands[0]->use_count, 6); // one selector for every test
}

TEST_F(Selects, Level2MergesRangesAndTestsATemporary) {
  // 1, 2 and 3 have the same target and become the range 1..3, tested as 0..2 after 1 is taken
  // off. For 35 the temporary goes to 34, which fails the first two tests; 29 more comes off,
  // which leaves 5, within the 0..10 of the range 30..40.
  build(false, 2);
  std::string out = run();
  std::string t = sym_name_cstr(first_block()->first->symbol);
  // The base moves with each range test: 4 is tested as 3 after 1 was taken off.
  EXPECT_EQ(out.substr(0, out.find("--")),
            "store[" + t + "](load[x])\n" + "store[" + t + "](addi#-1(load[" + t + "]))\n" +
                "jf[@BLBL1](lt(const#2,cvt(load[" + t + "])))\n" + "jt[@BLBL2](eq(const#3,load[" +
                t + "]))\n" + "store[" + t + "](addi#-29(load[" + t + "]))\n" +
                "jf[@BLBL3](lt(const#10,cvt(load[" + t + "])))\n" + "jmp[@BLBL0]\n");
  EXPECT_EQ(first_block()->flags & 0x04, 0x04);
  EXPECT_EQ(first_block()->first->symbol->flags & 0x3000, 0x3000u);
}

TEST_F(Selects, CasesInBlocksOfTheirOwnShareTheirLabel) {
  // With blocks of their own the cases of one alternative are spread over three blocks. They must
  // still end up under one label, or 1..3 could not be tested as one range, and the emptied blocks
  // must go.
  build(false, 2, true);
  std::string out = run();
  EXPECT_NE(out.find("jf[@BLBL1](lt(const#2,"), std::string::npos) << out; // 1..3 as one range
  EXPECT_EQ(out.find("label[@BLBL2]\n--"), std::string::npos) << out;      // no label-only block
}

TEST_F(Selects, OnlyOtherwiseAndEmptyAlternatives) {
  backend_options.opt_level = 2;
  IlSymbol *x = variable("x");
  stmt(n(88, 5, 4, {load(x)}));
  add_block();
  IlNode *c = stmt(n(90, 2, 4));
  c->value1 = 7;
  stmt(n(91, 0, 0)); // an empty alternative
  add_block();
  stmt(n(90, 1, 4));
  stmt(n(91, 0, 0));
  add_block();
  stmt(n(89, 0, 0));
  std::string out = run();
  // 7 goes to the end; the otherwise alternative is the default; the range
  // to the end label remains.
  EXPECT_EQ(out.substr(0, out.find("--")),
            "store[@CBE0](load[x])\njt[@BLBL0](eq(const#7,load[@CBE0]))\njmp[@BLBL2]\n");
}

TEST_F(Selects, TreeSplitsMoreThanThreeRangesAtTheMiddle) {
  backend_options.opt_level = 2;
  IlSymbol *x = variable("x"), *r = variable("r");
  stmt(n(88, 5, 4, {load(x)}));
  // Source order differs from value order; too sparse for a jump table.
  for (int v : {500, 100, 400, 200, 300}) {
    add_block();
    IlNode *c = stmt(n(90, 2, 4));
    c->value1 = v;
    stmt(n(12, 5, 4, {k(v)}, r));
    stmt(n(91, 0, 0));
  }
  add_block();
  stmt(n(89, 0, 0));
  std::string out = run();
  std::string head = out.substr(0, out.find("--"));
  // Five values: the middle one (index 2, value 300) with a less-than test to
  // the lower part first; then 400, 500 and the default.
  EXPECT_EQ(head, "store[@CBE0](load[x])\n"
                  "jt[@BLBL6](gt(const#300,load[@CBE0]))\n"
                  "jt[@BLBL5](eq(const#300,load[@CBE0]))\n"
                  "jt[@BLBL3](eq(const#400,load[@CBE0]))\n"
                  "jt[@BLBL1](eq(const#500,load[@CBE0]))\n"
                  "jmp[@BLBL0]\n");
  EXPECT_NE(out.find("--\nlabel[@BLBL6]\njt[@BLBL2](eq(const#100,load[@CBE0]))\n"
                     "jt[@BLBL4](eq(const#200,load[@CBE0]))\njmp[@BLBL0]\n"),
            std::string::npos)
      << out;
}

} // namespace

namespace {

// Helpers for bit-field accesses. Types 7 and 8 mark a signed and an unsigned field, and the size
// word of such a node holds width and position instead of a byte count. After the walk those types
// are gone and ordinary types 5 and 6 with byte sizes remain.
class BitFields : public Transform1 {
protected:
  // A field access: width w at bit b of byte k in item v.
  static int32_t field(int w, int b) { return int32_t(uint32_t(w) << 16 | uint32_t(b)); }
  IlNode *field_load(IlSymbol *v, uint8_t dt, int w, int b, int32_t k) {
    IlNode *l = n(30, dt, field(w, b), {}, v);
    l->value2 = k;
    return l;
  }
  static std::string typed(const IlNode *x) {
    std::string s =
        cgtest::il_print(x) + " :" + std::to_string(x->data_type) + "/" + std::to_string(x->size);
    return s;
  }
};

TEST_F(BitFields, LoadsTable) {
  // A signed field is shifted to the top of its unit and back down: 3 bits at bit 5 of a byte need
  // 8 - 5 - 3 = 0 up and 8 - 3 = 5 down. An unsigned one is shifted down and masked: bit 6 of byte
  // 2 is bit 22 of a unit that starts at byte 0, so the shift is 22 and the mask 15.
  struct Case {
    int item_size;
    uint8_t align;
    uint8_t dt;
    int w, b, k;
    const char *want;
  } cases[] = {
      // signed 3 bits at bit 5 of a byte: shl 0, sar 5 at 1-byte width
      {1, 1, 7, 3, 5, 0, "shr(const#5,lshl(const#0,load[v])) :5/1"},
      // unsigned 8 bits at bit 0: a plain 1-byte load
      {4, 4, 8, 8, 0, 0, "load[v] :6/1"},
      // 4 bits at bit 6 of a 2-byte-aligned item longer than k + 4: a 4-byte unit at k - 2
      {8, 2, 8, 4, 6, 2, "and(lshr(const#22,load[v]),const#15) :6/4"},
      // the same in a packed item: 2 bytes, widened to 4 only for the arithmetic
      {8, 1, 8, 4, 6, 2, "and(lshr(const#6,cvt(load[v])),const#15) :6/4"},
      // 40 bits at bit 8 of an 8-byte unit: only the field's 40 bits
      {8, 8, 8, 40, 8, 0, "and(lshr(const#8,load[v]),const#-1) :6/8"},
      {8, 8, 7, 40, 8, 0, "shr(const#24,lshl(const#16,load[v])) :5/8"},
  };
  for (const Case &c : cases) {
    SetUp();
    IlSymbol *v = variable("v", 13, c.item_size);
    v->alignment = c.align;
    IlNode *r = walk(field_load(v, c.dt, c.w, c.b, c.k));
    EXPECT_EQ(typed(r), c.want) << c.w << "@" << c.b;
    if (c.w == 40 && c.dt == 8) {
      EXPECT_EQ(r->operands[1]->value2, 0xFF); // mask 2^40 - 1: high word 0xFF
    }
    if (c.w == 4 && c.align == 2) {
      EXPECT_EQ(r->operands[0]->operands[1]->value2, 0); // moved down to offset 0
    }
  }
}

TEST_F(BitFields, StoresKeepOnlyTheFieldsBits) {
  // keep is the mask of the bits outside the field. Four bits at bit 6 occupy 0x3C0 = 960, so the
  // old value is masked with -961 and the new one with 960. A constant is placed in advance: all
  // ones in 3 bits at bit 5 is 0xE0, which prints as -32 in a signed byte.
  struct Case {
    int item_size;
    int w, b;
    bool constant;
    int64_t keep;
    const char *want;
  } cases[] = {
      {1, 3, 5, true, 0x1F, "store[v](or(and(load[v],const#31),const#-32))"},
      {4, 4, 6, false, ~int64_t(0x3C0),
       "store[v](or(and(load[v],const#-961),and(lshl(const#6,load[x]),const#960)))"},
      {8, 40, 8, false, int64_t(0xFFFF0000000000FFull),
       "store[v](or(and(load[v],const#255),and(lshl(const#8,cvt(load[x])),const#-256)))"},
  };
  for (const Case &c : cases) {
    SetUp();
    IlSymbol *v = variable("v", 13, c.item_size), *x = variable("x", 6, 4);
    v->alignment = static_cast<uint8_t>(c.item_size);
    IlNode *value = c.constant ? k(-1) : load(x);
    IlNode *s = stmt(n(12, 8, field(c.w, c.b), {value}, v));
    run();
    EXPECT_EQ(cgtest::il_print(s), c.want);
    // The path leads from the store to the or, to its first and, and to that one's mask. The two
    // words are joined as unsigned numbers, because a negative low word would otherwise spread
    // ones over the high word.
    IlNode *keep = s->operands[0]->operands[0]->operands[1];
    EXPECT_EQ(int64_t(uint64_t(uint32_t(keep->value1)) | uint64_t(uint32_t(keep->value2)) << 32),
              c.keep)
        << c.w;
  }
}

} // namespace

namespace {

// Linkage 26 with the argument sizes of its twin 32 turns to 32 on both sides.
TEST_F(Transform1, Linkage26Signatures) {
  // The order of the sizes matters: on the call side 8,4,4 turns and 4,4,8 does not, while the
  // entry side further down accepts 4,4,8. A lone 8 or a lone pair of 4s is not enough.
  struct Case {
    std::vector<int> sizes;
    bool turns;
  } cases[] = {{{8, 8}, true},    {{4, 4, 8}, false}, {{8, 4, 4}, true},
               {{1, 8, 8}, true}, {{4, 8}, false},    {{8, 8, 8}, true},
               {{8}, false},      {{4, 4}, false},    {{2, 8, 4, 4}, true}};
  for (const Case &c : cases) {
    SetUp();
    IlSymbol *f = routine("f26", 16, 0, 26);
    // The number of arguments comes from the row at run time, which the initializer list of call()
    // cannot take, so the node is made with exactly that many slots and filled one by one.
    IlNode *x = il_new_node(39, static_cast<uint16_t>(c.sizes.size()));
    x->symbol = f;
    x->data_type = 16;
    for (size_t i = 0; i < c.sizes.size(); ++i)
      xf_set_operand(x, int(i), xf_use(k(1, 5, c.sizes[i])));
    stmt(x);
    run();
    EXPECT_EQ(f->proc()->linkage, c.turns ? 32 : 26) << c.sizes.size();
    // Changing the routine's linkage alone would not do: the call node carries the number too, and
    // the entry statement does likewise below.
    EXPECT_EQ(x->sym_class, c.turns ? 32 : 0);
  }
  // The entry side reads the first parameter statements in order.
  struct Entry {
    std::vector<int> sizes;
    bool turns;
  } entries[] = {
      {{8, 8}, true}, {{4, 4, 8}, true}, {{8, 8, 2}, true}, {{8, 4}, false}, {{4, 8, 8}, false}};
  for (const Entry &c : entries) {
    SetUp();
    fake.rows[26].first_flags = 0x01; // kept in order
    IlSymbol *g = routine("g26", 16, 0, 26);
    cur_proc = entry_proc = g;
    IlNode *e = stmt(n(40, 0, 0, {}, g));
    // The symbols keep their names' texts: they live as long as the case.
    std::vector<std::string> names;
    // Reserving keeps the vector from growing during the loop. Growth would move the strings, and
    // a short string has its text inside the object, so the name pointers of earlier symbols would
    // go stale.
    names.reserve(c.sizes.size());
    for (int size : c.sizes) {
      names.push_back("q" + std::to_string(names.size()));
      stmt(n(11, 5, size, {}, variable(names.back().c_str(), 5, size, 2)));
    }
    stmt(n(38, 0, 0));
    run();
    EXPECT_EQ(g->proc()->linkage, c.turns ? 32 : 26) << c.sizes.size();
    EXPECT_EQ(e->sym_class, c.turns ? 32 : 0);
  }
}

} // namespace

namespace {

TEST_F(Selects, EightByteSelectorWithinTwoToThe32IsTestedAsFourBytes) {
  backend_options.opt_level = 2;
  IlSymbol *x = variable("x", 5, 8), *r = variable("r");
  stmt(n(88, 5, 8, {load(x)}));
  // The cases lie 2^32 - 3 apart, so the distance from the lowest one still fits 32 unsigned bits.
  // The first test sends everything outside that span to the default; after it a 4-byte temporary
  // tells the remaining selectors apart without two of them meeting.
  for (int64_t v : {int64_t(5), (int64_t(1) << 32) + 2}) {
    add_block();
    IlNode *c = stmt(n(90, 2, 8));
    // An 8-byte case has its value in two words, so value2 is the high half here and not the upper
    // end of a range.
    c->value1 = int32_t(v);
    c->value2 = int32_t(v >> 32);
    stmt(n(12, 5, 4, {k(1)}, r));
    stmt(n(91, 0, 0));
  }
  add_block();
  stmt(n(89, 0, 0));
  std::string out = run();
  // Shift 5 - 2^31 brings 5 and 2^32 + 2 to -2^31 and 2^31 - 3.
  EXPECT_EQ(out.substr(0, out.find("--")), "jt[@BLBL0](lt(const#-3,cvt(add(const#-5,load[x]))))\n"
                                           "store[@CBE0](cvt(add(const#2147483643,load[x])))\n"
                                           "jt[@BLBL1](eq(const#-2147483648,load[@CBE0]))\n"
                                           "jt[@BLBL2](eq(const#2147483645,load[@CBE0]))\n"
                                           "jmp[@BLBL0]\n");
  IlNode *guard = first_block()->first;
  EXPECT_EQ(guard->operands[0]->operands[0]->value2, 0); // span 2^32 - 3: high word 0
  EXPECT_EQ(first_block()->first->next->size, 4);
  EXPECT_EQ(first_block()->first->next->symbol->size, 4);
}

} // namespace

namespace {

// Tests of the choice between single tests and a multiway branch, opcode 118. Its index is an
// operand, value1 is the highest index, and the attached case list gives the label for each index
// range.
class JumpTables : public Transform1 {
protected:
  // A select of x at level 2: each alternative's cases (low, high) store its
  // own number into r, and into r2 unless `single_store`; no otherwise.
  void build(const std::vector<std::vector<std::pair<int, int>>> &alternatives,
             bool single_store = false) {
    backend_options.opt_level = 2;
    IlSymbol *x = variable("x"), *r = variable("r"), *r2 = variable("r2");
    stmt(n(88, 5, 4, {load(x)}));
    int body = 0;
    for (const auto &cases : alternatives) {
      add_block();
      for (auto [lo, hi] : cases) {
        // A pair with equal ends is written as a single value, kind 2, anything else as a range,
        // kind 3.
        IlNode *c = stmt(n(90, uint8_t(lo == hi ? 2 : 3), 4));
        c->value1 = lo;
        c->value2 = hi;
      }
      stmt(n(12, 5, 4, {k(++body)}, r));
      if (!single_store)
        stmt(n(12, 5, 4, {k(body)}, r2));
      stmt(n(91, 0, 0));
    }
    add_block();
    stmt(n(89, 0, 0));
    stmt(n(31, 0, 0));
  }
  // The multiway branches left in the blocks.
  std::vector<IlNode *> tables() {
    // The nodes still belong to the blocks, so the answer is of use until TearDown() or the next
    // SetUp() releases them.
    std::vector<IlNode *> out;
    for (IlBlock *b = first_block(); b != nullptr; b = b->next)
      for (IlNode *s = b->first; s != nullptr; s = s->next)
        if (s->opcode == 118)
          out.push_back(s);
    return out;
  }
  // "low..high:label" per case list item.
  static std::string cases(const IlNode *w) {
    // The list is followed through link in its own order. The numbers are table indexes, which
    // differ from the source values when the table has been rebased.
    std::string out;
    for (auto *c = static_cast<const CaseRecord *>(w->attach); c != nullptr; c = c->link)
      out += std::to_string(c->words[0]) + ".." + std::to_string(c->words[1]) + ":" +
             sym_name_cstr(c->label) + " ";
    return out;
  }
};

TEST_F(JumpTables, FormOnlyWhereTheTableCostsLessThanItsTests) {
  struct Case {
    const char *name;
    std::vector<std::vector<std::pair<int, int>>> alternatives;
    bool table;
  };
  // Where a row's name compares two sums, the table's cost comes first and that of the tests
  // second. 17 against 24 makes a table and 17 against 16 does not; a tie, 18 against 18, stays
  // with the tests. Spreading the values raises the table's cost, as the last two rows show.
  const Case table[] = {
      {"three values: 17 < 24", {{{1, 1}}, {{2, 2}}, {{3, 3}}}, true},
      {"two values: 17 > 16", {{{1, 1}}, {{2, 2}}}, false},
      {"two values apart: 17 > 16", {{{1, 1}}, {{3, 3}}}, false},
      {"two ranges: 19 < 20", {{{1, 3}}, {{4, 6}}}, true},
      {"a range and a value: 18, not below 18", {{{1, 3}}, {{4, 4}}}, false},
      {"a range, a value, a far range: 36 > 28", {{{1, 3}}, {{4, 4}}, {{30, 40}}}, false},
      {"three values spread: 18 = 24 - 6", {{{1, 1}}, {{5, 5}}, {{8, 8}}}, true},
      {"three values too spread: 25 > 24", {{{1, 1}}, {{9, 9}}, {{18, 18}}}, false},
  };
  for (const Case &c : table) {
    SetUp();
    build(c.alternatives);
    std::string out = run();
    EXPECT_EQ(tables().size(), c.table ? 1u : 0u) << c.name << "\n" << out;
    TearDown();
  }
}

TEST_F(JumpTables, DenseValuesJumpThroughATableFromTheBase) {
  // 1..6, one label each, then 100 as a test of its own.
  build({{{1, 1}}, {{2, 2}}, {{3, 3}}, {{4, 4}}, {{5, 5}}, {{6, 6}}, {{100, 100}}});
  std::string out = run();
  std::vector<IlNode *> w = tables();
  ASSERT_EQ(w.size(), 1u) << out;
  // The table starts at the base 0 (1 - 0 is at most 5): six entries past 0,
  // index 0 goes to the default (the end label, not in the list).
  EXPECT_EQ(w[0]->value1, 6);
  EXPECT_EQ(cases(w[0]), "1..1:@BLBL1 2..2:@BLBL2 3..3:@BLBL3 4..4:@BLBL4 5..5:@BLBL5 "
                         "6..6:@BLBL6 ");
  EXPECT_EQ(std::string(sym_name_cstr(w[0]->symbol)), "@BLBL0");
  std::string t = sym_name_cstr(first_block()->first->symbol);
  // Values past the table go on to the test of 100: the guard jumps there.
  EXPECT_NE(out.find("--\nlabel[@BLBL9]\njt[@BLBL8](lt(const#6,cvt(load[" + t +
                     "])))\nswitch[@BLBL0](cvt(load[" + t + "]))\n--\nlabel[@BLBL8]\n" +
                     "jt[@BLBL7](eq(const#100,load[" + t + "]))\njmp[@BLBL0]\n--\n"),
            std::string::npos)
      << out;
}

TEST_F(JumpTables, SingleStoreBodiesKeepTheirTableRebased) {
  // Both rows have the values 1 to 6. Rebased, the index is x - 1 and runs from 0 to 5; from base
  // 0 it is x itself and runs to 6.
  struct Case {
    const char *name;
    bool single_store;
    int highest;
    const char *index; // the table's index
  } cases[] = {{"one store each: from 1", true, 5, "cvt(addi#-1(load[@CBE0]))"},
               {"two stores each: from the base 0", false, 6, "cvt(load[@CBE0])"}};
  for (const Case &c : cases) {
    SetUp();
    build({{{1, 1}}, {{2, 2}}, {{3, 3}}, {{4, 4}}, {{5, 5}}, {{6, 6}}}, c.single_store);
    std::string out = run();
    std::vector<IlNode *> w = tables();
    ASSERT_EQ(w.size(), 1u) << c.name << "\n" << out;
    EXPECT_EQ(w[0]->value1, c.highest) << c.name;
    EXPECT_EQ(cgtest::il_print(w[0]->operands[0]), c.index) << c.name;
    ASSERT_NE(w[0]->attach, nullptr) << c.name;
    // Value 1 is index 0 of a rebased table, index 1 of one from the base.
    EXPECT_EQ(static_cast<CaseRecord *>(w[0]->attach)->words[0], c.highest - 5) << c.name;
    TearDown();
  }
}

TEST_F(JumpTables, ALastTableRebasesAndGuardsToTheDefault) {
  // 50..53 one label each: the table starts at 50 (more than 5 past the base).
  build({{{50, 50}}, {{51, 51}}, {{52, 52}}, {{53, 53}}});
  std::string out = run();
  std::vector<IlNode *> w = tables();
  ASSERT_EQ(w.size(), 1u) << out;
  EXPECT_EQ(w[0]->value1, 3);
  EXPECT_EQ(cases(w[0]), "0..0:@BLBL1 1..1:@BLBL2 2..2:@BLBL3 3..3:@BLBL4 ");
  std::string t = sym_name_cstr(first_block()->first->symbol);
  EXPECT_NE(out.find("jt[@BLBL0](lt(const#3,cvt(addi#-50(load[" + t + "]))))\nswitch[@BLBL0](" +
                     "cvt(addi#-50(load[" + t + "])))\n--\n"),
            std::string::npos)
      << out;
  // The guard has already dealt with the default, so no jump to it may follow the table.
  EXPECT_EQ(out.find("jmp[@BLBL0]\n--\nlabel[@BLBL1]"), std::string::npos) << out;
}

TEST_F(JumpTables, AMiddleTableSendsLowerValuesLeftAndHigherOnesOn) {
  // Sorted: 1000, 2000, the table 3000..3005, 4000, 5000: split at the table.
  build({{{1000, 1000}},
         {{2000, 2000}},
         {{3000, 3000}},
         {{3001, 3001}},
         {{3002, 3002}},
         {{3003, 3003}},
         {{3004, 3004}},
         {{3005, 3005}},
         {{4000, 4000}},
         {{5000, 5000}}});
  std::string out = run();
  // Labels 1 to 10 belong to the alternatives in source order, 11 to the lower part and 12 to the
  // upper. 3002 passes both guards and uses index 2; 4000 gives 1000, more than 5, and goes on at
  // @BLBL12. The first guard takes the values below 3000 away, so the second has just the higher
  // ones to catch.
  ASSERT_EQ(tables().size(), 1u) << out;
  std::string t = sym_name_cstr(first_block()->first->symbol);
  // Below 3000: the lower part's label; past 3005: the tests of 4000 and 5000.
  EXPECT_NE(out.find("jt[@BLBL11](gt(const#3000,load[" + t + "]))\n" +
                     "jt[@BLBL12](lt(const#5,cvt(addi#-3000(load[" + t + "]))))\n" +
                     "switch[@BLBL0](cvt(addi#-3000(load[" + t + "])))\n--\nlabel[@BLBL12]\n" +
                     "jt[@BLBL9](eq(const#4000,load[" + t + "]))\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("label[@BLBL11]\njt[@BLBL1](eq(const#1000,load[" + t + "]))\n" +
                     "jt[@BLBL2](eq(const#2000,load[" + t + "]))\njmp[@BLBL0]\n"),
            std::string::npos)
      << out;
}

// Tests of a multiway branch that is already in the input and does not come from a select.
class Multiway : public Transform1 {
protected:
  // switch(x) with indexes 0..3: 0..1 -> A, 3 -> B; 2 and the default open.
  IlNode *build(uint8_t selector_type, bool next_label) {
    x = variable("x", selector_type);
    a = sym_new_block_label();
    b = sym_new_block_label();
    // The node gets no symbol, which is how a branch without a default looks. Index 2 is not in
    // the list either, so it needs a default as much as the values above 3.
    IlNode *w = stmt(n(118, 4, 4, {load(x)}));
    w->value1 = 3;
    CaseRecord *c[2];
    for (CaseRecord *&r : c) {
      // The records come from the symbol pool and not from new, and are blanked before they are
      // filled; the chain is c[0], then c[1], then null.
      r = static_cast<CaseRecord *>(pool_class_alloc(pool_size_class(sizeof(CaseRecord))));
      *r = CaseRecord{};
    }
    *c[0] = {c[1], {0, 1, 0, 0, 0}, a};
    *c[1] = {nullptr, {3, 3, 0, 0, 0}, b};
    w->attach = c[0];
    w->attach_kind = ATTACH_CASE_LIST;
    add_block();
    if (next_label)
      stmt(il_new_label_stmt(next = sym_new_block_label()));
    stmt(n(31, 0, 0));
    return w;
  }
  IlSymbol *x = nullptr, *a = nullptr, *b = nullptr, *next = nullptr;
};

TEST_F(Multiway, WithoutDefaultMeetsTheNextBlocksLabel) {
  IlNode *w = build(6, true);
  // The label at the head of the next block serves as the default, so unlisted values go where
  // control would have gone without a jump. An unsigned selector needs no conversion and is shared
  // by the guard and the branch.
  EXPECT_EQ(run(), "jt[@BLBL2](lt(const#3,load[x]))\nswitch[@BLBL2](load[x])\n--\n"
                   "label[@BLBL2]\nret\n");
  EXPECT_EQ(w->symbol, next);
  EXPECT_EQ(w->operands[0]->use_count, 2); // the guard and the table
}

TEST_F(Multiway, WithoutALabelNextGetsANewOneAndAnUnsignedIndex) {
  IlNode *w = build(5, false);
  // A signed selector is converted first, so that a negative value counts as large and the one
  // guard catches it. The next block had no label, so it gets one, and the label's record must
  // name the new statement.
  EXPECT_EQ(run(), "jt[@BLBL2](lt(const#3,cvt(load[x])))\nswitch[@BLBL2](cvt(load[x]))\n--\n"
                   "label[@BLBL2]\nret\n");
  EXPECT_EQ(w->operands[0]->opcode, 65);
  EXPECT_EQ(w->operands[0]->data_type, 6);
  EXPECT_EQ(block_of(1)->first->symbol->label()->statement, block_of(1)->first);
}

TEST_F(Multiway, WithADefaultIsLeftAlone) {
  IlNode *w = build(5, true);
  IlSymbol *d = sym_new_block_label();
  w->symbol = d;
  // A branch that brings its own default gets neither a guard nor a conversion, although this
  // selector is signed. @BLBL3 is the label made in this test, after the three of build().
  EXPECT_EQ(run(), "switch[@BLBL3](load[x])\n--\nlabel[@BLBL2]\nret\n");
  EXPECT_EQ(w->symbol, d);
}

} // namespace

namespace {

// Runs the rewritten bit-field trees on a byte image of the item.
class FieldMachine {
public:
  FieldMachine(const IlSymbol *item, std::vector<uint8_t> &memory, const IlSymbol *source,
               int64_t source_value)
      : item_(item), memory_(memory), source_(source), source_value_(source_value) {}

  // Cuts a value to its size and extends it again, by sign for type 5 and with zeros otherwise:
  // 0xF9 in one byte is -7 as type 5 and 249 as type 6. Eight bytes return early because the mask
  // below would need a shift by 64.
  static int64_t normal(uint64_t v, uint8_t type, int32_t size) {
    if (size >= 8)
      return static_cast<int64_t>(v);
    int bits = 8 * size;
    uint64_t low = v & ((uint64_t{1} << bits) - 1);
    if (type == 5 && (low >> (bits - 1)) != 0)
      low |= ~uint64_t{0} << bits;
    return static_cast<int64_t>(low);
  }
  int64_t eval(const IlNode *n) const {
    // Operands are worked on as unsigned 64-bit numbers, so that and, or and left shift work on
    // plain bits; normal() brings each result back to the node's type.
    auto raw = [&](const IlNode *x) { return static_cast<uint64_t>(eval(x)); };
    switch (n->opcode) {
    case 27:
      return normal(uint64_t(uint32_t(n->value1)) | uint64_t(uint32_t(n->value2)) << 32,
                    n->data_type, n->size);
    case 30: {
      // A load of the source variable yields the value under test. Any other load must be of the
      // item and is put together from its bytes, lowest address lowest; at() throws if the
      // rewritten tree reads outside the image.
      if (n->symbol == source_)
        return normal(static_cast<uint64_t>(source_value_), n->data_type, n->size);
      EXPECT_EQ(n->symbol, item_);
      uint64_t v = 0;
      for (int i = n->size - 1; i >= 0; --i)
        v = v << 8 | memory_.at(static_cast<size_t>(n->value2 + i));
      return normal(v, n->data_type, n->size);
    }
    case 65:
      return normal(raw(n->operands[0]), n->data_type, n->size);
    case 44:
      return normal(raw(n->operands[0]) & raw(n->operands[1]), n->data_type, n->size);
    case 45:
      return normal(raw(n->operands[0]) | raw(n->operands[1]), n->data_type, n->size);
    case 50:
      // In shift nodes operand 0 is the count and operand 1 the value.
      return normal(raw(n->operands[1]) << eval(n->operands[0]), n->data_type, n->size);
    case 51: {
      int bits = 8 * n->size;
      uint64_t v = raw(n->operands[1]);
      // The operand may have been extended by sign to 64 bits. Those upper ones have to go before
      // a logical shift, or they would move down into the result.
      if (bits < 64)
        v &= (uint64_t{1} << bits) - 1;
      return normal(v >> eval(n->operands[0]), n->data_type, n->size);
    }
    case 49: {
      // The opposite of the case above: the value is read as signed at the node's width, so the
      // shift brings in copies of its sign bit.
      int64_t v = normal(raw(n->operands[1]), 5, n->size);
      return normal(static_cast<uint64_t>(v >> eval(n->operands[0])), n->data_type, n->size);
    }
    default:
      ADD_FAILURE() << "opcode " << int(n->opcode);
      return 0;
    }
  }
  // Carries out a store into the item.
  void store(const IlNode *s) {
    // The whole tree is evaluated before the first byte is written, because it reads the old
    // contents of the same bytes to keep the bits around the field.
    uint64_t v = static_cast<uint64_t>(eval(s->operands[0]));
    for (int i = 0; i < s->size; ++i)
      memory_.at(static_cast<size_t>(s->value2 + i)) = uint8_t(v >> (8 * i));
  }

private:
  const IlSymbol *item_;
  std::vector<uint8_t> &memory_;
  const IlSymbol *source_;
  int64_t source_value_;
};

// One field: w bits from bit b of byte k in an item of item_size bytes. b may be any bit of the
// byte, so the field can run over into the bytes that follow.
struct FieldCase {
  int item_size;
  uint8_t align; // 1: packed
  int w, b, k;
};

// The field's value by byte arithmetic.
int64_t field_value(const std::vector<uint8_t> &m, const FieldCase &f, bool is_signed) {
  // Collects the field bit by bit, which needs no unit and no shift chosen by the pass and so
  // serves as the independent answer. With b = 3, bit 5 of the field is bit 8 from byte k, that is
  // bit 0 of byte k + 1.
  uint64_t v = 0;
  for (int i = 0; i < f.w; ++i) {
    int bit = f.b + i;
    v |= uint64_t((m[static_cast<size_t>(f.k + bit / 8)] >> (bit % 8)) & 1) << i;
  }
  // A width of 64 is left out because it has no bits above it, and a shift by 64 is not defined.
  if (is_signed && f.w < 64 && (v >> (f.w - 1)) != 0)
    v |= ~uint64_t{0} << f.w;
  return static_cast<int64_t>(v);
}

class CrossingFields : public Transform1 {
protected:
  static int32_t field(int w, int b) { return int32_t(uint32_t(w) << 16 | uint32_t(b)); }
  // Fields whose bits span 3, 5, 6, 7 and 9 bytes (packed, or too near the
  // item's end to widen), and in-unit fields for comparison.
  std::vector<FieldCase> fields() const {
    // The span follows from b + w: 30 bits from bit 7 end at bit 36 and touch 5 bytes, 50 bits
    // from bit 5 touch 7, and 64 bits from bit 3 touch 9, more than one 8-byte unit can hold.
    return {{3, 1, 17, 3, 0}, {6, 4, 12, 7, 3}, {5, 1, 32, 5, 0},  {8, 1, 30, 7, 1},
            {6, 1, 40, 3, 0}, {9, 1, 50, 5, 1}, {9, 1, 64, 3, 0},  {4, 4, 9, 4, 1},
            {8, 8, 40, 8, 0}, {3, 1, 20, 2, 0}, {16, 1, 33, 7, 2}, {10, 1, 22, 12, 3}};
  }
  static std::vector<uint8_t> image(uint32_t seed, int size) {
    // Eight bytes more than the item, so that a store reaching past its end shows up as a changed
    // byte. The contents follow from the seed alone, and a failing case can be repeated.
    std::vector<uint8_t> m(static_cast<size_t>(size) + 8);
    for (uint8_t &x : m) {
      seed = seed * 1103515245u + 12345u;
      x = uint8_t(seed >> 16);
    }
    return m;
  }
};

TEST_F(CrossingFields, LoadsGiveTheExtendedField) {
  for (const FieldCase &f : fields())
    for (uint8_t dt : {7, 8})
      for (uint32_t seed : {1u, 2u, 3u, 77u}) {
        SetUp();
        IlSymbol *v = variable("v", 13, f.item_size);
        v->alignment = f.align;
        IlNode *l = n(30, dt, field(f.w, f.b), {}, v);
        l->value2 = f.k;
        IlNode *r = walk(l);
        std::vector<uint8_t> m = image(seed, f.item_size);
        // The tree needs no source value here. The result is compared at 64 bits, so a wrong
        // extension above the field is noticed as well.
        FieldMachine fm(v, m, nullptr, 0);
        EXPECT_EQ(fm.eval(r), field_value(m, f, dt == 7))
            << f.w << "@" << f.b << "+" << f.k << " dt " << int(dt) << " " << cgtest::il_print(r);
        TearDown();
      }
}

TEST_F(CrossingFields, StoresChangeOnlyTheFieldsBits) {
  for (const FieldCase &f : fields())
    for (bool constant : {false, true})
      for (int64_t value : {int64_t(0), int64_t(1), int64_t(-1), int64_t(0x5A5A5A5A5A5A5A5Aull),
                            f.w >= 64 ? INT64_MIN : -(int64_t(1) << (f.w - 1)),
                            f.w >= 64 ? INT64_MAX : (int64_t(1) << (f.w - 1)) - 1}) {
        SetUp();
        IlSymbol *v = variable("v", 13, f.item_size), *x = variable("x", 5, 8);
        v->alignment = f.align;
        IlNode *source = constant ? k(int32_t(value)) : load(x);
        if (constant) {
          source->value2 = int32_t(value >> 32);
          source->size = 8;
        }
        stmt(n(12, 7, field(f.w, f.b), {source}, v))->value2 = f.k;
        run();
        // The copy is taken before any store is carried out and is the reference for the bits that
        // must not change.
        std::vector<uint8_t> m = image(9, f.item_size), before = m;
        FieldMachine fm(v, m, x, value);
        // A crossing field may be written by several stores, so they are counted and carried out
        // in list order on the same image; it is their joint effect that is checked.
        int stores = 0;
        for (IlNode *s = first_block()->first; s != nullptr; s = s->next)
          if (s->opcode == 12 && s->symbol == v) {
            fm.store(s);
            ++stores;
          }
        EXPECT_GE(stores, 1);
        // The field holds the value's low w bits.
        int64_t want = value;
        if (f.w < 64) {
          uint64_t low = uint64_t(value) & ((uint64_t{1} << f.w) - 1);
          want = static_cast<int64_t>((low >> (f.w - 1)) != 0 ? low | (~uint64_t{0} << f.w) : low);
        }
        EXPECT_EQ(field_value(m, f, true), want) << f.w << "@" << f.b << "+" << f.k;
        // Every bit outside the field is as it was.
        for (size_t i = 0; i < m.size(); ++i)
          for (int bit = 0; bit < 8; ++bit) {
            // The position of this bit relative to the field's first one. Values from 0 to w - 1
            // lie inside the field and were checked above; everything else, including the eight
            // spare bytes, must match the copy.
            int at = int(i) * 8 + bit - (8 * f.k + f.b);
            if (at >= 0 && at < f.w)
              continue;
            EXPECT_EQ((m[i] >> bit) & 1, (before[i] >> bit) & 1)
                << "byte " << i << " bit " << bit << " of " << f.w << "@" << f.b << "+" << f.k;
          }
        TearDown();
      }
}

TEST_F(CrossingFields, PartsFollowTheTableOfUnits) {
  struct Case {
    int span;
    FieldCase f;
    // The parts add up to the span, with the larger unit at the lower address: 3 bytes are 2 + 1,
    // 7 are 4 + 2 + 1 and 9 are 8 + 1.
    std::vector<std::pair<int, int>> parts; // offset, size
  } cases[] = {
      {3, {3, 1, 17, 3, 0}, {{0, 2}, {2, 1}}}, {5, {5, 1, 32, 5, 0}, {{0, 4}, {4, 1}}},
      {6, {6, 1, 40, 3, 0}, {{0, 4}, {4, 2}}}, {7, {8, 1, 50, 5, 1}, {{1, 4}, {5, 2}, {7, 1}}},
      {9, {9, 1, 64, 3, 0}, {{0, 8}, {8, 1}}},
  };
  for (const Case &c : cases) {
    SetUp();
    IlSymbol *v = variable("v", 13, c.f.item_size), *x = variable("x", 5, 8);
    v->alignment = c.f.align;
    stmt(n(12, 8, field(c.f.w, c.f.b), {load(x)}, v))->value2 = c.f.k;
    run();
    std::vector<std::pair<int, int>> got;
    // Every statement of the block is listed, not just stores into v, so an extra statement would
    // also make the comparison fail.
    for (IlNode *s = first_block()->first; s != nullptr; s = s->next)
      got.emplace_back(s->value2, s->size);
    EXPECT_EQ(got, c.parts) << c.span;
    TearDown();
  }
}

} // namespace

namespace {

// Fields inside items that have members: an integer member that holds the
// field's bytes is the unit; a neighbouring field's wider unit is taken up.
class MemberFields : public CrossingFields {
protected:
  // Declares a member of base: owner holds the number of the item and the storage class is taken
  // over from it. For a bit-field member size is a size word from field() and not a byte count.
  IlSymbol *member(IlSymbol *base, uint8_t dt, int32_t offset, int32_t size) {
    SymDeclaration d;
    d.number = ++number;
    d.name = "m";
    d.name_length = 1;
    d.storage_class = base->storage_class;
    d.data_type = dt;
    d.offset = offset;
    d.size = size;
    d.member = true;
    d.owner = base->number;
    return sym_declare(d);
  }
  // The load of the unit under a rewritten access.
  static const IlNode *unit_of(const IlNode *x, const IlSymbol *v) {
    // Searches depth first and answers the first load of v, or null if there is none. In a store's
    // value this is the read of the old contents.
    if (x->opcode == 30 && x->symbol == v)
      return x;
    for (int i = 0; i < x->operand_count; ++i)
      if (const IlNode *u = unit_of(x->operands[i], v))
        return u;
    return nullptr;
  }
  // The node just above the unit load.
  static const IlNode *above(const IlNode *x, const IlNode *unit) {
    // Finds the parent by comparing node pointers, so it needs the very node that unit_of()
    // returned. If that node is the root there is no parent, and the answer is null.
    for (int i = 0; i < x->operand_count; ++i) {
      if (x->operands[i] == unit)
        return x;
      if (const IlNode *p = above(x->operands[i], unit))
        return p;
    }
    return nullptr;
  }
};

// One item with one member and one field access. The last three columns are what is expected:
// offset and size of the unit that is read or written, and whether that unit is the member itself.
struct MemberCase {
  int level;
  FieldCase f;
  uint8_t field_type;
  uint8_t member_type; // 7/8: a bit-field member, its size word from member_w
  int32_t member_offset, member_size;
  int member_w;
  bool other_key;
  int32_t unit_offset, unit_size;
  bool covered; // the unit is the member, read at its type
};

const MemberCase kMemberCases[] = {
    // a 4-byte member holds byte 1: the unit is the member
    {2, {8, 4, 4, 0, 1}, 8, 6, 0, 4, 0, false, 0, 4, true},
    {3, {8, 4, 4, 0, 1}, 8, 6, 0, 4, 0, false, 0, 4, true},
    // the rule is for levels 2 and 3 only
    {1, {8, 4, 4, 0, 1}, 8, 6, 0, 4, 0, false, 1, 1, false},
    // a member of another key, or one that misses the bytes, is passed over
    {2, {8, 4, 4, 0, 1}, 8, 6, 0, 4, 0, true, 1, 1, false},
    {2, {8, 4, 4, 0, 1}, 8, 6, 2, 2, 0, false, 1, 1, false},
    // a packed item keeps the bytes the field spans
    {2, {8, 1, 4, 0, 1}, 8, 6, 0, 4, 0, false, 1, 1, false},
    // a 2-byte member of the other signedness in an item too short to widen
    {2, {3, 4, 4, 6, 0}, 8, 5, 0, 2, 0, false, 0, 2, true},
    // a signed field in an unsigned member
    {2, {8, 4, 5, 3, 2}, 7, 6, 0, 4, 0, false, 0, 4, true},
    // a neighbouring 12-bit field's 4-byte unit widens a 1-byte one (then aligned)
    {2, {8, 4, 3, 0, 1}, 8, 8, 0, 0, 12, false, 0, 4, false},
    // ... but not where the item has no room for it
    {2, {4, 4, 3, 0, 1}, 8, 8, 0, 0, 12, false, 1, 1, false},
    // a neighbouring field of one byte changes nothing
    {2, {8, 4, 3, 0, 1}, 8, 8, 0, 0, 3, false, 1, 1, false},
};

TEST_F(MemberFields, LoadsTakeTheCoveringMember) {
  for (const MemberCase &c : kMemberCases)
    for (uint32_t seed : {1u, 5u}) {
      SetUp();
      backend_options.opt_level = static_cast<uint8_t>(c.level);
      IlSymbol *v = variable("v", 13, c.f.item_size);
      v->alignment = c.f.align;
      IlSymbol *m = member(v, c.member_type, c.member_offset,
                           c.member_w != 0 ? field(c.member_w, 0) : c.member_size);
      // A different key makes the member unrelated to the access, so the pass must choose the unit
      // as if the member were not there.
      if (c.other_key)
        m->pending_base = 99;
      IlNode *l = n(30, c.field_type, field(c.f.w, c.f.b), {}, v);
      l->value2 = c.f.k;
      // Gives the load an alias entry for the whole item. At level 3 the test then sees whether
      // the entry follows the choice of unit.
      xf_alias(l, v, ALIAS_READ);
      IlNode *r = walk(l);
      std::string what = std::to_string(c.f.w) + "@" + std::to_string(c.f.b) + "+" +
                         std::to_string(c.f.k) + " level " + std::to_string(c.level) + ": " +
                         cgtest::il_print(r);
      const IlNode *unit = unit_of(r, v);
      ASSERT_NE(unit, nullptr) << what;
      EXPECT_EQ(unit->value2, c.unit_offset) << what;
      EXPECT_EQ(unit->size, c.unit_size) << what;
      uint8_t target = c.field_type == 7 ? 5 : 6;
      // A covering member is read at its own type. If its signedness differs from the field's, a
      // conversion must stand directly above the load, before any shift, so that the shifts work
      // at the field's type.
      if (c.covered) {
        EXPECT_EQ(unit->data_type, c.member_type) << what;
        if (c.member_type != target) {
          const IlNode *p = above(r, unit);
          ASSERT_NE(p, nullptr) << what;
          EXPECT_EQ(p->opcode, 65) << what;
          EXPECT_EQ(p->data_type, target) << what;
        }
      } else {
        EXPECT_EQ(unit->data_type, target) << what;
      }
      if (c.level == 3) {
        // The first alias cell has to name what is really accessed: the member where it became the
        // unit, otherwise the whole item.
        ListCell *cells = xf_aliases(unit);
        ASSERT_NE(cells, nullptr) << what;
        EXPECT_EQ(cells->value, c.covered ? static_cast<void *>(m) : static_cast<void *>(v))
            << what;
      }
      std::vector<uint8_t> bytes = image(seed, c.f.item_size);
      FieldMachine fm(v, bytes, nullptr, 0);
      EXPECT_EQ(fm.eval(r), field_value(bytes, c.f, c.field_type == 7)) << what;
      TearDown();
    }
}

TEST_F(MemberFields, StoresWriteTheCoveringMember) {
  for (const MemberCase &c : kMemberCases)
    for (int64_t value : {int64_t(0), int64_t(-1), int64_t(5)}) {
      SetUp();
      backend_options.opt_level = static_cast<uint8_t>(c.level);
      IlSymbol *v = variable("v", 13, c.f.item_size), *x = variable("x", 5, 4);
      v->alignment = c.f.align;
      IlSymbol *m = member(v, c.member_type, c.member_offset,
                           c.member_w != 0 ? field(c.member_w, 0) : c.member_size);
      if (c.other_key)
        m->pending_base = 99;
      IlNode *s = stmt(n(12, c.field_type, field(c.f.w, c.f.b), {load(x)}, v));
      s->value2 = c.f.k;
      run();
      std::string what = std::to_string(c.f.w) + "@" + std::to_string(c.f.b) + "+" +
                         std::to_string(c.f.k) + ": " + cgtest::il_print(s);
      // The store takes over offset and size of the unit, and the read of the old contents below
      // it has to use the same unit, at the member's type where a member was chosen.
      EXPECT_EQ(s->value2, c.unit_offset) << what;
      EXPECT_EQ(s->size, c.unit_size) << what;
      const IlNode *old = unit_of(s->operands[0], v);
      ASSERT_NE(old, nullptr) << what;
      EXPECT_EQ(old->data_type, c.covered ? c.member_type : (c.field_type == 7 ? 5 : 6)) << what;
      std::vector<uint8_t> bytes = image(3, c.f.item_size), before = bytes;
      FieldMachine fm(v, bytes, x, value);
      fm.store(s);
      // The field keeps the low w bits: -1 in a field of 3 bits is 7. Both sides are compared as
      // unsigned, whatever the field's type.
      int64_t low = value & ((int64_t{1} << c.f.w) - 1);
      EXPECT_EQ(field_value(bytes, c.f, false), low) << what;
      for (size_t i = 0; i < bytes.size(); ++i)
        for (int bit = 0; bit < 8; ++bit) {
          int at = int(i) * 8 + bit - (8 * c.f.k + c.f.b);
          if (at < 0 || at >= c.f.w) {
            EXPECT_EQ((bytes[i] >> bit) & 1, (before[i] >> bit) & 1) << what << " byte " << i;
          }
        }
      TearDown();
    }
}

} // namespace

namespace {

// A reference marked by its declaration reads the item at its declared type
// and converts it to the type it is used at.
TEST_F(Transform1, TypedReferencesConvertFromTheDeclaredType) {
  // mark goes into value1 of the reference, and 1 as well as 3 ask for the conversion. Without a
  // mark nothing happens, and neither does it for an item of type 13 or 9 or a reference of type
  // 11. "<6/2>" in the expected text is the type and size of the load below the conversion.
  struct Case {
    uint8_t item_type;
    int32_t item_size;
    uint8_t ref_type;
    int32_t ref_size;
    int32_t mark;
    const char *want;
  } cases[] = {
      {6, 2, 5, 4, 1, "cvt(load[v]) :5/4 <6/2>"},
      {5, 1, 6, 4, 3, "cvt(load[v]) :6/4 <5/1>"},
      {22, 4, 4, 4, 1, "cvt(load[v]) :4/4 <22/4>"},
      {6, 2, 5, 4, 0, "load[v] :5/4"},
      {13, 4, 5, 4, 1, "load[v] :5/4"},
      {5, 4, 11, 4, 1, "load[v] :11/4"},
      {9, 4, 6, 4, 1, "load[v] :6/4"},
  };
  for (const Case &c : cases) {
    SetUp();
    IlSymbol *v = variable("v", c.item_type, c.item_size);
    IlNode *ref = n(30, c.ref_type, c.ref_size, {}, v);
    ref->value1 = c.mark;
    IlNode *r = walk(ref);
    std::string got =
        cgtest::il_print(r) + " :" + std::to_string(r->data_type) + "/" + std::to_string(r->size);
    if (r->opcode == 65) {
      const IlNode *t = r->operands[0];
      got += " <" + std::to_string(t->data_type) + "/" + std::to_string(t->size) + ">";
      EXPECT_EQ(t->value1, 0); // read as declared: not converted again
      EXPECT_EQ(t->use_count, 1);
    }
    EXPECT_EQ(got, c.want);
    TearDown();
  }
}

TEST_F(Transform1, SharedTypedReferenceGivesEveryParentTheConversion) {
  IlSymbol *v = variable("v", 6, 2);
  IlNode *ref = n(30, 5, 4, {}, v);
  ref->value1 = 1;
  IlNode *a = stmt(n(52, 5, 4, {ref}));
  IlNode *b = stmt(n(52, 5, 4, {ref}));
  // States the two uses explicitly: both evals hold this one reference. After the run they must
  // hold one common conversion, not one each.
  ref->use_count = ref->ref_count = 2;
  run();
  EXPECT_EQ(cgtest::il_print(a), "eval(cvt(load[v]))");
  EXPECT_EQ(a->operands[0], b->operands[0]);
  EXPECT_EQ(a->operands[0]->use_count, 2);
}

} // namespace

namespace {

// Nothing reaches the code between a select and its first case.
TEST_F(Selects, CodeBeforeTheFirstCaseIsDropped) {
  backend_options.opt_level = 1;
  IlSymbol *x = variable("x"), *r = variable("r");
  stmt(n(88, 5, 4, {load(x)}));
  add_block(); // a line, a store and a marker before any case
  // The store here is dropped but the marker is kept, so this block survives with the marker in
  // it.
  stmt(n(37, 0, 0));
  stmt(n(12, 5, 4, {k(9)}, r));
  stmt(n(32, 0, 0));
  add_block(); // a select of its own: all of it goes, and the block with it
  // A select inside the unreachable part, with a case of its own. That case must not be taken for
  // the first case of the outer select, or the rest of the dropped code would come back to life.
  stmt(n(88, 5, 4, {load(r)}));
  stmt(n(90, 2, 4))->value1 = 5;
  stmt(n(12, 5, 4, {k(6)}, r));
  stmt(n(91, 0, 0));
  stmt(n(89, 0, 0));
  add_block(); // a store before a case in its own block goes; the case stays
  stmt(n(12, 5, 4, {k(7)}, r));
  stmt(n(90, 2, 4))->value1 = 1;
  stmt(n(12, 5, 4, {k(1)}, r));
  stmt(n(91, 0, 0));
  add_block();
  stmt(n(90, 2, 4))->value1 = 2;
  stmt(n(12, 5, 4, {k(2)}, r));
  stmt(n(91, 0, 0));
  add_block();
  stmt(n(89, 0, 0));
  stmt(n(31, 0, 0));
  EXPECT_EQ(run(), "eval(load[x])\n"
                   "jt[@BLBL1](eq(const#1,load[x]))\n"
                   "jt[@BLBL2](eq(const#2,load[x]))\n"
                   "jmp[@BLBL0]\n"
                   "--\nmark\n"
                   "--\nlabel[@BLBL1]\nstore[r](const#1)\njmp[@BLBL0]\n"
                   "--\nlabel[@BLBL2]\nstore[r](const#2)\njmp[@BLBL0]\n"
                   "--\nlabel[@BLBL0]\nret\n");
  int blocks = 0;
  for (IlBlock *b = first_block(); b != nullptr; b = b->next)
    ++blocks;
  // Six blocks were built and the one with the inner select is gone.
  EXPECT_EQ(blocks, 5);
  EXPECT_EQ(first_block()->prev, block_of(4)); // the last block is still known
}

TEST_F(Selects, CodeAfterALabelBeforeTheFirstCaseStays) {
  backend_options.opt_level = 1;
  IlSymbol *x = variable("x"), *r = variable("r");
  stmt(n(88, 5, 4, {load(x)}));
  add_block();
  // A label can be the target of a jump from elsewhere, so the code behind it may be reached even
  // though it stands before the first case, and the store must stay.
  IlNode *l = stmt(n(33, 4, 4));
  l->symbol = sym_new_block_label();
  stmt(n(12, 5, 4, {k(9)}, r));
  add_block();
  stmt(n(90, 2, 4))->value1 = 1;
  stmt(n(91, 0, 0));
  add_block();
  stmt(n(89, 0, 0));
  std::string out = run();
  EXPECT_NE(out.find("store[r](const#9)"), std::string::npos) << out;
}

} // namespace
