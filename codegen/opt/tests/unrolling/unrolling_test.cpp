// Unrolling and block moves on small counted loops, through the IL printer.
#include "opt_fixture.h"

#include "opt/loops.h"
#include "opt/unrolling.h"
#include "wcode/profile.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

class Unrolling : public opttest::OptFixture {
protected:
  void SetUp() override {
    OptFixture::SetUp();
    opt_phases = OptPhases{}; // no CSE left from an end-to-end test before
    backend_options.opt_level = 3;
    opt_state.level = 3;
  }
  void TearDown() override {
    loop_list_free();
    release_procedure();
    OptFixture::TearDown();
  }

public:
  using OptFixture::k;
  using OptFixture::op;
  using OptFixture::stmt;
  // Automatic variables: only the procedure's own stores change them.
  IlSymbol *local(const char *name) {
    IlSymbol *&s = locals_[name];
    if (s == nullptr)
      s = sym_create(name, static_cast<uint16_t>(std::strlen(name)), 5, 4, 1);
    return s;
  }
  IlSymbol *array(const char *name) {
    IlSymbol *&s = locals_[name];
    if (s == nullptr)
      s = sym_create(name, static_cast<uint16_t>(std::strlen(name)), 13, 1024, 6);
    return s;
  }
  IlNode *load(const char *name) { return cgtest::il_node(30, 5, 4, {}, local(name)); }
  IlNode *store(const char *name, IlNode *value) {
    return stmt(cgtest::il_node(12, 5, 4, {value}, local(name)));
  }
  IlNode *inc(IlNode *value, int step) {
    IlNode *n = cgtest::il_node(5, 5, 4, {value});
    n->value1 = step;
    return n;
  }
  // &name[i] for elements of `size` bytes, as the Walk leaves it.
  IlNode *element(const char *name, int size) {
    IlNode *i = load("i");
    IlNode *index = size == 1   ? i
                    : size == 2 ? op(13, i, load("i"))
                                : op(48, k(size == 4 ? 2 : 3, 6), i);
    return cgtest::il_node(94, 4, 4, {index, cgtest::il_node(29, 4, 4, {}, array(name))});
  }
  IlNode *istore(IlNode *value, IlNode *address, int size) {
    return stmt(cgtest::il_node(26, value->data_type, size, {value, address}));
  }
  IlNode *iload(IlNode *address, int size) { return cgtest::il_node(6, 5, size, {address}); }

  // entry; s = 0; i = START | L: BODY; i = i + STEP; if (i + STEP <= END) goto L;
  // AFTER(i + STEP) | ret. The closing test reads the stored value, as CSE leaves it.
  IlBlock *loop(int start, int end, int step, std::vector<IlNode *> body,
                std::function<IlNode *(IlNode *)> after = nullptr) {
    release_procedure();
    label_ = sym_new_label();
    block({entry(), store("s", k(0)), store("i", k(start))});
    IlBlock *b = block({il_new_label_stmt(label_)});
    for (IlNode *s : body)
      il_append_stmt(&b->first, s);
    IlNode *stepped = inc(load("i"), step);
    il_append_stmt(&b->first, store("i", stepped));
    uint8_t relation = step > 0 ? 21 : 19;
    il_append_stmt(&b->first,
                   stmt(cgtest::il_node(9, 16, 0, {op(relation, k(end), stepped, 6, 1)}, label_)));
    if (after)
      il_append_stmt(&b->first, after(stepped));
    block({stmt(cgtest::il_node(31, 16, 0))});
    opt_state.current_proc = first_;
    return first_;
  }
  // entry; s = 0; i = START; if (GUARD) goto X | L: BODY; i = i + STEP;
  // if (i + STEP RELATION BOUND) goto L | X: ret. Without GUARD no test
  // before the loop; BETWEEN goes after the guard.
  IlBlock *guarded(IlNode *start, IlNode *guard, int step, uint8_t relation, IlNode *bound,
                   std::vector<IlNode *> body, std::vector<IlNode *> between = {}) {
    release_procedure();
    label_ = sym_new_label();
    IlSymbol *exit = sym_new_label();
    IlBlock *pre = block({entry(), store("s", k(0)), store("i", start)});
    if (guard != nullptr)
      il_append_stmt(&pre->first, stmt(cgtest::il_node(9, 16, 0, {guard}, exit)));
    for (IlNode *s : between)
      il_append_stmt(&pre->first, s);
    IlBlock *b = block({il_new_label_stmt(label_)});
    for (IlNode *s : body)
      il_append_stmt(&b->first, s);
    IlNode *stepped = inc(load("i"), step);
    il_append_stmt(&b->first, store("i", stepped));
    il_append_stmt(&b->first,
                   stmt(cgtest::il_node(9, 16, 0, {op(relation, bound, stepped, 6, 1)}, label_)));
    block({il_new_label_stmt(exit), stmt(cgtest::il_node(31, 16, 0))});
    opt_state.current_proc = first_;
    return first_;
  }
  IlNode *times(const char *name, int factor) { return op(16, load(name), k(factor)); }
  IlNode *shifted(const char *name, int bits) { return op(48, k(bits, 6), load(name)); }

  // Runs Loop Build and the pass over the first loop; answers the pass's result.
  bool run(IlBlock *first) {
    EXPECT_TRUE(pass_loop_build(first));
    if (loop_list() == nullptr)
      return false;
    bool gone = pass_unrolling(loop_list());
    loop_list_free();
    return gone;
  }
  // The IL as the IL printer shows it, with variables by name and labels as L.
  std::string show(const IlNode *n) const {
    std::string s(wcp::opcode_name(n->opcode));
    if (n->symbol != nullptr) {
      std::string name = n->symbol->name_length ? sym_name_cstr(n->symbol) : "L";
      for (const auto &[known, sym] : locals_)
        if (sym == n->symbol)
          name = known;
      s += "[" + name + "]";
    }
    if (n->opcode == 27 || n->opcode == 5)
      s += "#" + std::to_string(n->value1);
    if (n->opcode == 29 && n->value2 != 0) // the offset from the symbol
      s += "+" + std::to_string(n->value2);
    for (int i = 0; i < n->operand_count; ++i)
      s += (i ? "," : "(") + show(n->operands[i]) + (i + 1 == n->operand_count ? ")" : "");
    return s;
  }
  std::string show_block(const IlBlock *b) const {
    std::string out;
    for (const IlNode *s = b->first; s != nullptr; s = s->next)
      out += show(s) + "\n";
    return out;
  }
  std::string text(IlBlock *first) const {
    std::string out;
    for (IlBlock *b = first; b != nullptr; b = b->next)
      out += show_block(b) + "--\n";
    return out;
  }
  static int count(const std::string &text, const std::string &what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
      ++n;
    return n;
  }
  int blocks(IlBlock *first) const {
    int n = 0;
    for (IlBlock *b = first; b != nullptr; b = b->next)
      ++n;
    return n;
  }
  // s = s + i * a: six nodes; with the counter's three, a body of size 9.
  IlNode *sum_of_products() { return store("s", op(13, load("s"), op(16, load("i"), load("a")))); }
  // s = s + a: four nodes, the counter not read.
  IlNode *sum() { return store("s", op(13, load("s"), load("a"))); }

  std::map<std::string, IlSymbol *> locals_;
  IlSymbol *label_ = nullptr;
};

TEST_F(Unrolling, ATenTripLoopOfSizeNineDisappears) {
  IlBlock *first = loop(1, 10, 1, {sum_of_products()});
  ASSERT_TRUE(run(first));
  std::string after = text(first);
  // One block less; no label and no jump left where the loop was.
  EXPECT_EQ(blocks(first), 2) << after;
  EXPECT_EQ(count(after, "jt"), 0) << after;
  EXPECT_EQ(count(after, "label"), 0) << after;
  // Ten products, each with its own update of the counter it reads.
  EXPECT_EQ(count(after, "mul("), 10) << after;
  EXPECT_EQ(count(after, "store[i]"), 11) << after;
}

// Trips and body size decide: complete when 100 / size covers the trips,
// else the largest factor up to 50 / size with the rest peeled off.
TEST_F(Unrolling, TripsAndSizeChooseCompleteOrPartial) {
  struct Row {
    const char *what;
    int end;
    bool reads_counter; // body of size 9 reading i, else of size 7 not reading it
    bool gone;
    int in_loop;   // body copies in the loop
    int peeled;    // copies before it
    int increment; // of the loop's counter store
  };
  const Row rows[] = {
      {"10 trips of size 9", 10, true, true, 0, 10, 1},
      {"11 trips of size 9 (100 / 9 = 11)", 11, true, true, 0, 11, 1},
      {"12 trips of size 9: factor 4", 12, true, false, 4, 0, 1},
      {"100 trips of size 9: factor 5", 100, true, false, 5, 0, 1},
      {"97 trips of size 9: factor 4, one peeled", 97, true, false, 4, 1, 1},
      {"14 trips of size 7 (100 / 7 = 14)", 14, false, true, 0, 14, 14},
      {"100 trips of size 7: factor 5", 100, false, false, 5, 0, 5},
      {"97 trips of size 7: factor 6, one peeled", 97, false, false, 6, 1, 6},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.what);
    IlBlock *first = loop(1, row.end, 1, {row.reads_counter ? sum_of_products() : sum()});
    IlBlock *header = first->next;
    EXPECT_EQ(run(first), row.gone);
    std::string after = text(first);
    const char *copy = row.reads_counter ? "mul(" : "store[s](add(";
    if (row.gone) {
      EXPECT_EQ(blocks(first), 2) << after;
      EXPECT_EQ(count(text(first), copy), row.peeled) << after;
      continue;
    }
    ASSERT_EQ(blocks(first), 3) << after;
    std::string pre = show_block(first);
    std::string body = show_block(header);
    EXPECT_EQ(count(pre, copy), row.peeled) << after;
    EXPECT_EQ(count(body, copy), row.in_loop) << after;
    EXPECT_EQ(count(body, "store[i]"), row.reads_counter ? row.in_loop : 1) << after;
    // The closing test reads the last update.
    EXPECT_EQ(count(body, "addi#" + std::to_string(row.increment) + "(load[i])"),
              (row.reads_counter ? row.in_loop : 1) + 1)
        << after;
  }
}

// a[i] = b[i] and a[i] = 0 for i = 1 to 100 become one call of the element
// size times 100 bytes from element 1; the counter ends at 101.
TEST_F(Unrolling, CopyAndFillLoopsBecomeOneCall) {
  struct Row {
    int size;
    bool copy;
    const char *call;
  };
  const Row rows[] = {
      {1, true, "eval(call[__memcpy](const#100,addr[b]+1,addr[a]+1))"},
      {2, true, "eval(call[__memcpy](const#200,addr[b]+2,addr[a]+2))"},
      {4, true, "eval(call[__memcpy](const#400,addr[b]+4,addr[a]+4))"},
      {8, true, "eval(call[__memcpy](const#800,addr[b]+8,addr[a]+8))"},
      {1, false, "eval(call[__memset](const#100,const#0,addr[a]+1))"},
      {2, false, "eval(call[__memset](const#200,const#0,addr[a]+2))"},
      {4, false, "eval(call[__memset](const#400,const#0,addr[a]+4))"},
      {8, false, "eval(call[__memset](const#800,const#0,addr[a]+8))"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.call);
    IlNode *value = row.copy ? iload(element("b", row.size), row.size) : k(0, 5, row.size);
    IlBlock *first =
        loop(1, 100, 1, {istore(value, element("a", row.size), row.size)},
             [&](IlNode *stepped) { return stmt(cgtest::il_node(31, 5, 4, {stepped})); });
    ASSERT_TRUE(run(first));
    std::string after = text(first);
    EXPECT_EQ(blocks(first), 2) << after;
    EXPECT_EQ(count(after, row.call), 1) << after;
    // The counter's exit value is stored, and what follows the loop reads it.
    EXPECT_EQ(count(after, "store[i](const#101)"), 1) << after;
    EXPECT_EQ(count(after, "ret(const#101)"), 1) << after;
    EXPECT_EQ(count(after, "istore"), 0) << after;
  }
}

TEST_F(Unrolling, ADescendingCopyStartsAtTheLowestElement) {
  IlBlock *first = loop(100, 1, -1, {istore(iload(element("b", 4), 4), element("a", 4), 4)});
  ASSERT_TRUE(run(first));
  std::string after = text(first);
  EXPECT_EQ(count(after, "eval(call[__memcpy](const#400,addr[b]+4,addr[a]+4))"), 1) << after;
  EXPECT_EQ(count(after, "store[i](const#0)"), 1) << after;
}

// Fills whose elements do not repeat one byte, and copies within one array,
// stay stores (unrolled, not moved).
TEST_F(Unrolling, NoBlockMoveWhereBytesWouldDiffer) {
  struct Row {
    const char *what;
    std::function<IlNode *(Unrolling &)> store;
  };
  const Row rows[] = {
      {"a[i] = 5", [](Unrolling &t) { return t.istore(t.k(5), t.element("a", 4), 4); }},
      {"a[i] = 0x102 in 2 bytes",
       [](Unrolling &t) { return t.istore(t.k(0x102, 5, 2), t.element("a", 2), 2); }},
      {"a[i] = x in 4 bytes",
       [](Unrolling &t) { return t.istore(t.load("x"), t.element("a", 4), 4); }},
      {"a[i] = a[i] (one array)",
       [](Unrolling &t) { return t.istore(t.iload(t.element("a", 4), 4), t.element("a", 4), 4); }},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.what);
    IlBlock *first = loop(1, 100, 1, {row.store(*this)});
    run(first);
    std::string after = text(first);
    EXPECT_EQ(count(after, "call"), 0) << after;
    EXPECT_GE(count(after, "istore"), 2) << after;
  }
}

TEST_F(Unrolling, AByteFillTakesAVariable) {
  IlBlock *first = loop(1, 100, 1, {istore(load("x"), element("a", 1), 1)});
  ASSERT_TRUE(run(first));
  EXPECT_EQ(count(text(first), "eval(call[__memset](const#100,load[x],addr[a]+1))"), 1)
      << text(first);
}

// Loops the pass leaves exactly as they are.
TEST_F(Unrolling, LoopsLeftAlone) {
  struct Row {
    const char *what;
    std::function<IlBlock *(Unrolling &)> make;
  };
  const Row rows[] = {
      {"a counter stepping by 0", [](Unrolling &t) { return t.loop(1, 10, 0, {t.sum()}); }},
      {"a header entered from two blocks",
       [](Unrolling &t) {
         // entry ... if (c) goto L | M: s = 5 | L: the loop
         IlBlock *first = t.loop(1, 10, 1, {t.sum()});
         il_append_stmt(&first->first, t.stmt(cgtest::il_node(9, 16, 0, {t.load("c")}, t.label_)));
         IlBlock *m = il_new_block();
         il_append_stmt(&m->first, il_new_label_stmt(sym_new_label()));
         il_append_stmt(&m->first, t.store("s", t.k(5)));
         m->next = first->next;
         m->prev = first;
         first->next->prev = m;
         first->next = m;
         return first;
       }},
      {"a second jump back from a later block",
       [](Unrolling &t) {
         IlBlock *first = t.loop(1, 10, 1, {t.sum()});
         IlBlock *later = il_new_block();
         il_append_stmt(&later->first, il_new_label_stmt(sym_new_label()));
         il_append_stmt(&later->first, t.stmt(cgtest::il_node(9, 16, 0, {t.load("c")}, t.label_)));
         IlBlock *header = first->next;
         later->next = header->next;
         later->prev = header;
         header->next->prev = later;
         header->next = later;
         return first;
       }},
      {"a bound that is not a constant",
       [](Unrolling &t) {
         IlBlock *first = t.loop(1, 10, 1, {t.sum()});
         IlNode *jump = first->next->first->prev;
         IlNode *bound = jump->operands[0]->operands[0];
         jump->operands[0]->operands[0] = t.load("n");
         ++jump->operands[0]->operands[0]->use_count;
         il_release_node(bound, true);
         return first;
       }},
      {"a start that is not a constant",
       [](Unrolling &t) {
         IlBlock *first = t.loop(1, 10, 1, {t.sum()});
         IlNode *start = il_last_stmt(first->first);
         il_release_node(start->operands[0], true);
         start->operands[0] = t.load("n");
         ++start->operands[0]->use_count;
         return first;
       }},
      {"a counter whose address is taken",
       [](Unrolling &t) {
         return t.loop(1, 10, 1,
                       {t.store("p", cgtest::il_node(29, 4, 4, {}, t.local("i"))), t.sum()});
       }},
      {"a bottom-tested loop that would run once past its end",
       [](Unrolling &t) { return t.loop(5, 1, 1, {t.sum()}); }},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.what);
    IlBlock *first = row.make(*this);
    std::string before = text(first);
    EXPECT_FALSE(run(first));
    EXPECT_EQ(text(first), before);
  }
}

// Calls in the body count once each; a call of an unknown routine costs the
// partial size 50 more (or twice the size where the processor lacks feature
// 0x08), and during the inline pre-pass 100 for complete unrolling.
TEST_F(Unrolling, CallsInTheBodyCountOnceAndCostMoreInPartialUnrolling) {
  struct Row {
    const char *what;
    int trips;
    uint8_t processor;
    bool prepass;
    bool gone;
    int in_loop; // calls left in the loop
    int before;  // calls before it
  };
  const Row rows[] = {
      {"10 trips: unrolled completely, ten calls", 10, 1, false, true, 0, 10},
      {"100 trips: the call's 50 leave no factor", 100, 1, false, false, 1, 0},
      {"100 trips, doubled size 8: factor 5", 100, 2, false, false, 5, 0},
      {"10 trips in the inline pre-pass: a call counts 100", 10, 1, true, false, 1, 0},
  };
  IlSymbol *g = cgtest::declare_procedure("g", 0);
  for (const Row &row : rows) {
    SCOPED_TRACE(row.what);
    backend_options.processor_model = row.processor;
    opt_state.pass_flags = row.prepass ? OPT_INLINE_PREPASS : 0;
    IlBlock *first = loop(1, row.trips, 1, {stmt(cgtest::il_node(41, 16, 0, {}, g))});
    IlBlock *header = first->next;
    EXPECT_EQ(run(first), row.gone);
    backend_options.processor_model = 1;
    opt_state.pass_flags = 0;
    std::string after = text(first);
    if (row.gone) {
      EXPECT_EQ(blocks(first), 2) << after;
      EXPECT_EQ(count(after, "icall[g]"), row.before) << after;
      EXPECT_EQ(count(after, "store[i](addi#10(load[i]))"), 1) << after;
      continue;
    }
    EXPECT_EQ(count(show_block(first), "icall[g]"), row.before) << after;
    EXPECT_EQ(count(show_block(header), "icall[g]"), row.in_loop) << after;
  }
}

// Run-time bounds behind the test that skips the loop: unrolled by a factor
// that divides every trip count (a power of two the bounds are multiples
// of), never with a remainder; otherwise left alone.
TEST_F(Unrolling, RunTimeTripCountsUnrollByAFactorOfEveryCount) {
  struct Row {
    const char *what;
    std::function<IlBlock *(Unrolling &)> make;
    int factor; // 0: left alone
    int increment;
  };
  const Row rows[] = {
      {"for i = 0 while i < n*4 (skipped when 0 >= n*4)",
       [](Unrolling &t) {
         return t.guarded(t.k(0), t.op(19, t.times("n", 4), t.k(0)), 1, 22, t.times("n", 4),
                          {t.sum()});
       },
       4, 4},
      {"bound n << 3, skipped when n << 3 <= 0",
       [](Unrolling &t) {
         return t.guarded(t.k(0), t.op(21, t.k(0), t.shifted("n", 3)), 1, 22, t.shifted("n", 3),
                          {t.sum()});
       },
       4, 4},
      {"step 2 below n*8: trips a multiple of 4",
       [](Unrolling &t) {
         return t.guarded(t.k(0), t.op(19, t.times("n", 8), t.k(0)), 2, 22, t.times("n", 8),
                          {t.sum()});
       },
       4, 8},
      {"down from n*4 - 1 to 0",
       [](Unrolling &t) {
         return t.guarded(t.inc(t.times("n", 4), -1), t.op(22, t.k(0), t.inc(t.times("n", 4), -1)),
                          -1, 19, t.k(0), {t.sum()});
       },
       4, -4},
      {"the bound read from a variable stored before the test",
       [](Unrolling &t) {
         IlBlock *first =
             t.guarded(t.k(0), t.op(19, t.load("m"), t.k(0)), 1, 22, t.load("m"), {t.sum()});
         il_insert_before(t.store("m", t.times("n", 4)), first->first->next);
         return first;
       },
       4, 4},
      {"below n*4 + 1: no power of two divides every count",
       [](Unrolling &t) {
         return t.guarded(t.k(0), t.op(19, t.inc(t.times("n", 4), 1), t.k(0)), 1, 22,
                          t.inc(t.times("n", 4), 1), {t.sum()});
       },
       0, 0},
      {"below n*3",
       [](Unrolling &t) {
         return t.guarded(t.k(0), t.op(19, t.times("n", 3), t.k(0)), 1, 22, t.times("n", 3),
                          {t.sum()});
       },
       0, 0},
      {"no test before the loop (it runs once when n*4 is 0)",
       [](Unrolling &t) { return t.guarded(t.k(0), nullptr, 1, 22, t.times("n", 4), {t.sum()}); },
       0, 0},
      {"a test against another bound",
       [](Unrolling &t) {
         return t.guarded(t.k(0), t.op(19, t.times("n", 8), t.k(0)), 1, 22, t.times("n", 4),
                          {t.sum()});
       },
       0, 0},
      {"a test that lets one trip too many in (0 > n*4)",
       [](Unrolling &t) {
         return t.guarded(t.k(0), t.op(20, t.times("n", 4), t.k(0)), 1, 22, t.times("n", 4),
                          {t.sum()});
       },
       0, 0},
      {"n stored between the test and the loop",
       [](Unrolling &t) {
         return t.guarded(t.k(0), t.op(19, t.times("n", 4), t.k(0)), 1, 22, t.times("n", 4),
                          {t.sum()}, {t.store("n", t.load("a"))});
       },
       0, 0},
      {"n stored in the loop",
       [](Unrolling &t) {
         return t.guarded(t.k(0), t.op(19, t.times("n", 4), t.k(0)), 1, 22, t.times("n", 4),
                          {t.sum(), t.store("n", t.load("a"))});
       },
       0, 0},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.what);
    IlBlock *first = row.make(*this);
    IlBlock *header = first->next;
    std::string before = text(first);
    EXPECT_FALSE(run(first));
    std::string after = text(first);
    if (row.factor == 0) {
      EXPECT_EQ(after, before);
      continue;
    }
    ASSERT_EQ(blocks(first), 3) << after;
    EXPECT_EQ(count(show_block(first), "store[s](add("), 0) << after; // nothing peeled
    EXPECT_EQ(count(show_block(header), "store[s](add("), row.factor) << after;
    EXPECT_EQ(count(show_block(header), "store[i](addi#" + std::to_string(row.increment) + "("), 1)
        << after;
  }
}

// Copies and fills up to a run-time bound behind the skipping test become one
// call whose length is computed before it; the counter ends one step past the
// bound.
TEST_F(Unrolling, RunTimeCopiesAndFillsBecomeOneCall) {
  struct Row {
    const char *what;
    std::function<IlBlock *(Unrolling &)> make;
    const char *call; // null: left alone
    const char *exit;
  };
  const Row rows[] = {
      {"a[i] = b[i] for i = 1 to n",
       [](Unrolling &t) {
         return t.guarded(t.k(1), t.op(20, t.load("n"), t.k(1)), 1, 21, t.load("n"),
                          {t.istore(t.iload(t.element("b", 4), 4), t.element("a", 4), 4)});
       },
       "eval(call[__memcpy](mul(const#4,load[n]),addr[b]+4,addr[a]+4))",
       "store[i](addi#1(load[n]))"},
      {"a[i] = 0 for i = 3 to n (bytes)",
       [](Unrolling &t) {
         return t.guarded(t.k(3), t.op(20, t.load("n"), t.k(3)), 1, 21, t.load("n"),
                          {t.istore(t.k(0, 5, 1), t.element("a", 1), 1)});
       },
       "eval(call[__memset](addi#-2(load[n]),const#0,addr[a]+3))", "store[i](addi#1(load[n]))"},
      {"a[i] = b[i] for i = n down to 0",
       [](Unrolling &t) {
         return t.guarded(t.load("n"), t.op(22, t.k(0), t.load("n")), -1, 19, t.k(0),
                          {t.istore(t.iload(t.element("b", 2), 2), t.element("a", 2), 2)});
       },
       "eval(call[__memcpy](mul(const#2,addi#1(load[n])),addr[b],addr[a]))", "store[i](const#-1)"},
      {"a[i] = b[i] for i = m to n",
       [](Unrolling &t) {
         return t.guarded(t.load("m"), t.op(20, t.load("n"), t.load("m")), 1, 21, t.load("n"),
                          {t.istore(t.iload(t.element("b", 4), 4), t.element("a", 4), 4)});
       },
       "eval(call[__memcpy](mul(const#4,addi#1(sub(load[m],load[n]))),aadd(mul(const#4,load[m]),"
       "addr[b]),aadd(mul(const#4,load[m]),addr[a])))",
       "store[i](addi#1(load[n]))"},
      {"without the test: a loop of one trip at a time",
       [](Unrolling &t) {
         return t.guarded(t.k(1), nullptr, 1, 21, t.load("n"),
                          {t.istore(t.iload(t.element("b", 4), 4), t.element("a", 4), 4)});
       },
       nullptr, nullptr},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.what);
    IlBlock *first = row.make(*this);
    std::string before = text(first);
    bool gone = run(first);
    std::string after = text(first);
    if (row.call == nullptr) {
      EXPECT_FALSE(gone);
      EXPECT_EQ(after, before);
      continue;
    }
    EXPECT_TRUE(gone);
    EXPECT_EQ(blocks(first), 2) << after;
    EXPECT_EQ(count(after, row.call), 1) << after;
    EXPECT_EQ(count(after, row.exit), 1) << after;
    EXPECT_EQ(count(after, "istore"), 0) << after;
  }
}

// A pointer from one address of an array to another: the trips are known.
TEST_F(Unrolling, AddressBoundsOfOneSymbolGiveAConstantTripCount) {
  struct Row {
    const char *what;
    int last;        // the pointer's bound: &w + LAST
    const char *end; // the symbol of the bound
    bool gone;
    int copies; // of the body, in the loop or before it
  };
  const Row rows[] = {
      {"&w[2] to &w[11] by 4: ten trips, unrolled completely", 44, "w", true, 10},
      {"&w[2] to &w[101] by 4: a hundred, by a factor of 5", 404, "w", false, 5},
      {"a bound in another array", 44, "v", false, 1},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.what);
    release_procedure();
    label_ = sym_new_label();
    auto address = [&](const char *name, int offset) {
      IlNode *a = cgtest::il_node(29, 4, 4, {}, array(name));
      a->value2 = offset;
      return a;
    };
    IlSymbol *p = sym_create("p", 1, 4, 4, 1);
    locals_["p"] = p;
    auto load_p = [&] { return cgtest::il_node(30, 4, 4, {}, p); };
    block({entry(), stmt(cgtest::il_node(12, 4, 4, {address("w", 8)}, p))});
    IlBlock *b = block({il_new_label_stmt(label_)});
    il_append_stmt(&b->first, istore(op(13, iload(load_p(), 4), load("a")), load_p(), 4));
    IlNode *stepped = cgtest::il_node(5, 4, 4, {load_p()});
    stepped->value1 = 4;
    il_append_stmt(&b->first, stmt(cgtest::il_node(12, 4, 4, {stepped}, p)));
    il_append_stmt(&b->first,
                   stmt(cgtest::il_node(
                       9, 16, 0, {op(21, address(row.end, row.last), stepped, 6, 1)}, label_)));
    il_append_stmt(&b->first, stmt(cgtest::il_node(31, 4, 4, {stepped})));
    block({stmt(cgtest::il_node(31, 16, 0))});
    opt_state.current_proc = first_;
    std::string before = text(first_);
    IlBlock *first = first_;
    EXPECT_EQ(run(first), row.gone);
    std::string after = text(first);
    EXPECT_EQ(count(after, "istore"), row.copies) << after;
    if (row.gone) { // each copy steps the pointer; what follows reads the last step
      EXPECT_EQ(count(after, "store[p](addi#4(load[p]))"), 10) << after;
      EXPECT_EQ(count(after, "ret(addi#4(load[p]))"), 1) << after;
    }
    if (std::string(row.end) != "w") {
      EXPECT_EQ(after, before);
    }
  }
}

// Counters of 1 and 2 bytes stepped through a narrowing conversion: only
// with constant bounds that keep every value and the exit value in size.
TEST_F(Unrolling, NarrowCountersNeedBoundsThatFitTheirSize) {
  struct Row {
    const char *what;
    int size, start, end, step;
    int copies; // of the body with its narrowed step; 0: left alone
    int blocks;
  };
  const Row rows[] = {
      {"2 bytes, -50 to 49: by a factor of 5", 2, -50, 49, 1, 5, 3},
      {"1 byte, 100 down to 82 by 3: completely", 1, 100, 82, -3, 7, 2},
      {"1 byte, 120 to 126 by 3: the exit value 129 does not fit", 1, 120, 126, 3, 0, 3},
      {"1 byte, 0 to 200: the bound does not fit", 1, 0, 200, 1, 0, 3},
      {"2 bytes, 32760 to 32767: the exit value does not fit", 2, 32760, 32767, 1, 0, 3},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.what);
    release_procedure();
    label_ = sym_new_label();
    IlSymbol *c = sym_create("c", 1, 5, row.size, 1);
    locals_["c"] = c;
    auto widened = [&] { return op(65, cgtest::il_node(30, 5, row.size, {}, c)); };
    block({entry(), store("s", k(0)),
           stmt(cgtest::il_node(12, 5, row.size, {k(row.start, 5, row.size)}, c))});
    IlBlock *b = block({il_new_label_stmt(label_)});
    il_append_stmt(&b->first, store("s", op(13, load("s"), widened())));
    IlNode *narrowed = op(65, inc(widened(), row.step), nullptr, 5, row.size);
    il_append_stmt(&b->first, stmt(cgtest::il_node(12, 5, row.size, {narrowed}, c)));
    il_append_stmt(
        &b->first,
        stmt(cgtest::il_node(
            9, 16, 0, {op(row.step > 0 ? 21 : 19, k(row.end), op(65, narrowed), 6, 1)}, label_)));
    block({stmt(cgtest::il_node(31, 16, 0))});
    opt_state.current_proc = first_;
    IlBlock *first = first_;
    std::string before = text(first);
    run(first);
    std::string after = text(first);
    EXPECT_EQ(blocks(first), row.blocks) << after;
    if (row.copies == 0) {
      EXPECT_EQ(after, before);
      continue;
    }
    EXPECT_EQ(count(after, "store[s](add("), row.copies) << after;
    // The walk after unrolling steps c in its own width where the stepped
    // value is not read again.
    const std::string by = std::to_string(row.step);
    EXPECT_EQ(count(after, "store[c](cvt(addi#" + by + "(cvt(load[c]))))") +
                  count(after, "store[c](addi#" + by + "(load[c]))"),
              row.copies)
        << after;
  }
}

// The counter's value after a completely unrolled loop is its exit value.
TEST_F(Unrolling, TheCounterAfterACompleteUnrollingHoldsItsExitValue) {
  IlBlock *first = loop(2, 20, 3, {sum()}, [&](IlNode *stepped) {
    return stmt(cgtest::il_node(31, 5, 4, {stepped}));
  });
  ASSERT_TRUE(run(first));
  std::string after = text(first);
  // 2, 5, ... 20: seven trips; one update by 21 leaves i at 23.
  EXPECT_EQ(count(after, "store[s](add("), 7) << after;
  EXPECT_EQ(count(after, "addi#21(load[i])"), 2) << after;
}

} // namespace
