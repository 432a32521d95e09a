// Call edges of kept procedures: removal from both sides and message 31.
#include "cgtest/support.h"

#include "driver/messages.h"
#include "symbols/pool.h"
#include "symbols/symbol.h"
#include "wcode/build.h"

#include <gtest/gtest.h>

#include <functional>
#include <list>
#include <string>
#include <vector>

namespace {

// Builds small call graphs by hand and checks how edge cells leave them. A call is held as two
// separate cells, one in the caller's callees and one in the callee's callers, so a removal can
// touch one side or both. The helpers declare procedures, link them and turn a list back into
// symbols to compare. Set-up has to run first, since symbols, kept procedures and cells are made
// directly, without opening a unit.
class Edges : public ::testing::Test {
protected:
  void SetUp() override {
    cgtest::reset_all();
    fake.install();
    pool_init();
    sym_init();
    msg_set_source_name("u.pli");
  }
  void TearDown() override { cgtest::reset_all(); }

  KeptProc *proc(uint32_t number, const std::string &name) {
    names.push_back(name);
    SymDeclaration d;
    d.number = number;
    d.name = names.back().c_str();
    d.name_length = static_cast<uint16_t>(name.size());
    d.storage_class = 12;
    d.data_type = 14;
    IlSymbol *s = sym_declare(d);
    // A non-fatal check, because an ASSERT returns without a value and cannot stand in a function
    // that returns a pointer.
    EXPECT_NE(s->proc(), nullptr);
    return kept_proc_new(s);
  }
  static void add(EdgeCell **list, KeptProc *other, int32_t count) {
    auto *c = static_cast<EdgeCell *>(pool_class_alloc(edge_cell_class()));
    c->procedure = other->symbol;
    c->count = count;
    // New cells go in at the head, so a list reads newest first: after edge(a, c) and edge(a, b),
    // the callees of a are b, c.
    c->next = *list;
    *list = c;
  }
  // caller calls callee `count` times.
  static void edge(KeptProc *caller, KeptProc *callee, int32_t count = 1) {
    add(&caller->callees, callee, count);
    // The call count is kept in the callee cell; the caller cell carries 0.
    add(&callee->callers, caller, 0);
  }
  static std::vector<IlSymbol *> of(const EdgeCell *list) {
    std::vector<IlSymbol *> out;
    for (; list != nullptr; list = list->next)
      out.push_back(list->procedure);
    return out;
  }
  std::string capture(const std::function<void()> &body) {
    ::testing::internal::CaptureStdout();
    body();
    std::fflush(stdout);
    return ::testing::internal::GetCapturedStdout();
  }

  cgtest::RecordingServices fake;
  // A list keeps its strings in place as it grows, so the c_str() pointers given to the
  // declarations stay valid.
  std::list<std::string> names;
};

TEST_F(Edges, RemoveTakesOnlyTheNamedCell) {
  KeptProc *a = proc(1, "a"), *b = proc(2, "b"), *c = proc(3, "c");
  edge(a, c);
  edge(b, c);
  edge(a, b);
  edge_remove_caller(a->symbol, c->symbol);
  EXPECT_EQ(of(c->callers), std::vector<IlSymbol *>{b->symbol});
  EXPECT_EQ(of(a->callees), (std::vector<IlSymbol *>{b->symbol, c->symbol})); // one side only
  edge_remove_callee(c->symbol, a->symbol);
  EXPECT_EQ(of(a->callees), std::vector<IlSymbol *>{b->symbol});
  edge_remove_callee(c->symbol, a->symbol); // no such cell: nothing changes
  EXPECT_EQ(of(a->callees), std::vector<IlSymbol *>{b->symbol});
  PoolClass *cls = edge_cell_class();
  // The head is the cell freed last, so the next allocation must return this same address.
  void *freed = cls->free_head;
  ASSERT_NE(freed, nullptr); // cells go back to their free list
  EXPECT_EQ(pool_class_alloc(cls), freed);
}

TEST_F(Edges, DroppingAListClearsBothSides) {
  KeptProc *a = proc(1, "a"), *b = proc(2, "b"), *c = proc(3, "c");
  edge(a, c, 2);
  edge(b, c);
  edge(c, b);
  // b and c call each other. Dropping the callers of c must take c out of b's callees but leave
  // the opposite call, c to b, on both sides.
  kept_proc_drop_callers(c, 0);
  EXPECT_EQ(c->callers, nullptr);
  EXPECT_EQ(a->callees, nullptr);
  EXPECT_EQ(of(b->callees), std::vector<IlSymbol *>{}); // b called c only
  EXPECT_EQ(of(c->callees), std::vector<IlSymbol *>{b->symbol});
  kept_proc_drop_callees(c, 0);
  EXPECT_EQ(c->callees, nullptr);
  EXPECT_EQ(b->callers, nullptr);
  EXPECT_EQ(msg_final_severity(), 0u);
}

TEST_F(Edges, RefusedRequestedInliningIsReportedPerCaller) {
  struct Case {
    bool requested;
    uint32_t flags;
    int lines;
  } cases[] = {{true, DROP_REPORT_REFUSED, 2}, {false, DROP_REPORT_REFUSED, 0}, {true, 0, 0}};
  for (const Case &k : cases) {
    // Each case starts from fresh tables, so the names and numbers can be declared again and the
    // severity starts at 0.
    SetUp();
    KeptProc *a = proc(1, "alpha"), *b = proc(2, "beta"), *c = proc(3, "gamma");
    edge(a, c);
    edge(b, c);
    // The report needs both this bit on the callee and the flag in the drop call; with either one
    // missing, no line is printed.
    if (k.requested)
      proc_set_flags(c->symbol->proc(), 0x400);
    std::string out = capture([&] { kept_proc_drop_callers(c, k.flags); });
    int lines = 0;
    for (char ch : out)
      lines += ch == '\n';
    EXPECT_EQ(lines, k.lines) << out;
    EXPECT_EQ(a->callees, nullptr);
    if (k.lines > 0) {
      EXPECT_NE(out.find("4031"), std::string::npos) << out;
      EXPECT_NE(out.find("Procedure gamma could not be inlined into beta."), std::string::npos)
          << out;
      EXPECT_NE(out.find("Procedure gamma could not be inlined into alpha."), std::string::npos)
          << out;
      EXPECT_EQ(msg_final_severity(), 4u);
    }
    TearDown();
  }
}

} // namespace
