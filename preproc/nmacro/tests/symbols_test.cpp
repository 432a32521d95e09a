// The symbol table: activation, declarations, bounds, procedures, parameters.
#include "nmac_fixture.hpp"
#include "nmac_parser.h"
#include "nmac_symbols.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace nmac::test {
namespace {

// Feeds short macro statements through NEXT_ITEM and hands the resulting nodes straight to the
// symbol routines. A test can then look at the symbol table and the message queue after each call.
class SymbolsTest : public RunFixture {
protected:
  void SetUp() override {
    RunFixture::SetUp();
    compiler.setSource(std::vector<std::string>(1, " "));
    start();
  }
  void TearDown() override { finish(); }

  // The statements of SOURCE, parsed.
  std::vector<TXT_NODE *> parse(const std::vector<std::string> &records) {
    // The unit and its records are taken with GET_STORAGE and not freed here. finish() expects no
    // block to be held, so they stay with the run until it is released.
    SRC_UNIT &unit = *static_cast<SRC_UNIT *>(GET_STORAGE(sizeof(SRC_UNIT)));
    unit = SRC_UNIT{};
    SRC_RECORD *last = nullptr;
    for (size_t i = 0; i < records.size(); ++i) {
      // A record is at least 72 characters long. " %ACTIVATE SUBSTR;" has 18, so 54 blanks follow
      // it; a longer record keeps its own length.
      const auto length = static_cast<int32_t>(records[i].size() < 72 ? 72 : records[i].size());
      auto *r =
          static_cast<SRC_RECORD *>(GET_STORAGE(static_cast<int32_t>(sizeof(SRC_RECORD)) + length));
      *r = SRC_RECORD{nullptr, length, static_cast<int32_t>(i + 1), 0};
      // The blanks go down first because the copy below writes only the statement's own characters
      // and would leave the tail uninitialised.
      std::memset(r->text(), ' ', static_cast<size_t>(length));
      std::memcpy(r->text(), records[i].data(), records[i].size());
      (last ? last->next : unit.first) = r;
      last = r;
    }
    // Set only after the chain is built, since unit.first is null until the first record is
    // linked.
    unit.cursor = unit.first;
    run().unit = &unit;
    std::vector<TXT_NODE *> out;
    for (;;) {
      int16_t item_class = 0;
      TXT_NODE *list = nullptr;
      NEXT_ITEM(0, item_class, list);
      // The end-of-input class is the only way out of the loop. Items that come back without a
      // list are dropped, so the result can be shorter than the number of items read.
      if (item_class == CLASS_EOI)
        return out;
      if (list)
        out.push_back(list);
    }
  }
  // The elements of a statement that are of KIND.
  static std::vector<TXT_NODE *> elementsOf(TXT_NODE *list, uint8_t kind) {
    std::vector<TXT_NODE *> out;
    // The list is a ring whose head is no element: the walk starts behind the head and ends on
    // coming back to it. An empty list gives an empty vector.
    for (TXT_NODE *e = list->next; e != list; e = e->next)
      if (e->kind == kind)
        out.push_back(e);
    return out;
  }
  // Declares each item but does not call SET_SCAN_OPTIONS; a test of the scan options has to do
  // that itself.
  void declare(const std::string &statement) {
    for (TXT_NODE *list : parse({statement}))
      for (TXT_NODE *item : elementsOf(list, nestedKind(TXT_DCL_LIST)))
        DECLARE_ITEM(*item);
  }
  // For checks where other messages may be queued as well; the position in the queue does not
  // matter.
  bool queuedHas(int32_t number) const {
    for (const int32_t n : queued())
      if (n == number)
        return true;
    return false;
  }
  const int16_t *name(const char *text) {
    return INTERN_NAME(text, static_cast<int32_t>(std::strlen(text)));
  }
  // Runs each name of an activation statement.
  void activation(const std::string &statement) {
    for (TXT_NODE *list : parse({statement})) {
      // front() needs at least one keyword in the list, so the statement must begin with an
      // activation verb. Any verb other than ACTIVATE and SCAN is run as a deactivation.
      const int16_t verb = elementsOf(list, TXT_KEYWORD).front()->number;
      for (TXT_NODE *e = list->next; e != list; e = e->next) {
        if (e->kind != TXT_NAME)
          continue;
        // An option belongs to the name directly before it. In "A NORESCAN, B RESCAN, C" the names
        // A and B get their keywords and C gets null.
        const TXT_NODE *option = e->next->kind == TXT_KEYWORD ? e->next : nullptr;
        if (verb == VOC_ACTIVATE)
          ACTIVATE_NAME(*e, option);
        else if (verb == VOC_SCAN)
          SCAN_NAME(*e);
        else
          DEACTIVATE_NAME(*e);
      }
    }
  }
};

TEST_F(SymbolsTest, BuiltinsAndActivation) {
  activation(" %ACTIVATE SUBSTR;");
  SYM_ENTRY *substr = LOOKUP_SYMBOL(name("SUBSTR"));
  ASSERT_NE(substr, nullptr);
  EXPECT_EQ(substr->kind, SYM_BUILTIN);
  EXPECT_EQ(substr->builtin, 21);
  EXPECT_EQ(substr->scan, SCAN_ACTIVE);
  EXPECT_TRUE(run().names_active);
  activation(" %DEACTIVATE INDEX;");
  // Deactivating a name that has no entry neither creates one nor queues a message.
  EXPECT_EQ(LOOKUP_SYMBOL(name("INDEX")), nullptr);
  EXPECT_TRUE(queued().empty());
  activation(" %SCAN COPY;");
  EXPECT_EQ(queued(), std::vector<int32_t>{3518});
  activation(" %ACTIVATE NOSUCH;");
  // The queue is not emptied between statements, so each expectation repeats the numbers that came
  // before.
  EXPECT_EQ(queued(), (std::vector<int32_t>{3518, 3518}));
}

TEST_F(SymbolsTest, ActivationOptions) {
  declare(" %DCL A CHAR, B FIXED, C;");
  EXPECT_EQ(LOOKUP_SYMBOL(name("A"))->scan, SCAN_INACTIVE);
  activation(" %ACTIVATE A NORESCAN, B RESCAN, C;");
  EXPECT_EQ(LOOKUP_SYMBOL(name("A"))->scan, SCAN_NORESCAN);
  EXPECT_EQ(LOOKUP_SYMBOL(name("B"))->scan, SCAN_RESCAN);
  // C has no option and ends up like B, which asks for RESCAN explicitly.
  EXPECT_EQ(LOOKUP_SYMBOL(name("C"))->scan, SCAN_RESCAN);
  activation(" %DEACTIVATE A;");
  EXPECT_EQ(LOOKUP_SYMBOL(name("A"))->scan, SCAN_INACTIVE);
  activation(" %SCAN B;");
  // SCAN changes the state of a name that is already active, here from rescan to norescan, and
  // leaves its type alone.
  EXPECT_EQ(LOOKUP_SYMBOL(name("B"))->scan, SCAN_NORESCAN);
  EXPECT_EQ(LOOKUP_SYMBOL(name("B"))->kind, SYM_FIXED);
  EXPECT_EQ(LOOKUP_SYMBOL(name("C"))->kind, SYM_CHARACTER);
  EXPECT_TRUE(queued().empty());
}

TEST_F(SymbolsTest, ArraysAndLabelsCannotBeActivated) {
  declare(" %DCL V(3) FIXED;");
  SYM_ENTRY *label = DEFINE_LABEL(name("L"), nullptr);
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(DEFINE_LABEL(name("L"), nullptr), nullptr);
  activation(" %ACTIVATE V, L;");
  // 3911 comes from the second definition of L, 3530 from activating the array V and 3531 from
  // activating the label L.
  EXPECT_EQ(queued(), (std::vector<int32_t>{3911, 3530, 3531}));
}

TEST_F(SymbolsTest, Bounds) {
  declare(" %DCL A(5:1) FIXED, B(0) CHAR, C(2:4, 3) FIXED;");
  // 3545 reports the reversed bounds of A, which are swapped to 1:5; 3517 reports the upper bound
  // 0 of B, which becomes 1:1.
  EXPECT_EQ(queued(), (std::vector<int32_t>{3545, 3517}));
  const SYM_ENTRY *a = LOOKUP_SYMBOL(name("A"));
  ASSERT_EQ(a->dimensions, 1);
  EXPECT_EQ(a->bounds[0].lower, 1);
  EXPECT_EQ(a->bounds[0].upper, 5);
  const SYM_ENTRY *b = LOOKUP_SYMBOL(name("B"));
  EXPECT_EQ(b->bounds[0].lower, 1);
  EXPECT_EQ(b->bounds[0].upper, 1);
  const SYM_ENTRY *c = LOOKUP_SYMBOL(name("C"));
  ASSERT_EQ(c->dimensions, 2);
  // The last dimension steps by one FIXED element, 4 bytes, and the first by a row of three, 12
  // bytes. The origin, 28, is the offset of the lower bounds C(2,1), so that element lies at 2*12
  // + 1*4 - 28 = 0. Three rows of 12 bytes make 36.
  EXPECT_EQ(c->bounds[1].multiplier, 4);
  EXPECT_EQ(c->bounds[0].multiplier, 12);
  EXPECT_EQ(c->origin, 2 * 12 + 1 * 4);
  EXPECT_EQ(c->element_bytes, 36);
}

TEST_F(SymbolsTest, OversizedArrayBecomesOneByOne) {
  // 2,000,001 elements of 4 bytes would need 8,000,004 bytes. The entry is still made, with bounds
  // 1:1, so later references find a symbol.
  declare(" %DCL A(0:2000000) FIXED;");
  EXPECT_EQ(queued(), std::vector<int32_t>{3792});
  const SYM_ENTRY *a = LOOKUP_SYMBOL(name("A"));
  EXPECT_EQ(a->bounds[0].lower, 1);
  EXPECT_EQ(a->bounds[0].upper, 1);
}

TEST_F(SymbolsTest, Redeclarations) {
  // Repeating a declaration with the same type, or with no type at all, is accepted silently.
  declare(" %DCL A CHAR; %DCL A CHAR; %DCL A; %DCL B FIXED; %DCL B FIXED;");
  EXPECT_TRUE(queued().empty());
  declare(" %DCL A FIXED;");
  EXPECT_EQ(queued(), std::vector<int32_t>{3251});
  // 3251 is a conflict with an earlier declaration, 3252 a conflict between attributes inside one
  // declaration.
  declare(" %DCL C CHARACTER FIXED;");
  EXPECT_EQ(queued(), (std::vector<int32_t>{3251, 3252}));
  declare(" %DCL D BUILTIN;");
  EXPECT_TRUE(queuedHas(3589));
  declare(" %DCL (E, F) FIXED;");
  EXPECT_EQ(LOOKUP_SYMBOL(name("E"))->kind, SYM_FIXED);
  EXPECT_EQ(LOOKUP_SYMBOL(name("F"))->kind, SYM_FIXED);
}

TEST_F(SymbolsTest, ScanOptionsOfAnExecutedDeclare) {
  const auto lists = parse({" %DCL A CHAR RESCAN; %DCL B FIXED NOSCAN SCAN;"});
  for (TXT_NODE *list : lists)
    for (TXT_NODE *item : elementsOf(list, nestedKind(TXT_DCL_LIST))) {
      DECLARE_ITEM(*item);
      SET_SCAN_OPTIONS(*item);
    }
  EXPECT_EQ(LOOKUP_SYMBOL(name("A"))->scan, SCAN_RESCAN);
  // B names both NOSCAN and SCAN: the conflict is reported once and B stays inactive.
  EXPECT_EQ(LOOKUP_SYMBOL(name("B"))->scan, SCAN_INACTIVE);
  EXPECT_EQ(queued(), std::vector<int32_t>{3252});
}

TEST_F(SymbolsTest, ProcedureEntriesAndParameters) {
  std::string statement = " %P: PROC (";
  // Seventy names exceed the 63 parameters an entry keeps. The excess is reported by a single
  // 3781, not by one message for each dropped name.
  for (int i = 1; i <= 70; ++i)
    statement += (i > 1 ? "," : "") + std::string("A") + std::to_string(i);
  statement += ") RETURNS (FIXED);";
  // Records split after commas, so no name is cut.
  std::vector<std::string> records;
  std::string record;
  for (const char c : statement) {
    record += c;
    // The longest piece added after a 50-character record is "A70,", so a split record stays well
    // below 72 characters.
    if (c == ',' && record.size() > 50) {
      records.push_back(record);
      record = " ";
    }
  }
  records.push_back(record);
  const auto lists = parse(records);
  ASSERT_EQ(lists.size(), 1u);
  SYM_ENTRY *p = DEFINE_PROC_ENTRY(name("P"), lists[0]);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->parameter_count, 63);
  EXPECT_EQ(p->proc_flags & PROC_RETURNS_FIXED, PROC_RETURNS_FIXED);
  EXPECT_EQ(queued(), std::vector<int32_t>{3781});
  EXPECT_EQ(DEFINE_PROC_ENTRY(name("P"), lists[0]), nullptr);
  EXPECT_TRUE(queuedHas(3916));
  SYM_ENTRY *q = DEFINE_SECONDARY_ENTRY(name("Q"), lists[0], p);
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q->parameter_count, 63);
  EXPECT_EQ(LOOKUP_SYMBOL(name("Q")), q);

  auto names = elementsOf(lists[0], TXT_NAME);
  // The first call has to create the missing entry and queues 3582. The second finds A1 already
  // made a parameter and queues 3949, leaving its position at 1.
  DEFINE_PARAMETER(*names[1], 1); // A1, not declared
  EXPECT_TRUE(queuedHas(3582));
  DEFINE_PARAMETER(*names[1], 1);
  EXPECT_TRUE(queuedHas(3949));
  EXPECT_EQ(reinterpret_cast<SYM_ENTRY *>(names[1]->operand3)->parameter, 1);
}

TEST_F(SymbolsTest, ScopesKeepEntriesApart) {
  declare(" %DCL A FIXED;");
  // Any scope other than the outer one will do: LOOKUP_SYMBOL then no longer sees A, while
  // LOOKUP_OUTER_SYMBOL does.
  run().scope = 7;
  EXPECT_EQ(LOOKUP_SYMBOL(name("A")), nullptr);
  EXPECT_NE(LOOKUP_OUTER_SYMBOL(name("A")), nullptr);
  SYM_ENTRY *implicit = NEW_IMPLICIT_VARIABLE(name("U"));
  // An implicit variable goes to the outer scope even when it is met inside another one.
  EXPECT_EQ(implicit->scope, run().outer_scope);
  EXPECT_EQ(implicit->scan, SCAN_INACTIVE);
  run().scope = run().outer_scope;
}

TEST_F(SymbolsTest, BuiltinNamesAndTruth) {
  EXPECT_EQ(BUILTIN_LOOKUP("COLLATE", 7), 1);
  EXPECT_EQ(BUILTIN_LOOKUP("VERIFY", 6), 26);
  // The whole name has to match, not just its beginning; 0 means no built-in.
  EXPECT_EQ(BUILTIN_LOOKUP("VERIFYX", 7), 0);
  EXPECT_STREQ(BUILTIN_NAME(21), "SUBSTR");
  EXPECT_EQ(BUILTIN_NAME(27), nullptr);
  for (const int16_t number : {1, 5, 16, 26}) {
    const char *text = BUILTIN_NAME(number);
    EXPECT_EQ(BUILTIN_LOOKUP(text, static_cast<int32_t>(std::strlen(text))), number);
  }
  struct Case {
    int16_t op;
    int32_t result;
    int truth;
  };
  // Each row pairs an operator number with a comparison result of -1, 0 or 1 and the truth
  // expected. Operator 15, for example, is true for 0 and false for 1.
  for (const Case c : {Case{15, 0, 1}, Case{15, 1, 0}, Case{16, 1, 1}, Case{16, 0, 0},
                       Case{17, 0, 1}, Case{18, -1, 1}, Case{18, 0, 0}, Case{19, 0, 1},
                       Case{19, 1, 0}, Case{20, 0, 0}, Case{20, -1, 1}})
    EXPECT_EQ(COMPARE_TO_TRUTH(c.op, c.result), c.truth) << c.op << " " << c.result;
}

} // namespace
} // namespace nmac::test
