// Inlining on kept procedures: the call graph's edge cells, the size limits
// of candidates, and whole units built through Build Procedure with the
// back end's own transforms.
#include "opt_fixture.h"

#include "driver/options.h"
#include "opt/lists.h"
#include "opt/tree_utils.h"
#include "symbols/symbol.h"
#include "wcode/build.h"
#include "wcode/inlining.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <map>
#include <string>
#include <vector>

namespace {

int cells(const EdgeCell *list) {
  int n = 0;
  for (; list != nullptr; list = list->next)
    ++n;
  return n;
}

const EdgeCell *cell_of(const EdgeCell *list, const IlSymbol *procedure) {
  for (; list != nullptr; list = list->next)
    if (list->procedure == procedure)
      return list;
  return nullptr;
}

class InliningGraph : public opttest::OptFixture {
protected:
  void SetUp() override {
    OptFixture::SetUp();
    build_reset();
    backend_options.keep_procedures = true;
    backend_options.opt_level = 3;
  }
  void TearDown() override {
    build_reset();
    inlining_reset();
    OptFixture::TearDown();
  }
  IlSymbol *procedure(const char *name, uint8_t storage_class = 10) {
    IlSymbol *p = cgtest::declare_procedure(name, 31);
    p->storage_class = storage_class;
    return p;
  }
};

TEST_F(InliningGraph, CallsAreRecordedOnBothSidesOnce) {
  IlSymbol *caller = procedure("caller");
  IlSymbol *callee = procedure("callee", 12);
  inl_record_call(caller, callee);
  inl_record_call(caller, callee);
  ASSERT_NE(caller->proc()->kept, nullptr); // made on first need
  ASSERT_NE(callee->proc()->kept, nullptr);
  KeptProc *from = caller->proc()->kept;
  KeptProc *to = callee->proc()->kept;
  ASSERT_EQ(cells(from->callees), 1);
  EXPECT_EQ(cell_of(from->callees, callee)->count, 2);
  ASSERT_EQ(cells(to->callers), 1);
  EXPECT_NE(cell_of(to->callers, caller), nullptr);
  EXPECT_EQ(from->callers, nullptr);
  EXPECT_EQ(to->callees, nullptr);

  // A new cell goes first; a known one is found again.
  IlSymbol *other = procedure("other", 14);
  inl_record_call(caller, other);
  EXPECT_EQ(from->callees->procedure, other);
  EXPECT_EQ(inl_edge_cell(&from->callees, callee), cell_of(from->callees, callee));
  EXPECT_EQ(cells(from->callees), 2);

  // Dropping the callee's callers removes the caller's cell as well.
  kept_proc_drop_callers(to, 0);
  EXPECT_EQ(to->callers, nullptr);
  EXPECT_EQ(cell_of(from->callees, callee), nullptr);
  EXPECT_EQ(cells(from->callees), 1);
}

TEST_F(InliningGraph, CallsThatAreNotRecorded) {
  struct Case {
    const char *what;
    uint8_t storage_class;
    uint32_t flags;    // of the callee
    int32_t kept_size; // -1: no record yet
    bool self;
  };
  const Case cases[] = {
      {"external routine", 11, 0, -1, false},
      {"data", 6, 0, -1, false},
      {"itself", 10, 0, -1, true},
      {"never to be inlined (finished)", 10, PROC_COMPILED, -1, false},
      {"kept, not a candidate", 10, 0, 40, false},
  };
  for (const Case &c : cases) {
    build_reset();
    IlSymbol *caller = procedure(("caller_" + std::to_string(c.storage_class)).c_str());
    IlSymbol *callee = c.self ? caller : procedure("callee", c.storage_class);
    if (callee->proc() != nullptr)
      proc_set_flags(callee->proc(), c.flags);
    if (c.kept_size >= 0)
      kept_proc_new(callee)->size = c.kept_size;
    inl_record_call(caller, callee);
    const KeptProc *k = caller->proc()->kept;
    EXPECT_TRUE(k == nullptr || k->callees == nullptr) << c.what;
  }
  // A kept candidate is recorded.
  build_reset();
  IlSymbol *caller = procedure("caller");
  IlSymbol *callee = procedure("callee");
  kept_proc_new(callee)->size = 40;
  proc_set_flags(callee->proc(), PROC_CANDIDATE);
  inl_record_call(caller, callee);
  EXPECT_EQ(cells(caller->proc()->kept->callees), 1);
}

TEST_F(InliningGraph, SizeLimitsOfCandidates) {
  struct Case {
    uint8_t storage_class;
    uint32_t attributes;
    uint16_t inline_limit;
    int32_t size;
    bool stays;
  };
  const Case cases[] = {
      {10, 0, 0, 99, true},    {10, 0, 0, 100, false},    {12, 0, 0, 249, true},
      {12, 0, 0, 250, false},  {10, 0x80, 0, 2499, true}, {10, 0x80, 0, 2500, false},
      {10, 0, 120, 119, true}, {10, 0, 120, 120, false},  {12, 0, 120, 200, true},
      {10, 0, 50, 80, true}, // the class limit still holds
  };
  for (const Case &c : cases) {
    build_reset();
    backend_options.inline_limit = c.inline_limit;
    IlSymbol *p = procedure("p", c.storage_class);
    p->attributes = c.attributes;
    EXPECT_EQ(inl_within_size_limits(p, c.size), c.stays)
        << int(c.storage_class) << " attributes " << c.attributes << " limit " << c.inline_limit
        << " size " << c.size;
    // The same check ends an inlining round: a caller that grew too large
    // is no longer a candidate and loses its callers.
    KeptProc *k = kept_proc_new(p);
    k->size = c.size;
    proc_set_flags(p->proc(), PROC_CANDIDATE);
    IlSymbol *q = procedure("q");
    inl_record_call(q, p);
    ASSERT_NE(k->callers, nullptr);
    inl_inline_calls(p, q);
    EXPECT_EQ((proc_flag_word(p->proc()) & PROC_CANDIDATE) != 0, c.stays) << c.size;
    EXPECT_EQ(k->callers == nullptr, !c.stays) << c.size;
  }
}

TEST_F(InliningGraph, ANestedProcedureWaitsForTheProcedureEnclosingIt) {
  // Only the nested procedure is kept: while outer is unfinished there is no
  // procedure to finish (message 17), never inner ahead of the frame it
  // reaches.
  IlSymbol *outer = procedure("outer");
  IlSymbol *inner = procedure("inner", 14);
  inner->level = 2;
  inner->parent = outer;
  KeptProc *k = kept_proc_new(inner);
  k->size = 40;
  k->blocks = il_new_block();
  EXPECT_EXIT(
      {
        ::dup2(2, 1);
        build_pick_procedure();
      },
      ::testing::ExitedWithCode(16), "4017");
  // Once outer is finished, inner is next, and leaves no cells behind.
  proc_set_flags(outer->proc(), PROC_COMPILED);
  IlBlock *blocks = k->blocks;
  EXPECT_EQ(build_pick_procedure(), blocks);
  EXPECT_EQ(build_state.kept_procs, nullptr);
  EXPECT_EQ(k->third, nullptr);
}

// Whole units through Build Procedure, the optimizer and the back end's
// transforms (inlining among them): the procedures in the order they are
// finished, each with its statements.
class InliningBuild : public ::testing::Test {
protected:
  void SetUp() override { cgtest::reset_all(); }
  void TearDown() override { cgtest::reset_all(); }

  std::vector<std::pair<std::string, std::string>> build(const std::string &text) {
    cgtest::open_unit(cgtest::assemble_or_fail(text));
    proc_budget = 120000;
    inline_budget = 180000;
    proc_budget_third = 40000;
    std::vector<std::pair<std::string, std::string>> out;
    for (IlBlock *first; (first = pass_build_procedure()) != nullptr;) {
      std::string body;
      for (IlBlock *b = first; b != nullptr; b = b->next)
        body += cgtest::il_print_list(b->first);
      IlNode *entry = il_first_real_stmt(first->first);
      out.emplace_back(entry != nullptr && entry->symbol != nullptr
                           ? std::string(sym_name_cstr(entry->symbol))
                           : std::string("?"),
                       body);
    }
    return out;
  }
};

size_t count_of(const std::string &text, const std::string &what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
    ++n;
  return n;
}

const char *const kTwoCallers =
    "options lang=5 level=3 bits=0x02040000\n"
    "type type=&t4 size=4 dtype=5\n"
    "declare sym=$twice class=12 dtype=14 name=\"twice\"\n"
    "declare sym=$twice_x class=2 dtype=5 size=4 owner=$twice name=\"x\"\n"
    "declare sym=$down class=10 dtype=14 name=\"down\"\n"
    "declare sym=$down_n class=2 dtype=5 size=4 owner=$down name=\"n\"\n"
    "declare sym=$user class=10 dtype=14 name=\"user\"\n"
    "declare sym=$g class=6 dtype=5 size=4 align=4 name=\"g\"\n"
    "entry sym=$twice linkage=31 type=&t4\n"
    "entry sym=$down linkage=31 type=&t4\n"
    "entry sym=$user linkage=31\n"
    "file w\n"
    // twice(x) = x + x
    "entry/sym sym=$twice\nparm/sym sym=$twice_x\n"
    "load/sym sym=$twice_x\nload/sym sym=$twice_x\nadd/plain\n"
    "callval/value dtype=5 size=4\nret/plain\nexit/plain\n"
    // down(n) = n <= 0 ? 0 : down(n - 1)
    "entry/sym sym=$down\nparm/sym sym=$down_n\n"
    "load/sym sym=$down_n\nconst/value v1=0 dtype=5 size=4\nop21/plain\njf/jump v1=1\n"
    "const/value v1=0 dtype=5 size=4\ncallval/value dtype=5 size=4\nret/plain\n"
    "label/labelref label=1\n"
    "load/sym sym=$down_n\nconst/value v1=1 dtype=5 size=4\nsub/plain\n"
    "call/call callee=$down args=1\ncallval/value dtype=5 size=4\nret/plain\nexit/plain\n"
    // user: g = twice(g) + twice(3); g = down(g)
    "entry/sym sym=$user\n"
    "load/sym sym=$g\ncall/call callee=$twice args=1\n"
    "const/value v1=3 dtype=5 size=4\ncall/call callee=$twice args=1\nadd/plain\n"
    "store/sym sym=$g\n"
    "load/sym sym=$g\ncall/call callee=$down args=1\nstore/sym sym=$g\n"
    "ret/plain\nexit/plain\n";

TEST_F(InliningBuild, AnInternalProcedureWhoseCallsWereAllInlinedIsNotFinished) {
  auto procs = build(kTwoCallers);
  std::map<std::string, std::string> by_name(procs.begin(), procs.end());
  ASSERT_EQ(procs.size(), 2u) << (procs.empty() ? "" : procs.front().first);
  EXPECT_EQ(by_name.count("twice"), 0u);
  ASSERT_EQ(by_name.count("user"), 1u);
  ASSERT_EQ(by_name.count("down"), 1u);
  // Both calls of twice are gone from user, each replaced by its body.
  EXPECT_EQ(count_of(by_name["user"], "call[twice]"), 0u);
  EXPECT_EQ(build_state.kept_procs, nullptr);
}

TEST_F(InliningBuild, ASelfRecursiveProcedureIsNeverExpandedIntoItself) {
  auto procs = build(kTwoCallers);
  std::map<std::string, std::string> by_name(procs.begin(), procs.end());
  ASSERT_EQ(by_name.count("down"), 1u);
  // down keeps its one call of itself; user got down's body once, whose
  // own call of down stays a call.
  EXPECT_GE(count_of(by_name["down"], "call[down]"), 1u) << by_name["down"];
  EXPECT_EQ(count_of(by_name["user"], "eval(call[down]"), 1u) << by_name["user"];
  EXPECT_EQ(count_of(by_name["user"], "entry["), 1u);
  // Offered directly, the call is refused and left alone.
  cgtest::reset_all();
  cgtest::open_unit(cgtest::assemble_or_fail(kTwoCallers));
  proc_budget = 120000;
  inline_budget = 180000;
  IlBlock *first = pass_process_wcode();
  first = pass_process_wcode(); // down
  ASSERT_NE(first, nullptr);
  IlSymbol *down = il_first_real_stmt(first->first)->symbol;
  KeptProc *k = kept_proc_new(down);
  k->blocks = first;
  k->size = 20;
  IlNode *self_call = nullptr;
  for (IlBlock *b = first; b != nullptr && self_call == nullptr; b = b->next)
    for (IlNode *s = b->first; s != nullptr; s = s->next)
      if (s->opcode == 52 && s->operands[0]->opcode == 39 && s->operands[0]->symbol == down)
        self_call = s;
  ASSERT_NE(self_call, nullptr);
  inl_state.caller = down;
  EXPECT_FALSE(inl_expand_call(self_call));
  EXPECT_EQ(self_call->operands[0]->symbol, down);
}

// One expansion offered directly: the procedures of the unit read, kept by
// hand, and one call of `callee` in `caller` expanded.
class InliningExpand : public InliningBuild {
protected:
  // Reads the unit's first `count` procedures; answers them by name.
  std::map<std::string, KeptProc *> read(const std::string &text, size_t count) {
    cgtest::open_unit(cgtest::assemble_or_fail(text));
    proc_budget = 120000;
    inline_budget = 180000;
    std::map<std::string, KeptProc *> kept;
    for (IlBlock *first; kept.size() < count && (first = pass_process_wcode()) != nullptr;) {
      IlSymbol *p = il_first_real_stmt(first->first)->symbol;
      KeptProc *k = kept_proc_new(p);
      k->blocks = first;
      k->size = 20;
      kept[sym_name_cstr(p)] = k;
    }
    return kept;
  }
  static IlNode *first_call_of(KeptProc *in, const IlSymbol *callee) {
    for (IlBlock *b = in->blocks; b != nullptr; b = b->next)
      for (IlNode *s = b->first; s != nullptr; s = s->next)
        if (s->opcode == 52 && s->operands[0]->opcode == 39 && s->operands[0]->symbol == callee)
          return s;
    return nullptr;
  }
  // Statements with the type, size and offset of every node, for results
  // whose shape the names alone do not show.
  static std::string typed(const IlNode *n) {
    std::string s = cgtest::il_print(n);
    s = s.substr(0, s.find('(')) + ":" + std::to_string(n->data_type) + "/" +
        std::to_string(n->size);
    if (n->value2 != 0)
      s += "@" + std::to_string(n->value2);
    if (n->operand_count > 0) {
      s += "(";
      for (int i = 0; i < n->operand_count; ++i)
        s += (i ? "," : "") + typed(n->operands[i]);
      s += ")";
    }
    return s;
  }
  static std::string typed_blocks_of(KeptProc *k) {
    std::string out;
    for (IlBlock *b = k->blocks; b != nullptr; b = b->next) {
      for (const IlNode *s = b->first; s != nullptr; s = s->next)
        out += typed(s) + "\n";
      out += "--\n";
    }
    return out;
  }
  // A symbol named `name` (as printed) that some node of K's IL refers to.
  static const IlSymbol *named_in(const IlNode *n, const std::string &name) {
    if (n == nullptr)
      return nullptr;
    if (n->symbol != nullptr && n->symbol->name != nullptr &&
        std::string(n->symbol->name, n->symbol->name_length) == name)
      return n->symbol;
    for (int i = 0; i < n->operand_count; ++i)
      if (const IlSymbol *s = named_in(n->operands[i], name))
        return s;
    return nullptr;
  }
  static const IlSymbol *named_in(KeptProc *k, const std::string &name) {
    for (IlBlock *b = k->blocks; b != nullptr; b = b->next)
      for (const IlNode *s = b->first; s != nullptr; s = s->next)
        if (const IlSymbol *found = named_in(s, name))
          return found;
    return nullptr;
  }
  static std::string blocks_of(KeptProc *k) {
    std::string out;
    for (IlBlock *b = k->blocks; b != nullptr; b = b->next)
      out += cgtest::il_print_list(b->first) + "--\n";
    return out;
  }
};

const char *const kShapes =
    "options lang=%LANG% level=2 bits=0x02040000\n"
    "type type=&t4 size=4 dtype=5\n"
    "declare sym=$pick class=10 dtype=14 name=\"pick\"\n"
    "declare sym=$pick_a class=2 dtype=5 size=4 owner=$pick name=\"a\"\n"
    "declare sym=$pick_b class=2 dtype=5 size=4 owner=$pick name=\"b\"\n"
    "declare sym=$tick class=10 dtype=14 name=\"tick\"\n"
    "declare sym=$user class=10 dtype=14 name=\"user\"\n"
    "declare sym=$g class=6 dtype=5 size=4 align=4 name=\"g\"\n"
    "declare sym=$h class=6 dtype=5 size=4 align=4 name=\"h\"\n"
    "entry sym=$pick linkage=31 type=&t4\n"
    "entry sym=$tick linkage=31\n"
    "entry sym=$user linkage=31\n"
    "file w\n"
    // pick(a, b) = a < b ? b : a - b
    "entry/sym sym=$pick\nparm/sym sym=$pick_a\nparm/sym sym=$pick_b\n"
    "load/sym sym=$pick_a\nload/sym sym=$pick_b\nop22/plain\njf/jump v1=1\n"
    "load/sym sym=$pick_b\ncallval/value dtype=5 size=4\nret/plain\n"
    "label/labelref label=1\n"
    "load/sym sym=$pick_a\nload/sym sym=$pick_b\nsub/plain\n"
    "callval/value dtype=5 size=4\nret/plain\nexit/plain\n"
    // tick(): h = h + 1
    "entry/sym sym=$tick\nload/sym sym=$h\nconst/value v1=1 dtype=5 size=4\nadd/plain\n"
    "store/sym sym=$h\nret/plain\nexit/plain\n"
    // user: g = pick(g, 7) * 2; tick()
    "entry/sym sym=$user\n"
    "const/value v1=7 dtype=5 size=4\nload/sym sym=$g\ncall/call callee=$pick args=2\n"
    "const/value v1=2 dtype=5 size=4\nmul/plain\nstore/sym sym=$g\n"
    "call/call callee=$tick args=0\neval/plain\n"
    "ret/plain\nexit/plain\n";

std::string shapes(int language) {
  std::string text = kShapes;
  text.replace(text.find("%LANG%"), 6, std::to_string(language));
  return text;
}

TEST_F(InliningExpand, ArgumentsReturnsAndTheResultHolder) {
  auto kept = read(shapes(5), 3);
  KeptProc *user = kept["user"];
  IlSymbol *pick = kept["pick"]->symbol;
  IlNode *call = first_call_of(user, pick);
  ASSERT_NE(call, nullptr);
  inl_state.caller = user->symbol;
  int32_t before = user->size;
  ASSERT_TRUE(inl_expand_call(call));
  // The arguments go into copies of a and b (the first argument is the
  // call's last operand); pick's returns jump to a new label behind the
  // copy, where the result holder stands for the call.
  std::string got = blocks_of(user);
  EXPECT_EQ(count_of(got, "call[pick]"), 0u) << got;
  EXPECT_EQ(count_of(got, "jmp["), 2u) << got;   // both returns
  EXPECT_EQ(count_of(got, "label["), 2u) << got; // pick's label and the return label
  EXPECT_EQ(count_of(got, "store[#0](const#7)"), 1u) << got;
  EXPECT_EQ(count_of(got, "store[#0](load[_g])"), 1u) << got;
  EXPECT_EQ(count_of(got, "store[_g](mul(const#2,load[#0]))"), 1u) << got;
  EXPECT_EQ(count_of(got, "eval(call[tick])"), 1u) << got;
  // a gets g: the first argument statement follows the entry.
  EXPECT_EQ(got.substr(0, got.find('\n', got.find('\n') + 1)), "entry[user]\nstore[#0](load[_g])")
      << got;
  EXPECT_GT(user->size, before);
}

TEST_F(InliningExpand, ACallWithoutArgumentsLeavesANoOpAndLanguage8Fences) {
  // W-code language 10 is source language 8.
  for (int language : {5, 10}) {
    cgtest::reset_all();
    auto kept = read(shapes(language), 3);
    KeptProc *user = kept["user"];
    KeptProc *tick = kept["tick"];
    // A callee that may not be inlined by its own attributes.
    tick->symbol->attributes &= ~0x00000002u;
    IlNode *call = first_call_of(user, tick->symbol);
    ASSERT_NE(call, nullptr);
    inl_state.caller = user->symbol;
    ASSERT_TRUE(inl_expand_call(call));
    std::string got = blocks_of(user);
    EXPECT_EQ(count_of(got, "call[tick]"), 0u) << got;
    EXPECT_EQ(count_of(got, "store[_h](add(const#1,load[_h]))"), 1u) << got;
    EXPECT_EQ(count_of(got, "op125\n"), 1u) << got;
    EXPECT_EQ(count_of(got, "call[__fence]"), language == 10 ? 2u : 0u) << got;
  }
}

// Level 3: an argument held in a plain local of the caller is read in place
// of a copy of the parameter, and a result stored at once into such a local
// is given there directly.
const char *const kInPlace =
    "options lang=5 level=3 bits=0x02040000\n"
    "type type=&t4 size=4 dtype=5\n"
    "declare sym=$sub class=10 dtype=14 name=\"sub\"\n"
    "declare sym=$sub_a class=2 dtype=5 size=4 owner=$sub name=\"a\"\n"
    "declare sym=$sub_b class=2 dtype=5 size=4 owner=$sub name=\"b\"\n"
    "declare sym=$user class=10 dtype=14 name=\"user\"\n"
    "declare sym=$user_l class=1 dtype=5 size=4 align=4 owner=$user name=\"l\"\n"
    "declare sym=$user_m class=1 dtype=5 size=4 align=4 owner=$user name=\"m\"\n"
    "declare sym=$g class=6 dtype=5 size=4 align=4 name=\"g\"\n"
    "entry sym=$sub linkage=31 type=&t4\n"
    "entry sym=$user linkage=31\n"
    "file w\n"
    // sub(a, b) = %BODY%
    "entry/sym sym=$sub\nparm/sym sym=$sub_a\nparm/sym sym=$sub_b\n"
    "%BODY%"
    "callval/value dtype=5 size=4\nret/plain\nexit/plain\n"
    // user: l = g; %TARGET% = sub(%ARG%, 5); g = l + m
    "entry/sym sym=$user\n"
    "load/sym sym=$g\nstore/sym sym=$user_l\n"
    "const/value v1=5 dtype=5 size=4\nload/sym sym=%ARG%\ncall/call callee=$sub args=2\n"
    "store/sym sym=%TARGET%\n"
    "load/sym sym=$user_l\nload/sym sym=$user_m\nadd/plain\nstore/sym sym=$g\n"
    "ret/plain\nexit/plain\n";

const char *const kSubtract = "load/sym sym=$sub_a\nload/sym sym=$sub_b\nsub/plain\n";
// a = a + b; a - b: the callee writes its first parameter.
const char *const kWritesA = "load/sym sym=$sub_a\nload/sym sym=$sub_b\nadd/plain\n"
                             "store/sym sym=$sub_a\n"
                             "load/sym sym=$sub_a\nload/sym sym=$sub_b\nsub/plain\n";

std::string in_place(const char *body, const char *argument, const char *target) {
  std::string text = kInPlace;
  auto put = [&text](const std::string &key, const std::string &value) {
    for (size_t at; (at = text.find(key)) != std::string::npos;)
      text.replace(at, key.size(), value);
  };
  put("%BODY%", body);
  put("%ARG%", argument);
  put("%TARGET%", target);
  return text;
}

TEST_F(InliningExpand, ArgumentVariablesAndResultHoldersTakenInPlace) {
  struct Case {
    const char *what;
    const char *body;
    const char *argument;
    const char *target;
    int level;
    bool a_in_place; // a reads l itself
    bool m_holds;    // the result goes straight into m
  };
  const Case cases[] = {
      {"local argument, local target", kSubtract, "$user_l", "$user_m", 3, true, true},
      {"global argument", kSubtract, "$g", "$user_m", 3, false, true},
      {"callee writes its parameter", kWritesA, "$user_l", "$user_m", 3, false, true},
      {"global target", kSubtract, "$user_l", "$g", 3, true, false},
      {"argument and target the same local", kSubtract, "$user_m", "$user_m", 3, false, true},
      {"level 2", kSubtract, "$user_l", "$user_m", 2, false, false},
  };
  for (const Case &c : cases) {
    cgtest::reset_all();
    std::string text = in_place(c.body, c.argument, c.target);
    if (c.level == 2) // W-code level 1
      text.replace(text.find("level=3"), 7, "level=1");
    auto kept = read(text, 2);
    KeptProc *user = kept["user"];
    IlSymbol *sub = kept["sub"]->symbol;
    IlNode *call = first_call_of(user, sub);
    ASSERT_NE(call, nullptr) << c.what;
    inl_state.caller = user->symbol;
    ASSERT_TRUE(inl_expand_call(call)) << c.what;
    std::string got = blocks_of(user);
    EXPECT_EQ(count_of(got, "call[sub]"), 0u) << c.what << "\n" << got;
    // l and m by their statements: l = g first, g = l + m last.
    std::vector<IlNode *> all;
    for (IlBlock *b = user->blocks; b != nullptr; b = b->next)
      for (IlNode *s = b->first; s != nullptr; s = s->next)
        all.push_back(s);
    IlSymbol *l = il_next_real_stmt(all.front())->symbol;
    IlNode *last = nullptr;
    IlNode *difference = nullptr; // the store of a - b
    IlNode *plain_eval = nullptr;
    for (IlNode *s : all) {
      if (s->opcode == 12 && s->symbol != nullptr && s->symbol->storage_class == 6 &&
          s->operands[0]->operand_count == 2)
        last = s;
      // The callee's result, stored just before the jump to its return.
      if (s->opcode == 12 && s->next != nullptr && s->next->opcode == 10 && difference == nullptr)
        difference = s;
      if (s->opcode == 52 && s->operands[0]->opcode == 30)
        plain_eval = s;
    }
    ASSERT_NE(last, nullptr) << got;
    ASSERT_NE(difference, nullptr) << got;
    IlSymbol *m = last->operands[0]->operands[0]->symbol == l
                      ? last->operands[0]->operands[1]->symbol
                      : last->operands[0]->operands[0]->symbol;
    IlSymbol *argument = c.argument == std::string("$g") ? all.front()->next->operands[0]->symbol
                         : c.argument == std::string("$user_l") ? l
                                                                : m;
    // In place, the argument statement only evaluates the variable, and the
    // body subtracts from the variable itself.
    bool reads_argument = false;
    for (int i = 0; i < 2; ++i)
      reads_argument |= difference->operands[0]->operands[i]->symbol == argument;
    EXPECT_EQ(reads_argument, c.a_in_place) << c.what << "\n" << got;
    EXPECT_EQ(plain_eval != nullptr && plain_eval->operands[0]->symbol == argument, c.a_in_place)
        << c.what << "\n"
        << got;
    // The result: straight into m, or into a temporary that m then gets.
    EXPECT_EQ(difference->symbol == m, c.m_holds) << c.what << "\n" << got;
    size_t self_stores = 0;
    for (IlNode *s : all)
      self_stores += s->opcode == 12 && s->symbol == m && s->operands[0]->opcode == 30 &&
                     s->operands[0]->symbol == m;
    EXPECT_EQ(self_stores, c.m_holds ? 1u : 0u) << c.what << "\n" << got;
  }
}

// Build Procedure's offers go on into the copied body: calls of further
// candidates are expanded too, but a callee being expanded never again.
const char *const kChain =
    "options lang=5 level=2 bits=0x02040000\n"
    "type type=&t4 size=4 dtype=5\n"
    "declare sym=$inc class=10 dtype=14 name=\"inc\"\n"
    "declare sym=$inc_v class=2 dtype=5 size=4 owner=$inc name=\"v\"\n"
    "declare sym=$two class=10 dtype=14 name=\"two\"\n"
    "declare sym=$two_v class=2 dtype=5 size=4 owner=$two name=\"v\"\n"
    "declare sym=$user class=10 dtype=14 name=\"user\"\n"
    "declare sym=$g class=6 dtype=5 size=4 align=4 name=\"g\"\n"
    "entry sym=$inc linkage=31 type=&t4\n"
    "entry sym=$two linkage=31 type=&t4\n"
    "entry sym=$user linkage=31\n"
    "file w\n"
    // inc(v) = %INC%
    "entry/sym sym=$inc\nparm/sym sym=$inc_v\n%INC%"
    "callval/value dtype=5 size=4\nret/plain\nexit/plain\n"
    // two(v) = inc(v) + 1
    "entry/sym sym=$two\nparm/sym sym=$two_v\n"
    "load/sym sym=$two_v\ncall/call callee=$inc args=1\nconst/value v1=1 dtype=5 size=4\n"
    "add/plain\ncallval/value dtype=5 size=4\nret/plain\nexit/plain\n"
    // user: g = two(g)
    "entry/sym sym=$user\n"
    "load/sym sym=$g\ncall/call callee=$two args=1\nstore/sym sym=$g\n"
    "ret/plain\nexit/plain\n";

TEST_F(InliningExpand, OffersReachTheCallsOfTheCopiedBody) {
  struct Case {
    const char *what;
    const char *inc; // inc's body
    size_t inc_calls, two_calls;
  };
  const Case cases[] = {
      // inc(v) = v + 1: both bodies end up in user.
      {"chain", "load/sym sym=$inc_v\nconst/value v1=1 dtype=5 size=4\nadd/plain\n", 0, 0},
      // inc(v) = two(v): two, then inc inside it; inc's call of two (on the
      // stack) stays.
      {"cycle", "load/sym sym=$inc_v\ncall/call callee=$two args=1\n", 0, 1},
  };
  for (const Case &c : cases) {
    cgtest::reset_all();
    std::string text = kChain;
    text.replace(text.find("%INC%"), 5, c.inc);
    auto kept = read(text, 3);
    for (const char *name : {"inc", "two"})
      proc_set_flags(kept[name]->symbol->proc(), PROC_CANDIDATE);
    KeptProc *user = kept["user"];
    IlNode *call = first_call_of(user, kept["two"]->symbol);
    ASSERT_NE(call, nullptr) << c.what;
    inl_state.caller = user->symbol;
    EXPECT_GT(build_offer_call(call), 0) << c.what;
    std::string got = blocks_of(user);
    EXPECT_EQ(count_of(got, "eval(call[inc]"), c.inc_calls) << c.what << "\n" << got;
    EXPECT_EQ(count_of(got, "eval(call[two]"), c.two_calls) << c.what << "\n" << got;
    EXPECT_EQ(count_of(got, "add(const#1"), c.inc_calls == 0 && c.two_calls == 0 ? 2u : 1u)
        << c.what << "\n"
        << got;
    EXPECT_EQ(inl_state.caller, user->symbol) << c.what;
  }
  // Offered by Inlining's own rounds (no recursion), the copied call stays.
  cgtest::reset_all();
  std::string text = kChain;
  text.replace(text.find("%INC%"), 5,
               "load/sym sym=$inc_v\nconst/value v1=1 dtype=5 size=4\nadd/plain\n");
  auto kept = read(text, 3);
  proc_set_flags(kept["inc"]->symbol->proc(), PROC_CANDIDATE);
  KeptProc *user = kept["user"];
  inl_state.caller = user->symbol;
  ASSERT_TRUE(inl_expand_call(first_call_of(user, kept["two"]->symbol)));
  EXPECT_EQ(count_of(blocks_of(user), "eval(call[inc]"), 1u) << blocks_of(user);
}

// Shapes of callees offered to one expansion: taken, or refused and left a
// call. f is called once by user as g = f(g).
const char *const kCallee =
    "options lang=5 level=1 bits=0x02040000\n"
    "type type=&t4 size=4 dtype=5\n"
    "type type=&r size=%RS% dtype=%RT%\n"
    "declare sym=$user class=10 dtype=14 name=\"user\"\n"
    "declare sym=$f class=%CLASS% dtype=14 %OWNER% name=\"f\"\n"
    "declare sym=$f_a class=2 dtype=%RT% size=%RS% owner=$f name=\"a\"\n"
    "declare sym=$f_t class=1 dtype=%RT% size=%RS% align=4 owner=$f sattr=%SATTR% name=\"t\"\n"
    "declare sym=$g class=6 dtype=%RT% size=%RS% align=4 name=\"g\"\n"
    "entry sym=$user linkage=31\n"
    "entry sym=$f linkage=31 type=&r level=%LEVEL%\n"
    "file w\n"
    "entry/sym sym=$user\n"
    "load/sym sym=$g\ncall/call callee=$f args=1\n%USE%store/sym sym=$g\n"
    "ret/plain\nexit/plain\n"
    "entry/sym sym=$f\nparm/sym sym=$f_a\n%BODY%exit/plain\n";

// t = a; t + a
const char *const kReturnsSum = "load/sym sym=$f_a\nstore/sym sym=$f_t\n"
                                "load/sym sym=$f_t\nload/sym sym=$f_a\nadd/plain\n"
                                "callval/value dtype=%RT% size=%RS%\nret/plain\n";
// t = a; t (a structure when the result is one)
const char *const kReturnsCopy =
    "load/sym sym=$f_a\nstore/sym sym=$f_t\n"
    "load/sym sym=$f_t\ncallval/value dtype=%RT% size=%RS%\nret/plain\n";
// g = g + a forever
const char *const kLoopsForever = "label/labelref label=1\n"
                                  "load/sym sym=$g\nload/sym sym=$f_a\nadd/plain\n"
                                  "store/sym sym=$g\njmp/jump v1=1\n";

TEST_F(InliningExpand, CalleeShapesTakenAndRefused) {
  struct Case {
    const char *what;
    const char *body;
    int result_type, result_size;
    uint32_t local_attributes; // of f's local t
    bool nested;               // f nested in user (level 2)
    uint32_t flags;            // set on f
    bool callee_candidate;     // f is the procedure whose calls are expanded
    bool taken;
    const char *shows;      // in user's IL when taken
    const char *typed = ""; // in user's IL with types and sizes, when taken
  };
  const Case cases[] = {
      {"integer result", kReturnsSum, 5, 4, 0, false, 0, true, true,
       "store[#0](add(load[#0],load[#0]))"},
      {"locals others reach", kReturnsSum, 5, 4, 0x10000000, false, 0, true, true,
       "store[#0](load[_g])"},
      {"floating result", kReturnsSum, 11, 8, 0, false, 0, true, true, "store[_g](load[#"},
      {"never returns", kLoopsForever, 5, 4, 0, false, 0, true, true, "store[_g](add(load[#"},
      {"nested in its caller, a candidate", kReturnsSum, 5, 4, 0, true, PROC_CANDIDATE, true, true,
       "store[_g](load[#"},
      {"nested in its caller, not a candidate", kReturnsSum, 5, 4, 0, true, 0, false, false, ""},
      // The holder is as wide as the result; the words are split later.
      {"64-bit result", kReturnsSum, 5, 8, 0, false, 0, true, true,
       "store[#0](add(load[#0],load[#0]))", "label[#0]:4/4\nstore[_g]:5/8(load[#0]:5/8)"},
      {"unsigned 64-bit result", kReturnsSum, 6, 8, 0, false, 0, true, true,
       "store[#0](add(load[#0],load[#0]))", "store[#0]:6/8(add:6/8(load[#0]:6/8,load[#0]:6/8))"},
      {"single-precision result", kReturnsSum, 11, 4, 0, false, 0, true, true, ""},
      {"extended result", kReturnsSum, 11, 10, 0, false, 0, true, false, ""},
      // The hidden parameter's copy holds the caller's destination, which
      // the copy writes; the address it gives back is read no more.
      {"result through a hidden address", kReturnsCopy, 13, 12, 0, false, 0, true, true,
       "istore[#0](load[#0],load[#0])",
       "entry[user]:14/0\nstore[#0]:4/4(addr[_g]:4/4)\nstore[#0]:13/12(load[_g]:13/12)\n"},
      {"allocates on the stack", kReturnsSum, 5, 4, 0, false, 0x00800000, true, false, ""},
      {"has nested procedures", kReturnsSum, 5, 4, 0, false, 0x00010000, true, false, ""},
      {"never to be inlined", kReturnsSum, 5, 4, 0, false, PROC_COMPILED, true, false, ""},
  };
  for (const Case &c : cases) {
    cgtest::reset_all();
    std::string text = kCallee;
    auto put = [&text](const std::string &key, const std::string &value) {
      for (size_t at; (at = text.find(key)) != std::string::npos;)
        text.replace(at, key.size(), value);
    };
    put("%BODY%", c.body);
    // A structure result is read through the address the call gives back.
    put("%USE%", c.result_type == 13 ? "iload/value dtype=%RT% size=%RS%\n" : "");
    put("%RT%", std::to_string(c.result_type));
    put("%RS%", std::to_string(c.result_size));
    put("%SATTR%", std::to_string(c.local_attributes));
    put("%CLASS%", c.nested ? "14" : "10");
    put("%OWNER%", c.nested ? "owner=$user" : "");
    put("%LEVEL%", c.nested ? "2" : "0");
    auto kept = read(text, 2);
    ASSERT_EQ(kept.size(), 2u) << c.what;
    KeptProc *user = kept["user"];
    KeptProc *f = kept["f"];
    ProcExt *fe = f->symbol->proc();
    proc_set_flags(fe, c.flags);
    IlNode *call = first_call_of(user, f->symbol);
    ASSERT_NE(call, nullptr) << c.what << "\n" << blocks_of(user);
    uint32_t caller_flags_before = proc_flag_word(user->symbol->proc());
    inl_state.caller = user->symbol;
    inl_state.callee = c.callee_candidate ? f->symbol : nullptr;
    if (c.callee_candidate)
      proc_set_flags(fe, PROC_CANDIDATE);
    std::string before = blocks_of(user);
    EXPECT_EQ(inl_expand_call(call), c.taken) << c.what << "\n" << before;
    std::string got = blocks_of(user);
    // Refused, the call is printed under its statement and its store.
    EXPECT_EQ(count_of(got, "call[f]"), c.taken ? 0u : 2u) << c.what << "\n" << got;
    if (!c.taken) {
      EXPECT_EQ(got, before) << c.what;
      continue;
    }
    EXPECT_NE(got.find(c.shows), std::string::npos) << c.what << "\n" << got;
    std::string typed_got = typed_blocks_of(user);
    EXPECT_NE(typed_got.find(c.typed), std::string::npos) << c.what << "\n" << typed_got;
    // Only a callee that returns gets a return label behind its copy (the
    // looping one has its own label only).
    EXPECT_EQ(count_of(got, "label["), 1u) << c.what << "\n" << got;
    // Marks of the callee that the caller takes over.
    uint32_t caller_flags = proc_flag_word(user->symbol->proc());
    EXPECT_EQ((caller_flags & PROC_HAS_EXPOSED_LOCALS) != 0,
              c.local_attributes != 0 || (caller_flags_before & PROC_HAS_EXPOSED_LOCALS))
        << c.what;
  }
}

// At level 3 what the copy writes through the hidden result address names
// the caller's destination, as the call did, so that reads of it after the
// copy are not taken from before it.
TEST_F(InliningExpand, WritesThroughTheHiddenAddressNameTheDestination) {
  std::string text = kCallee;
  auto put = [&text](const std::string &key, const std::string &value) {
    for (size_t at; (at = text.find(key)) != std::string::npos;)
      text.replace(at, key.size(), value);
  };
  put("level=1", "level=3");
  put("%BODY%", kReturnsCopy);
  put("%USE%", "iload/value dtype=%RT% size=%RS%\n");
  put("%RT%", "13");
  put("%RS%", "12");
  put("%SATTR%", "0");
  put("%CLASS%", "10");
  put("%OWNER%", "");
  put("%LEVEL%", "0");
  auto kept = read(text, 2);
  ASSERT_EQ(kept.size(), 2u);
  ASSERT_EQ(backend_options.opt_level, 3);
  KeptProc *user = kept["user"];
  KeptProc *f = kept["f"];
  IlNode *call = first_call_of(user, f->symbol);
  ASSERT_NE(call, nullptr) << blocks_of(user);
  inl_state.caller = user->symbol;
  inl_state.callee = f->symbol;
  proc_set_flags(f->symbol->proc(), PROC_CANDIDATE);
  const IlSymbol *g = named_in(user, "_g");
  ASSERT_NE(g, nullptr) << blocks_of(user);
  ASSERT_TRUE(inl_expand_call(call)) << blocks_of(user);
  const IlNode *write = nullptr;
  for (IlBlock *b = user->blocks; b != nullptr; b = b->next)
    for (const IlNode *s = b->first; s != nullptr; s = s->next)
      if (s->opcode == 26)
        write = s;
  ASSERT_NE(write, nullptr) << blocks_of(user);
  ASSERT_EQ(write->attach_kind, ATTACH_ALIAS_LIST);
  bool writes_g = false, names_callee_symbol = false;
  for (auto *c = static_cast<const ListCell *>(write->attach); c != nullptr; c = c->next) {
    auto *v = static_cast<const IlSymbol *>(c->value);
    writes_g |= v == g && (c->flags & ALIAS_WRITTEN);
    names_callee_symbol |= v->parent == f->symbol;
  }
  EXPECT_TRUE(writes_g) << blocks_of(user);
  EXPECT_FALSE(names_callee_symbol) << blocks_of(user);
}

// A result in a pair of words (a call and its high-word node): both words go
// into one temporary, the high one above, and each half of the call becomes
// a read of its word. The call inside the copy keeps its own pair.
TEST_F(InliningExpand, PairOfWordsResultGoesThroughOneTemporary) {
  const char *unit =
      "options lang=5 level=1 bits=0x02040000\n"
      "type type=&c size=16 dtype=23\n"
      "declare sym=$user class=10 dtype=14 name=\"user\"\n"
      "declare sym=$f class=10 dtype=14 name=\"f\"\n"
      "declare sym=$f_a class=2 dtype=11 size=8 owner=$f name=\"a\"\n"
      "declare sym=$h class=11 dtype=14 name=\"h\"\n"
      "declare sym=$x class=6 dtype=11 size=8 align=4 name=\"x\"\n"
      "declare sym=$lo class=6 dtype=11 size=8 align=4 name=\"lo\"\n"
      "declare sym=$hi class=6 dtype=11 size=8 align=4 name=\"hi\"\n"
      "entry sym=$user linkage=31\n"
      "entry sym=$f linkage=31 type=&c\n"
      "entry sym=$h linkage=31 type=&c\n"
      "file w\n"
      "entry/sym sym=$user\n"
      "load/sym sym=$x\ncall/call callee=$f args=1\nstore/sym sym=$hi\nstore/sym sym=$lo\n"
      "ret/plain\nexit/plain\n"
      "entry/sym sym=$f\nparm/sym sym=$f_a\n"
      "load/sym sym=$f_a\ncall/call callee=$h args=1\ncallval/value dtype=23 size=16\n"
      "ret/plain\nexit/plain\n";
  auto kept = read(unit, 2);
  ASSERT_EQ(kept.size(), 2u);
  KeptProc *user = kept["user"];
  KeptProc *f = kept["f"];
  IlNode *call = first_call_of(user, f->symbol);
  ASSERT_NE(call, nullptr) << blocks_of(user);
  ASSERT_NE(call->operands[0]->prev, nullptr);
  ASSERT_EQ(call->operands[0]->prev->opcode, 128);
  inl_state.caller = user->symbol;
  inl_state.callee = f->symbol;
  proc_set_flags(f->symbol->proc(), PROC_CANDIDATE);
  const IlSymbol *hi = named_in(user, "_hi");
  const IlSymbol *lo = named_in(user, "_lo");
  ASSERT_TRUE(hi != nullptr && lo != nullptr) << blocks_of(user);
  ASSERT_TRUE(inl_expand_call(call)) << typed_blocks_of(user);
  std::string got = typed_blocks_of(user);
  EXPECT_EQ(count_of(got, "call[f]"), 0u) << got;
  // Both words of h's result into the temporary, and out of it.
  for (const char *shows : {"store[#0]:11/8(call[h]:11/8(", "store[#0]:11/8@8(",
                            "store[_hi]:11/8(load[#0]:11/8@8)", "store[_lo]:11/8(load[#0]:11/8)"})
    EXPECT_NE(got.find(shows), std::string::npos) << shows << "\n" << got;
  // The copied call of h and its high word still point at each other, and
  // the two reads of the temporary are paired no more.
  for (IlBlock *b = user->blocks; b != nullptr; b = b->next)
    for (const IlNode *s = b->first; s != nullptr; s = s->next) {
      const IlNode *v = s->operand_count > 0 ? s->operands[0] : nullptr;
      if (v != nullptr && v->opcode == 39) {
        ASSERT_NE(v->prev, nullptr) << got;
        EXPECT_EQ(v->prev->opcode, 128) << got;
        EXPECT_EQ(v->prev->prev, v) << got;
      }
      if (v != nullptr && v->opcode == 30 && s->opcode == 12 && s->symbol != nullptr &&
          (s->symbol == hi || s->symbol == lo)) {
        EXPECT_EQ(v->prev, nullptr) << got;
      }
    }
}

// Debug statements of a copied body: its blocks get keys of their own (the
// same for a block's begin, end and the declarations linking back to it),
// its declarations name the caller's copies, and the callee's declaration of
// itself is left out.
const char *const kDebugged =
    "options lang=4 level=1 bits=0x02040001\n"
    "type type=&t4 size=4 dtype=5\n"
    "declare sym=$f class=10 dtype=14 name=\"f\"\n"
    "declare sym=$f_a class=2 dtype=5 size=4 owner=$f name=\"a\"\n"
    "declare sym=$f_t class=1 dtype=5 size=4 align=4 owner=$f name=\"t\"\n"
    "declare sym=$user class=10 dtype=14 name=\"user\"\n"
    "declare sym=$g class=6 dtype=5 size=4 align=4 name=\"g\"\n"
    "entry sym=$f linkage=31 type=&t4\n"
    "entry sym=$user linkage=31\n"
    "file w\n"
    "entry/sym sym=$f\nparm/sym sym=$f_a\n"
    "dbgdecl/descr type=1 class=10 sym=$f name=\"f\"\n"
    "dbgbegin/imm3 key=1 level=1 count=1\n"
    "dbgdecl/descr type=1 class=2 sym=$f_a name=\"a\"\n"
    "dbgdecl/descr type=1 class=1 sym=$f_t backlink=1 name=\"t\"\n"
    "load/sym sym=$f_a\nstore/sym sym=$f_t\n"
    "dbgend/imm2 key=1 level=1\n"
    "load/sym sym=$f_t\ncallval/value dtype=5 size=4\nret/plain\nexit/plain\n"
    "entry/sym sym=$user\n"
    "load/sym sym=$g\ncall/call callee=$f args=1\nstore/sym sym=$g\n"
    "load/sym sym=$g\ncall/call callee=$f args=1\nstore/sym sym=$g\n"
    "ret/plain\nexit/plain\n";

uint32_t record_word(const IlNode *s, uint32_t offset, uint32_t width) {
  const auto *d = static_cast<const IlDescriptor *>(s->attach);
  uint32_t v = 0;
  for (uint32_t i = width; i-- > 0;)
    v = v << 8 | d->words[offset - 4 + i];
  return v;
}

TEST_F(InliningExpand, DebugStatementsOfACopiedBody) {
  auto kept = read(kDebugged, 2);
  KeptProc *user = kept["user"];
  KeptProc *f = kept["f"];
  // Both calls, one after the other: each copy gets keys of its own.
  for (int round = 0; round < 2; ++round) {
    IlNode *call = first_call_of(user, f->symbol);
    ASSERT_NE(call, nullptr) << blocks_of(user);
    inl_state.caller = user->symbol;
    ASSERT_TRUE(inl_expand_call(call)) << round;
  }
  std::vector<IlNode *> begins, ends, declarations;
  for (IlBlock *b = user->blocks; b != nullptr; b = b->next)
    for (IlNode *s = b->first; s != nullptr; s = s->next) {
      if (s->opcode == 66)
        begins.push_back(s);
      if (s->opcode == 67)
        ends.push_back(s);
      if (s->opcode == 68)
        declarations.push_back(s);
    }
  ASSERT_EQ(begins.size(), 2u) << blocks_of(user);
  ASSERT_EQ(ends.size(), 2u);
  ASSERT_EQ(declarations.size(), 4u) << "f's own declaration is not copied\n" << blocks_of(user);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(begins[i]->value1, ends[i]->value1);
    EXPECT_GE(begins[i]->value1, 0x8000);
    EXPECT_EQ(il_value3(begins[i]), 1) << "the count of back links stays";
  }
  EXPECT_NE(begins[0]->value1, begins[1]->value1);
  const IlSymbol *f_a = nullptr;
  const IlSymbol *f_t = nullptr;
  for (IlBlock *b = f->blocks; b != nullptr; b = b->next)
    for (IlNode *s = b->first; s != nullptr; s = s->next) {
      if (s->opcode != 68)
        continue;
      if (record_word(s, 8, 1) == 2)
        f_a = sym_of_number(record_word(s, 12, 4));
      if (record_word(s, 8, 1) == 1)
        f_t = sym_of_number(record_word(s, 12, 4));
    }
  ASSERT_NE(f_a, nullptr);
  ASSERT_NE(f_t, nullptr);
  for (size_t i = 0; i < declarations.size(); ++i) {
    IlNode *d = declarations[i];
    // The copy is named through the statement's own symbol.
    EXPECT_EQ(record_word(d, 12, 4), 0xFFFFFFFFu);
    ASSERT_NE(d->symbol, nullptr);
    EXPECT_NE(d->symbol, f_a);
    EXPECT_NE(d->symbol, f_t);
    EXPECT_EQ(d->symbol->parent, user->symbol) << "a local of user";
    EXPECT_EQ(d->symbol->storage_class, 1);
    if (record_word(d, 8, 1) == 1) { // t links back to its copy's block
      EXPECT_EQ(record_word(d, 10, 2), static_cast<uint32_t>(begins[i / 2]->value1));
    }
  }
  // f's own statements are untouched.
  for (IlBlock *b = f->blocks; b != nullptr; b = b->next)
    for (IlNode *s = b->first; s != nullptr; s = s->next)
      if (s->opcode == 66 || s->opcode == 67) {
        EXPECT_EQ(s->value1, 1);
      }
}

} // namespace
