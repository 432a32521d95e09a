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
    backend_options.opt_level = 3;
    opt_state.level = 3;
  }
  void TearDown() override {
    loop_list_free();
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
    first_ = nullptr;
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
      {"a call in the body",
       [](Unrolling &t) {
         IlSymbol *g = cgtest::declare_procedure("g", 0);
         return t.loop(1, 10, 1, {t.stmt(cgtest::il_node(41, 16, 0, {}, g))});
       }},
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
