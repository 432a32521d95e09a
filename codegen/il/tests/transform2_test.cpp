// Thread-storage holders and never-returning calls, checked through the IL
// printer on hand-built procedures.
#include "cgtest/support.h"

#include "driver/options.h"
#include "il/il.h"
#include "il/transform1.h"
#include "il/transform2.h"
#include "il/transforms.h"
#include "opt/lists.h"
#include "symbols/pool.h"
#include "symbols/symbol.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace {

// Shared scaffolding for the tests: one procedure is held as a list of blocks that starts at
// first_, and the helpers append statements to the block added last. A test therefore calls
// add_block() before any helper that appends. Tests that loop over cases set first_ back to null
// to begin a new procedure, while symbols and options carry over from round to round.
class Transform2 : public ::testing::Test {
protected:
  // The procedure symbol is created last because routine() goes through the symbol table prepared
  // by sym_init(). Level 2 is the baseline here; tests of level 3 behaviour raise it themselves
  // before run().
  void SetUp() override {
    cgtest::reset_all();
    fake.install();
    pool_init();
    sym_init();
    transform2_reset();
    backend_options.opt_level = 2;
    backend_options.listing_wanted = true;
    proc = routine("p", 5, 4);
    cur_proc = entry_proc = proc;
  }
  void TearDown() override {
    transform2_reset();
    backend_options = BackendOptions{};
    cgtest::reset_all();
  }

  IlSymbol *routine(const char *name, uint8_t type = 16, int32_t size = 0, uint8_t cls = 10) {
    return sym_find_or_add_external(name, static_cast<uint16_t>(std::strlen(name)), cls, 0, size,
                                    type);
  }
  IlSymbol *var(const char *name) {
    return sym_find_or_add_external(name, static_cast<uint16_t>(std::strlen(name)), 2, 0, 4, 5);
  }
  static IlNode *n(uint8_t op, uint8_t dt, int32_t size, std::initializer_list<IlNode *> ops = {},
                   IlSymbol *sym = nullptr) {
    return cgtest::il_node(op, dt, size, ops, sym);
  }
  // Returns a bare node that belongs to no statement yet, so the caller hangs it under eval() or
  // store(). Keeping the pointer lets a test look at the same node after the transform.
  static IlNode *call(IlSymbol *f, uint8_t dt = 16, int32_t size = 0) {
    IlNode *c = n(39, dt, size, {}, f);
    c->sym_class = 0;
    return c;
  }
  IlNode *tls_call() { return call(routine("__getTLSindex", 5, 4, 66), 5, 4); }
  // Returns the new statement, not the value, so its next pointer shows what the transform put
  // behind it.
  IlNode *eval(IlNode *t) { return stmt(n(52, t->data_type, t->size, {t})); }
  IlNode *store(const char *name, IlNode *value) {
    return stmt(n(12, value->data_type, value->size, {value}, var(name)));
  }
  IlNode *ret(int32_t value1) {
    IlNode *r = stmt(n(31, 16, 0));
    r->value1 = value1;
    return r;
  }
  IlNode *entry(uint8_t opcode = 40) { return stmt(n(opcode, 16, 0, {}, proc)); }
  IlNode *label_stmt(IlSymbol *l) { return stmt(il_new_label_stmt(l)); }
  IlNode *jump(uint8_t opcode, IlSymbol *l, IlNode *cond = nullptr) {
    IlNode *j = cond ? n(opcode, 4, 4, {cond}, l) : n(opcode, 4, 4, {}, l);
    return stmt(j);
  }
  IlNode *k(int32_t v) {
    IlNode *c = n(27, 5, 4);
    c->value1 = v;
    return c;
  }
  // The counts are set on the statement node only. A test that shares an operand between two
  // statements has to set that operand's counts itself.
  IlNode *stmt(IlNode *s) {
    s->use_count = s->ref_count = 1;
    il_append_stmt(&block->first, s);
    return s;
  }
  // Keeps first_->prev pointing at the last block, so appending needs no walk, while next ends in
  // null. A lone block is its own prev.
  IlBlock *add_block() {
    IlBlock *b = il_new_block();
    if (first_ == nullptr) {
      first_ = b;
      b->prev = b;
    } else {
      IlBlock *last = first_->prev;
      last->next = b;
      b->prev = last;
      first_->prev = b;
    }
    block = b;
    return b;
  }
  void never_returns(IlSymbol *f) { proc_set_flags(f->proc(), PF_NEVER_RETURNS); }
  // Prints the blocks in the order the transform left them, with "--" between two of them. The
  // walk starts at first_, so it relies on the entry block staying in front.
  std::string run() {
    il_transform2(first_);
    std::string out;
    for (IlBlock *b = first_; b != nullptr; b = b->next) {
      if (b != first_)
        out += "--\n";
      out += cgtest::il_print_list(b->first);
    }
    return out;
  }

  cgtest::RecordingServices fake;
  IlSymbol *proc = nullptr;
  IlBlock *block = nullptr;
  IlBlock *first_ = nullptr;
};

// Nodes of a tree, each once.
void collect(IlNode *n, std::set<IlNode *> &out) {
  // The insertion doubles as the visited check: a subtree reached through a second parent is not
  // walked again.
  if (!out.insert(n).second)
    return;
  for (int i = 0; i < n->operand_count; ++i)
    collect(n->operands[i], out);
}
// Takes in the operands but not the statement nodes themselves, so comparing two blocks tells
// whether they share a subtree.
std::set<IlNode *> nodes_of(IlBlock *b) {
  std::set<IlNode *> out;
  for (IlNode *s = b->first; s != nullptr; s = s->next)
    for (int i = 0; i < s->operand_count; ++i)
      collect(s->operands[i], out);
  return out;
}

TEST_F(Transform2, ThreadStorageHolderFilledOncePerEntry) {
  add_block();
  entry();
  stmt(n(11, 5, 4, {}, var("q")));
  // One node used by two statements, whereas c2 and c3 below are separate nodes for the same
  // routine. All of them must end up reading one holder after a single fill in this entry.
  IlNode *c1 = tls_call();
  eval(c1);
  store("a", c1);
  IlNode *c2 = tls_call(), *c3 = tls_call();
  eval(c2);
  eval(c3);
  add_block();
  // A second entry into the same procedure. Control coming in here has not passed the fill in the
  // first block, so the holder must be filled again.
  entry(129);
  IlNode *c4 = tls_call();
  eval(c4);
  std::string out = run();
  // The call nodes are rewritten in place into reads, so after run() the symbol of c1 is the
  // holder and no longer the routine.
  IlSymbol *holder = c1->symbol;
  ASSERT_NE(holder, routine("__getTLSindex", 5, 4, 66));
  // The holder's name is not fixed, so it is taken from a printed read. For a holder named x the
  // text is "load[x]" plus a newline, 8 characters: substr(5, 8 - 7) gives "x", and substr(0, 8 -
  // 1) gives the read without its newline.
  std::string h = cgtest::il_print_list(cgtest::il_node(30, 5, 4, {}, holder));
  EXPECT_EQ(out, std::string("entry[p]\nparm[q]\n") +
                     "store[" + h.substr(5, h.size() - 7) + "](call[__getTLSindex])\n"
                     "eval(" + h.substr(0, h.size() - 1) + ")\n"
                     "store[a](" + h.substr(0, h.size() - 1) + ")\n"
                     "eval(" + h.substr(0, h.size() - 1) + ")\n"
                     "eval(" + h.substr(0, h.size() - 1) + ")\n"
                     "--\n"
                     "op129[p]\n"
                     "store[" + h.substr(5, h.size() - 7) + "](call[__getTLSindex])\n"
                     "eval(" + h.substr(0, h.size() - 1) + ")\n");
  for (IlNode *c : {c1, c2, c3, c4}) {
    EXPECT_EQ(c->opcode, 30);
    EXPECT_EQ(c->symbol, holder);
  }
  EXPECT_EQ(holder->data_type, 5);
  EXPECT_EQ(holder->size, 4);
  EXPECT_EQ(c1->use_count, 2); // both uses now read the holder
}

// The object pointer arrives in edx (register code 4): each entry lists
// the register as holding the holder and stores it there, before the
// thread-storage holder is filled; every call reads the one holder.
TEST_F(Transform2, ObjectPointerHolderFilledFromItsRegisterAtEveryEntry) {
  IlSymbol *tov = routine("__tovThis", 4, 4, 66);
  add_block();
  entry();
  stmt(n(11, 5, 4, {}, var("q")));
  IlNode *o1 = call(tov, 4, 4);
  eval(o1);
  store("a", o1);
  IlNode *t1 = tls_call();
  eval(t1);
  add_block();
  entry(129);
  IlNode *o2 = call(tov, 4, 4);
  eval(o2);
  run();
  IlSymbol *holder = o1->symbol;
  ASSERT_NE(holder, tov);
  EXPECT_EQ(holder->data_type, 4);
  EXPECT_EQ(holder->size, 4);
  EXPECT_NE(holder, t1->symbol);
  for (IlNode *o : {o1, o2}) {
    EXPECT_EQ(o->opcode, 30);
    EXPECT_EQ(o->symbol, holder);
  }
  for (IlBlock *b = first_; b != nullptr; b = b->next) {
    // The first block has a parameter statement after its entry and the second has none, so the
    // new statements begin one place later in the first.
    IlNode *s = b == first_ ? b->first->next->next : b->first->next;
    ASSERT_EQ(s->opcode, 132);
    EXPECT_EQ(s->symbol, holder);
    EXPECT_EQ(s->value1, 4);
    EXPECT_EQ(s->operand_count, 0); // one item
    IlNode *fill = s->next;
    ASSERT_EQ(fill->opcode, 12);
    EXPECT_EQ(fill->symbol, holder);
    IlNode *read = fill->operands[0];
    EXPECT_EQ(read->opcode, 130);
    EXPECT_EQ(read->value1, 4);
    EXPECT_EQ(read->data_type, 4);
    EXPECT_EQ(read->size, 4);
    // The register read is a leaf of height 1, so the store above it has height 2.
    EXPECT_EQ(fill->height, 2);
    // The thread-storage holder only where a call asked for it: in both
    // entries, since the procedure asked once.
    ASSERT_NE(fill->next, nullptr);
    EXPECT_EQ(fill->next->opcode, 12);
    EXPECT_EQ(fill->next->symbol, t1->symbol);
  }
}

TEST_F(Transform2, HolderFilledThroughTheImportWhenTheUnitAsks) {
  backend_options.unit_opt_00000020 = true;
  add_block();
  entry();
  eval(tls_call());
  std::string out = run();
  EXPECT_NE(out.find("](icall[_TlsGetValue@4](load[__imp__TlsGetValue@4],load[__tlss_index]))\n"),
            std::string::npos)
      << out;
  // No parameter follows the entry here, so the fill is the statement right behind it.
  IlNode *fill = block->first->next;
  ASSERT_EQ(fill->opcode, 12);
  IlNode *ic = fill->operands[0];
  EXPECT_EQ(ic->opcode, 41);
  EXPECT_EQ(ic->sym_class, 17);
  EXPECT_EQ(ic->height, 2);
  EXPECT_EQ(ic->operands[0]->data_type, 2);
  // Heights grow by one per level: the two loads are 1, the indirect call over them 2, and the
  // store 3.
  EXPECT_EQ(fill->height, 3);
}

TEST_F(Transform2, AliasCellsAtLevelThree) {
  backend_options.opt_level = 3;
  add_block();
  entry();
  IlNode *c = tls_call();
  eval(c);
  run();
  IlNode *fill = block->first->next;
  // The cells are looked up on three nodes: the former call, now a read of the holder; the store
  // that fills the holder; and the call under that store.
  ListCell *read = xf_aliases(c), *written = xf_aliases(fill), *call_cell = xf_aliases(fill->operands[0]);
  ASSERT_NE(read, nullptr);
  ASSERT_NE(written, nullptr);
  ASSERT_NE(call_cell, nullptr);
  EXPECT_EQ(read->value, c->symbol);
  EXPECT_EQ(read->flags, ALIAS_READ);
  EXPECT_EQ(read->next, nullptr);
  EXPECT_EQ(written->value, c->symbol);
  EXPECT_EQ(written->flags, ALIAS_WRITTEN);
  EXPECT_EQ(call_cell->flags, ALIAS_READ);
}

TEST_F(Transform2, ReturnBehindANeverReturningCall) {
  struct Case {
    int following; // -1: none, else the value1 of a following return
    // Exactly one return with value1 of 1 must follow the call in each case: one is added when
    // none was there, a following 0 becomes 1, and a following 1 gets no second return beside it.
    int returns_after;
    int value1_after;
  } cases[] = {{-1, 1, 1}, {0, 1, 1}, {1, 1, 1}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.following);
    first_ = nullptr;
    IlSymbol *f = routine("fatal");
    never_returns(f);
    add_block();
    entry();
    IlNode *call_stmt = eval(call(f));
    if (c.following >= 0)
      ret(c.following);
    run();
    int returns = 0;
    // Counting starts behind the call, so only returns that follow it matter.
    for (IlNode *s = call_stmt->next; s != nullptr; s = s->next)
      if (s->opcode == 31) {
        ++returns;
        EXPECT_EQ(s->value1, c.value1_after);
        EXPECT_EQ(s->height, 1);
      }
    EXPECT_EQ(returns, c.returns_after);
    EXPECT_EQ(first_->next, nullptr); // an entry block stays where it is
  }
}

TEST_F(Transform2, ConditionalJumpBeforeTheCallIsInverted) {
  struct Case {
    uint8_t opcode, inverted;
  } cases[] = {{8, 9}, {9, 8}};
  for (const Case &c : cases) {
    first_ = nullptr;
    IlSymbol *f = routine("fatal"), *t = sym_new_block_label();
    never_returns(f);
    add_block();
    entry();
    store("a", k(1));
    // Jumps over the store to b and the fatal call. To move that stretch away, the jump must be
    // inverted and aimed at a new label in front of it, with the old target reached by a plain
    // jump.
    IlNode *j = jump(c.opcode, t, n(30, 5, 4, {}, var("x")));
    store("b", k(2));
    IlNode *fatal = eval(call(f));
    IlBlock *target = add_block();
    label_stmt(t);
    ret(0);
    run();
    EXPECT_EQ(j->opcode, c.inverted);
    IlSymbol *l = j->symbol;
    ASSERT_NE(l, t);
    // J, then a jump to the old target, ending the block.
    ASSERT_NE(j->next, nullptr);
    EXPECT_EQ(j->next->opcode, 10);
    EXPECT_EQ(j->next->symbol, t);
    EXPECT_EQ(j->next->next, nullptr);
    EXPECT_EQ(first_->next, target);
    // The code from L on, ending with the call and a return, is the last block.
    IlBlock *moved = first_->prev;
    ASSERT_EQ(target->next, moved);
    EXPECT_EQ(moved->next, nullptr);
    EXPECT_EQ(moved->first->opcode, 33);
    EXPECT_EQ(moved->first->symbol, l);
    EXPECT_EQ(moved->first->next->opcode, 12);
    // The original call statement is relinked into the new block, not copied.
    EXPECT_EQ(moved->first->next->next, fatal);
    ASSERT_NE(fatal->next, nullptr);
    EXPECT_EQ(fatal->next->opcode, 31);
    EXPECT_EQ(fatal->next->value1, 1);
    EXPECT_EQ(moved->first->prev, fatal->next);
  }
}

TEST_F(Transform2, LabelledBlockOfTheCallMovesBehindTheLastBlock) {
  struct Case {
    // Without a return, the first block falls through into the labelled one. Moving that block
    // away breaks the fall-through, so a jump to t must take its place. A block ending in a return
    // needs none.
    bool before_ends_with_return;
    int jumps_added;
  } cases[] = {{false, 1}, {true, 0}};
  for (const Case &c : cases) {
    first_ = nullptr;
    IlSymbol *f = routine("fatal"), *t = sym_new_block_label();
    never_returns(f);
    IlBlock *a = add_block();
    entry();
    store("a", k(1));
    if (c.before_ends_with_return)
      ret(0);
    IlBlock *b = add_block();
    label_stmt(t);
    eval(call(f));
    IlBlock *last = add_block();
    label_stmt(sym_new_block_label());
    ret(0);
    run();
    // The order a, b, last has become a, last, b.
    EXPECT_EQ(a->next, last);
    EXPECT_EQ(last->next, b);
    EXPECT_EQ(b->next, nullptr);
    EXPECT_EQ(first_->prev, b);
    // The prev of the first statement is the last one, as with blocks.
    IlNode *tail = a->first->prev;
    if (c.jumps_added == 1) {
      EXPECT_EQ(tail->opcode, 10);
      EXPECT_EQ(tail->symbol, t);
    } else {
      EXPECT_EQ(tail->opcode, 31);
    }
  }
}

TEST_F(Transform2, CallInformationMarksTheRoutineAtLevelThree) {
  for (int level : {2, 3}) {
    first_ = nullptr;
    backend_options.opt_level = static_cast<uint8_t>(level);
    // Each level gets its own routine, since a name used twice would find the same symbol, with
    // the call information set in the round before.
    IlSymbol *f = routine(level == 2 ? "exit2" : "exit3");
    ASSERT_NE(f->proc()->call_info, nullptr);
    // Only this bit is set and never_returns() is not called, so the mark checked below can come
    // only from the transform reading the call information.
    f->proc()->call_info->bytes[0] |= 0x01;
    add_block();
    entry();
    IlNode *s = eval(call(f));
    run();
    bool marked = (proc_flag_word(f->proc()) & PF_NEVER_RETURNS) != 0;
    EXPECT_EQ(marked, level == 3);
    EXPECT_EQ(s->next != nullptr && s->next->opcode == 31, level == 3);
  }
}

TEST_F(Transform2, MovedCodeSharesNoSubtreeWithTheBlockItLeft) {
  IlSymbol *f = routine("fatal"), *t = sym_new_block_label();
  never_returns(f);
  add_block();
  entry();
  IlNode *sum = n(13, 5, 4, {n(30, 5, 4, {}, var("x")), n(30, 5, 4, {}, var("y"))});
  store("a", sum);
  jump(8, t, n(30, 5, 4, {}, var("z")));
  store("b", sum);
  // Both stores use the sum, and the conditional jump between them puts one on each side of the
  // split.
  sum->use_count = sum->ref_count = 2;
  eval(call(f));
  add_block();
  label_stmt(t);
  ret(0);
  std::string out = run();
  std::set<IlNode *> left = nodes_of(first_), moved = nodes_of(first_->prev);
  for (IlNode *node : moved)
    EXPECT_EQ(left.count(node), 0u) << cgtest::il_print_list(node);
  // The block left behind keeps the sum in a temporary that the moved code reads.
  IlNode *saved = first_->first->next;
  ASSERT_EQ(saved->opcode, 12);
  EXPECT_EQ(saved->operands[0], sum);
  // The moved block opens with its label, so the store to b is its second statement.
  IlNode *moved_store = first_->prev->first->next;
  ASSERT_EQ(moved_store->opcode, 12);
  EXPECT_EQ(moved_store->operands[0]->opcode, 30);
  EXPECT_EQ(moved_store->operands[0]->symbol, saved->symbol);
}

} // namespace
