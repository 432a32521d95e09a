// The plug-in as the engine loads it: the export, the slots "main" fills and
// the initialisation.
#include "cob_fixture.hpp"
#include "qtrrlib_test.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>

namespace {

std::string bin_dir() { return std::getenv("ORX_BIN_DIR"); }

std::string run(const std::string &command) {
  std::string out;
  FILE *pipe = popen(command.c_str(), "r");
  if (pipe == nullptr)
    return out;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
    out += buffer;
  pclose(pipe);
  return out;
}

TEST(CobPlugin, ExportsMainByName) {
  const std::string symbols = run("nm -D --defined-only " + bin_dir() + "/ORXDXCB1.so");
  // The blank before and the newline after "main" make the whole name match, and "T" marks a
  // global symbol in the code section.
  EXPECT_NE(symbols.find(" T main\n"), std::string::npos) << symbols;
}

TEST(CobPlugin, MainFillsExactlyItsSlots) {
  HMODULE library = LoadLibraryA("ORXDXCB1");
  ASSERT_NE(library, nullptr);
  auto entry = reinterpret_cast<DbgEvaluatorMainEntry>(
      reinterpret_cast<void *>(GetProcAddress(library, "main")));
  ASSERT_NE(entry, nullptr);
  // The table is handled as 36 plain pointers so that each slot can be checked by number; the
  // assertion below keeps the two sizes equal.
  void *slots[36];
  static_assert(sizeof slots == sizeof(DbgEvaluatorTable));
  // Each slot starts with a value of its own, so a slot left alone can be told from one that was
  // cleared or filled.
  for (int i = 0; i < 36; ++i)
    slots[i] = reinterpret_cast<void *>(static_cast<uintptr_t>(0x5100 + i));
  DbgInitializeEntry initialize = entry(reinterpret_cast<DbgEvaluatorTable *>(slots));
  ASSERT_NE(initialize, nullptr);
  // The two sets hold 24 and 9 slots. The remaining three must keep their start value, so a change
  // to what "main" fills has to be made here too.
  const std::set<int> filled = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 12,
                                13, 16, 17, 18, 19, 23, 26, 27, 28, 29, 32, 33};
  const std::set<int> cleared = {11, 14, 15, 20, 21, 22, 24, 25, 30};
  for (int i = 0; i < 36; ++i) {
    const auto sentinel = reinterpret_cast<void *>(static_cast<uintptr_t>(0x5100 + i));
    if (filled.count(i) != 0) {
      EXPECT_NE(slots[i], nullptr) << i;
      EXPECT_NE(slots[i], sentinel) << i;
    } else if (cleared.count(i) != 0) {
      EXPECT_EQ(slots[i], nullptr) << i;
    } else {
      EXPECT_EQ(slots[i], sentinel) << i; // 31, 34, 35 stay as they were
    }
  }

  // Through the loaded library: initialise, build and test a condition.
  cobfake::FakeEngine engine;
  const DbgTypeId amount = engine.item("Ck3,2,5");
  engine.static_symbol("AMT", 0x40, amount);
  // Packed 01 23 4C with two decimals is 12.34, so "AMT > 12" is true.
  engine.poke(engine.base + 0x40, bytes_of({0x01, 0x23, 0x4C}));
  DbgExprServiceTable services = engine.table();
  // The counter is compared with its earlier value, as other calls in the same process may have
  // raised it already.
  const int before = qtrTestServiceCount("_qtrCOBOLInit");
  initialize(reinterpret_cast<DbgEvaluatorTable *>(slots), &services);
  EXPECT_EQ(qtrTestServiceCount("_qtrCOBOLInit"), before + 1);
  const auto *table = reinterpret_cast<DbgEvaluatorTable *>(slots);
  ExprIntRep rep = nullptr;
  ASSERT_EQ(table->DbgBuildExprIntRep("AMT > 12", engine.context(), 0, 0, &rep), 0);
  // The services were copied: the engine's table may change afterwards.
  services = DbgExprServiceTable{};
  EXPECT_EQ(table->DbgTestExpr(rep, engine.context()), 8);
  // Must come before FreeLibrary, because the freeing function lives in the library.
  table->DbgFreeExprIntRep(rep);
  FreeLibrary(library);
}

class CobEntry : public CobFixture {};

TEST_F(CobEntry, EmptyServiceWordAnswersLikeAFailedOne) {
  const DbgTypeId amount = engine.item("Ck3,2,5");
  engine.static_symbol("AMT", 0x40, amount);
  engine.poke(engine.base + 0x40, bytes_of({0x01, 0x23, 0x4C}));
  EXPECT_EQ(test("AMT > 12"), 8);
  // Takes each service away in two ways, first as an empty word in the table and then as a service
  // that fails. Both must end in 11.
  for (int word : {cobfake::w_read_memory, cobfake::w_context_mode, cobfake::w_section_address}) {
    engine.empty = {word};
    // The evaluator keeps its own copy of the services, so a changed engine table takes effect
    // only after another init().
    init();
    EXPECT_EQ(test("AMT > 12"), 11) << word;
    engine.empty.clear();
    engine.fail[word] = 1;
    init();
    EXPECT_EQ(test("AMT > 12"), 11) << word;
    // Cleared so that the next round tests its own word alone.
    engine.fail.clear();
  }
  // No symbol search and no register: the name is neither.
  engine.empty = {cobfake::w_search_symbols};
  init();
  EXPECT_EQ(validate("AMT"), 6);
}

TEST_F(CobEntry, RepresentationFollowsModeAndOperandCount) {
  const DbgTypeId text = engine.item("Ca4");
  engine.static_symbol("NAME", 0x10, text);
  engine.poke(engine.base + 0x10, bytes_of({'A', 'B', 'C', 'D'}));
  ExprIntRep single = build("NAME");
  ExprIntRep relation = build("NAME = 'ABCD'");
  ASSERT_NE(single, nullptr);
  ASSERT_NE(relation, nullptr);
  // The expressions are built once and validated in both modes, so what depends on the mode must
  // be worked out at validation and not at build time.
  for (uint16_t mode : {1, 2}) {
    engine.main.mode = mode;
    TypeResultInfo info = nullptr;
    ASSERT_EQ(t.DbgValidateExpr(single, engine.context(), &info), 2);
    // Only the single operand in mode 1 gets 6. The relation stays at 0 in both modes.
    EXPECT_EQ(info->representation, mode == 1 ? 6 : 0);
    EXPECT_EQ(info->kind, 1);
    t.DbgFreeTypeResultInfo(info);
    ASSERT_EQ(t.DbgValidateExpr(relation, engine.context(), &info), 2);
    EXPECT_EQ(info->representation, 0);
    EXPECT_EQ(info->type.index, 0x92u);
    t.DbgFreeTypeResultInfo(info);
  }
  EXPECT_EQ(t.DbgTestExpr(relation, engine.context()), 8);
  // A lone name is no condition, so testing it answers 10, neither true nor false.
  EXPECT_EQ(t.DbgTestExpr(single, engine.context()), 10);
  t.DbgFreeExprIntRep(single);
  t.DbgFreeExprIntRep(relation);
}

TEST_F(CobEntry, ResultTextLastsUntilTheNextEvaluation) {
  const DbgTypeId text = engine.item("Ca4");
  engine.static_symbol("NAME", 0x10, text);
  ExprIntRep rep = build("NAME");
  EvalResultInfo first = nullptr;
  EvalResultInfo second = nullptr;
  const char *first_text = nullptr;
  const char *second_text = nullptr;
  // Calls the table directly, since the fixture's evaluate() would free the first result before
  // making the second.
  ASSERT_EQ(t.DbgEvaluateExpr(rep, engine.context(), &first, &first_text), 32);
  EXPECT_STREQ(first_text, "NAME");
  ASSERT_EQ(t.DbgEvaluateExpr(rep, engine.context(), &second, &second_text), 32);
  EXPECT_STREQ(second_text, "NAME");
  // The first record is still the engine's and still whole.
  EXPECT_EQ(first->base, engine.base + 0x10);
  EXPECT_EQ(first->kind, 1);
  t.DbgFreeEvalResultInfo(first);
  t.DbgFreeEvalResultInfo(second);
  t.DbgFreeExprIntRep(rep);
  // Both functions must accept null: the fixture's validate() frees its record without checking
  // it.
  t.DbgFreeEvalResultInfo(nullptr);
  t.DbgFreeTypeResultInfo(nullptr);
}

TEST_F(CobEntry, ResultAddresses) {
  const DbgTypeId text = engine.item("Ca4");
  engine.static_symbol("NAME", 0x10, text);
  const DbgTypeId ptr = engine.pointer(1);
  engine.static_symbol("PTR", 0x20, ptr);
  // The low byte comes first, so these bytes are the address 0x12345678.
  engine.poke(engine.base + 0x20, bytes_of({0x78, 0x56, 0x34, 0x12}));
  // An item answers with where it lies, a pointer with what it holds, and a number with itself.
  // Four hex bytes can be an address, while five are too wide and give 63, as do text and unknown
  // names.
  struct Case {
    const char *text;
    uint16_t code;
    uint32_t address;
    uint32_t possible;
  } cases[] = {
      {"NAME", 61, engine.base + 0x10, 1},
      {"PTR", 61, 0x12345678, 1},
      {"4096", 61, 4096, 1},
      {"X'0000ABCD'", 61, 0xABCD, 1},
      {"X'0102030405'", 63, 0, 0},
      {"'AB'", 63, 0, 0},
      {"NOSUCH", 63, 0, 0},
  };
  for (const Case &c : cases) {
    ExprIntRep rep = build(c.text);
    ASSERT_NE(rep, nullptr) << c.text;
    uint32_t address = 0;
    EXPECT_EQ(t.DbgResultAddress(rep, engine.context(), &address), c.code) << c.text;
    if (c.code == 61) {
      EXPECT_EQ(address, c.address) << c.text;
    }
    EXPECT_EQ(t.DbgResultAddressPossible(rep, engine.context()), c.possible) << c.text;
    t.DbgFreeExprIntRep(rep);
  }
  // A pointer that cannot be read.
  engine.fail[cobfake::w_read_memory] = 3;
  ExprIntRep rep = build("PTR");
  uint32_t address = 0;
  // A pointer that cannot be read gives 9 and not 63, which keeps a failed read apart from an
  // expression that has no address.
  EXPECT_EQ(t.DbgResultAddress(rep, engine.context(), &address), 9);
  t.DbgFreeExprIntRep(rep);
}

TEST_F(CobEntry, SecondInitializeResetsDefaults) {
  // Changes one default first, so that the 6 found after init() proves a reset and not merely an
  // untouched value.
  t.DbgSetDefaultRep(1, 1);
  EXPECT_EQ(cob().default_rep[1], 1);
  init();
  EXPECT_EQ(cob().default_rep[1], 6);
  EXPECT_EQ(cob().default_rep[2], 8);
  EXPECT_EQ(cob().default_rep[4], 9);
  EXPECT_EQ(cob().default_rep[16], 2);
  EXPECT_EQ(cob().default_rep[17], 16);
  EXPECT_EQ(cob().dbcs_space[0], 0x81);
  EXPECT_EQ(cob().dbcs_space[1], 0x40);
}

} // namespace
