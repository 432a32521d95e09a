// The plug-in as the engine loads it: its exports, the slots "main" fills, the
// cells DBGINITIALIZE sets and the entries reached through the table.
#include "expression_entries.hpp"
#include "fake_services.hpp"
#include "kbrws20.h"
#include "orxws20.h"
#include "plisym.hpp"
#include "plisym_program.hpp"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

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

std::string library() { return std::string(std::getenv("ORX_BIN_DIR")) + "/orxdxpl1.so"; }

const char *const kCells[] = {"SERVICEROUTINEPOINTER",
                              "DBGEXPRREADMEMORY",
                              "DBGEXPRWRITEMEMORY",
                              "DBGEXPRGETCONTEXTTYPE",
                              "DBGEXPRGETCONTAININGCONTEXTINFO",
                              "DBGEXPRGETNUMCALLSTACKITEMS",
                              "DBGEXPRGETCALLSTACKENTRY",
                              "DBGEXPRSEARCHFORSYMBOLENTRY",
                              "DBGEXPRSYMBOLENTRYWITHINCONTEXT",
                              "PINITIALCONTEXT",
                              "POPERANDCONTEXT",
                              "EXP_CTL_OPA",
                              "TYPES",
                              "REPS",
                              "CRT_TYPEDEFAULTS"};

TEST(PliPlugin, Exports) {
  const std::string symbols = run("nm -D --defined-only " + library());
  EXPECT_NE(symbols.find(" T main\n"), std::string::npos) << symbols;
  for (const char *cell : kCells)
    EXPECT_NE(symbols.find(std::string(" ") + cell + "\n"), std::string::npos) << cell;
  for (const char *routine :
       {"GET_SFI_PTR", "FREE_CURRENT_BLK", "COPY_OVER_EXP", "TXT_PARSE_EXP", "TXT_PARSE_ASSIGN"})
    EXPECT_NE(symbols.find(std::string(" T ") + routine + "\n"), std::string::npos) << routine;
  // Nothing of the evaluator's inner workings, nor of the frame library, leaks out.
  EXPECT_EQ(symbols.find("plieval"), std::string::npos) << symbols;
  EXPECT_EQ(symbols.find("PliGuardedFrame"), std::string::npos) << symbols;
  const std::string dynamic = run("readelf -d " + library());
  EXPECT_NE(dynamic.find("Shared library: [orxws20.so]"), std::string::npos) << dynamic;
}

class Loaded : public ::testing::Test {
protected:
  void SetUp() override {
    module_ = LoadLibraryA("ORXDXPL1");
    ASSERT_NE(module_, nullptr);
    main_ = reinterpret_cast<DbgEvaluatorMainEntry>(
        reinterpret_cast<void *>(GetProcAddress(module_, "main")));
    ASSERT_NE(main_, nullptr);
  }
  void TearDown() override {
    if (module_ != nullptr)
      FreeLibrary(module_);
  }
  template <class T> T *cell(const char *name) {
    return reinterpret_cast<T *>(reinterpret_cast<void *>(GetProcAddress(module_, name)));
  }
  HMODULE module_ = nullptr;
  // main and DBGINITIALIZE over a fake engine holding one procedure's run-time
  // blocks (and the program's symbol tables when given), visible in context.
  bool initializeOver(DbgEvaluatorTable &table, plifake::FakeServices &engine, DbgContext context,
                      DbgExprServiceTable &services, plisym::Program *program = nullptr) {
    DbgInitializeEntry initialize = main_(&table);
    engine.stack = {{context, 0x401000, 0x00120000}};
    plisym::RuntimeImage image;
    image.option8 = 0x20;
    image.option10 = 31;
    for (auto &segment : program != nullptr ? program->layout(image) : plisym::layout(image))
      engine.map(segment.address, segment.bytes);
    engine.symbol("_SFI", image.sfi_offset, {context});
    services = engine.table();
    return initialize(&table, &services) == 0;
  }
  // Evaluates text and hands its result and root node to use; answers use's code.
  template <class Use>
  static uint32_t evaluateWith(DbgEvaluatorTable &table, DbgContext context, const char *text,
                               Use use) {
    ExprIntRep rep = nullptr;
    EXPECT_EQ(table.DbgBuildExprIntRep(text, context, 0, 0, &rep), 0) << text;
    EvalResultInfo result = nullptr;
    const char *message = nullptr;
    uint32_t code = 9999;
    if (table.DbgEvaluateExpr(rep, context, &result, &message) == 32) {
      TreeNodeInfo root = nullptr;
      EXPECT_EQ(table.DbgBuildRootNodeInfo(reinterpret_cast<TypeResultInfo>(result), &root), 14);
      code = use(result, root);
      table.DbgFreeEvalResultInfo(result); // the root node goes with its result
    }
    table.DbgFreeExprIntRep(rep);
    return code;
  }
  DbgEvaluatorMainEntry main_ = nullptr;
};

TEST_F(Loaded, MainFillsItsSlots) {
  void *slots[36];
  static_assert(sizeof slots == sizeof(DbgEvaluatorTable));
  for (int i = 0; i < 36; ++i)
    slots[i] = reinterpret_cast<void *>(static_cast<uintptr_t>(0x5100 + i));
  DbgInitializeEntry initialize = main_(reinterpret_cast<DbgEvaluatorTable *>(slots));
  ASSERT_NE(initialize, nullptr);
  // The entries built so far; every other slot up to 33 reads 0 (not offered).
  const std::set<int> filled = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 12, 13,
                                16, 17, 18, 19, 23, 26, 27, 28, 29, 31, 32, 33};
  for (int i = 0; i < 36; ++i) {
    if (i >= 34)
      EXPECT_EQ(slots[i], reinterpret_cast<void *>(static_cast<uintptr_t>(0x5100 + i))) << i;
    else if (filled.count(i) != 0)
      EXPECT_NE(slots[i], nullptr) << i;
    else
      EXPECT_EQ(slots[i], nullptr) << i;
  }
}

TEST_F(Loaded, InitializeSetsCellsAndDefaults) {
  DbgEvaluatorTable table{};
  DbgInitializeEntry initialize = main_(&table);
  plifake::FakeServices engine;
  DbgExprServiceTable services = engine.table();
  EXPECT_EQ(initialize(&table, &services), 0);
  EXPECT_EQ(*cell<DbgExprServiceTable *>("SERVICEROUTINEPOINTER"), &services);
  const struct {
    const char *name;
    void *word;
  } words[] = {
      {"DBGEXPRSEARCHFORSYMBOLENTRY",
       reinterpret_cast<void *>(services.DbgExprSearchForSymbolEntry)},
      {"DBGEXPRGETCALLSTACKENTRY", reinterpret_cast<void *>(services.DbgExprGetCallStackEntry)},
      {"DBGEXPRGETNUMCALLSTACKITEMS",
       reinterpret_cast<void *>(services.DbgExprGetNumCallStackItems)},
      {"DBGEXPRSYMBOLENTRYWITHINCONTEXT",
       reinterpret_cast<void *>(services.DbgExprSymbolEntryWithinContext)},
      {"DBGEXPRREADMEMORY", reinterpret_cast<void *>(services.DbgExprReadMemory)},
      {"DBGEXPRWRITEMEMORY", reinterpret_cast<void *>(services.DbgExprWriteMemory)},
      {"DBGEXPRGETCONTEXTTYPE", reinterpret_cast<void *>(services.DbgExprGetContextType)},
      {"DBGEXPRGETCONTAININGCONTEXTINFO",
       reinterpret_cast<void *>(services.DbgExprGetContainingContextInfo)},
  };
  for (const auto &w : words)
    EXPECT_EQ(*cell<void *>(w.name), w.word) << w.name;
  const uint32_t *types = cell<uint32_t>("TYPES");
  EXPECT_EQ(std::vector<uint32_t>(types, types + 5), (std::vector<uint32_t>{1, 2, 11, 9, 4}));
  const uint16_t *defaults = cell<uint16_t>("CRT_TYPEDEFAULTS");
  for (uint16_t type = 1; type <= DBG_TYPE_CODE_LAST; ++type) {
    uint16_t expected = 0;
    switch (type) {
    case 1:
      expected = 6;
      break;
    case 2:
      expected = 8;
      break;
    case 4:
      expected = 9;
      break;
    case 9:
      expected = 2;
      break;
    case 11:
      expected = 4;
      break;
    default:
      break;
    }
    EXPECT_EQ(defaults[type - 1], expected) << type;
  }

  // Through the table: types, representations and a changed default.
  uint32_t count = 0;
  const uint32_t *list = nullptr;
  EXPECT_EQ(table.DbgQueryTypes(&count, &list, 0), 50);
  EXPECT_EQ(count, 5u);
  EXPECT_EQ(table.DbgQueryTypeRepresentations(9, &count, &list), 52);
  EXPECT_EQ(std::vector<uint32_t>(list, list + count), (std::vector<uint32_t>{2, 1}));
  EXPECT_EQ(table.DbgQueryTypeRepresentations(3, &count, &list), 53);
  EXPECT_EQ(count, 0u);
  table.DbgSetDefaultRep(9, 1);
  EXPECT_EQ(defaults[9 - 1], 1);
  table.DbgSetDefaultRep(4, 1); // pointers allow only 9
  EXPECT_EQ(defaults[4 - 1], 9);
  table.DbgResetExprIntRep(nullptr);
  table.DbgTerminate();
}

// Through main, DBGINITIALIZE and the table only: a failing evaluation, then
// the next one works; the run time's state is as it was.
TEST_F(Loaded, FailureThenSuccess) {
  DbgEvaluatorTable table{};
  plifake::FakeServices engine;
  const DbgContext context = plifake::FakeServices::context(1);
  DbgExprServiceTable services{};
  ASSERT_TRUE(initializeOver(table, engine, context, services));

  auto evaluate = [&](const char *text, std::string *bytes) {
    ExprIntRep rep = nullptr;
    EXPECT_EQ(table.DbgBuildExprIntRep(text, context, 0, 0, &rep), 0) << text;
    EvalResultInfo result = nullptr;
    const char *message = nullptr;
    const uint16_t code = table.DbgEvaluateExpr(rep, context, &result, &message);
    if (code == 32) {
      const EXP_OPERAND *operand = reinterpret_cast<const EXPR_RESULT *>(result)->operand;
      const auto *data = static_cast<const uint8_t *>(operand->data);
      bytes->assign(data, data + (operand->type->arith.precision + 2) / 2);
      table.DbgFreeEvalResultInfo(result);
    }
    table.DbgFreeExprIntRep(rep);
    return code;
  };
  std::string bytes;
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(evaluate("1/0", &bytes), 33);
    EXPECT_EQ(evaluate("1+2", &bytes), 32);
    EXPECT_EQ(bytes, std::string("\x00\x3C", 2)); // FIXED DECIMAL(2) 3
  }
  ExprIntRep rep = nullptr;
  ASSERT_EQ(table.DbgBuildExprIntRep("1+2 = 3", context, 0, 0, &rep), 0);
  EXPECT_EQ(table.DbgTestExpr(rep, context), 8);
  table.DbgFreeExprIntRep(rep);
  ASSERT_EQ(table.DbgBuildExprIntRep("1+2 > 3", context, 0, 0, &rep), 0);
  EXPECT_EQ(table.DbgTestExpr(rep, context), 9);
  table.DbgFreeExprIntRep(rep);
  table.DbgTerminate();
}

} // namespace

namespace {

// Built-in calls as conditions, through the table only.
TEST_F(Loaded, BuiltinsAsConditions) {
  DbgEvaluatorTable table{};
  plifake::FakeServices engine;
  const DbgContext context = plifake::FakeServices::context(1);
  DbgExprServiceTable services{};
  ASSERT_TRUE(initializeOver(table, engine, context, services));
  const std::pair<const char *, uint16_t> cases[] = {
      {"ISLL(1, 33) = 2", 8},
      {"ISRL(-1, 28) = 15", 8},
      {"HEX(INOT(-2)) = '00000001'", 8},
      {"INDEX('ABCABC', 'C', 4) = 6", 8},
      {"SQRT(4E0) = 2", 8},
      {"ATAND(1E0, 1E0) = 45", 8},
      {"PTRVALUE(16) = NULL", 9},
      {"ABS(1, 2) = 1", 11},
      {"ADD(1, 2) = 1", 11},
      {"POS(1, 2) = 1", 11},
      {"ISLL(1, -1) = 0", 11},
  };
  for (auto [text, code] : cases) {
    ExprIntRep rep = nullptr;
    ASSERT_EQ(table.DbgBuildExprIntRep(text, context, 0, 0, &rep), 0) << text;
    EXPECT_EQ(table.DbgTestExpr(rep, context), code) << text;
    table.DbgFreeExprIntRep(rep);
  }
  table.DbgTerminate();
}

} // namespace

namespace {

// A condition raised inside the body of each guarded entry, through the table
// only: the entry answers its failure code, the thread's condition chain and
// frame registrations are as before, and the next evaluation works.
TEST_F(Loaded, ConditionInEveryGuardedEntry) {
  DbgEvaluatorTable table{};
  plifake::FakeServices engine;
  const DbgContext context = plifake::FakeServices::context(1);
  plisym::Program program("DCL X FIXED DEC(3); DCL C CHAR(3);");
  DbgExprServiceTable services{};
  ASSERT_TRUE(initializeOver(table, engine, context, services, &program));
  ASSERT_TRUE(engine.poke(program.symbol("C").data, {'1', '2', 'x'}));

  auto build = [&](const char *text) {
    ExprIntRep rep = nullptr;
    EXPECT_EQ(table.DbgBuildExprIntRep(text, context, 0, 0, &rep), 0) << text;
    return rep;
  };
  auto evaluateCode = [&](const char *text) -> uint32_t {
    ExprIntRep rep = build(text);
    EvalResultInfo result = nullptr;
    const char *message = nullptr;
    const uint16_t code = table.DbgEvaluateExpr(rep, context, &result, &message);
    table.DbgFreeExprIntRep(rep);
    return code;
  };
  auto withResult = [&](const char *text, auto use) -> uint32_t {
    return evaluateWith(table, context, text, use);
  };
  const struct {
    const char *entry;
    std::function<uint32_t()> call;
    uint32_t failure;
  } cases[] = {
      {"DBGEVALUATEEXPR zerodivide", [&] { return evaluateCode("1/0"); }, 33},
      {"DBGEVALUATEEXPR conversion", [&] { return evaluateCode("C + 1"); }, 33},
      {"DBGTESTEXPR",
       [&]() -> uint32_t {
         ExprIntRep rep = build("1/0 = 1");
         const uint16_t code = table.DbgTestExpr(rep, context);
         table.DbgFreeExprIntRep(rep);
         return code;
       },
       11},
      {"DBGRESULTADDRESS",
       [&]() -> uint32_t {
         ExprIntRep rep = build("X + 1/0");
         uint32_t address = 7;
         const uint16_t code = table.DbgResultAddress(rep, context, &address);
         table.DbgFreeExprIntRep(rep);
         return code;
       },
       63},
      {"DBGRESULTADDRESSPOSSIBLE",
       [&]() -> uint32_t {
         ExprIntRep rep = build("X + 1/0");
         const uint32_t code = table.DbgResultAddressPossible(rep, context);
         table.DbgFreeExprIntRep(rep);
         return code;
       },
       0},
      {"DBGUPDATETREEVALUE",
       [&]() -> uint32_t {
         return withResult("X", [&](EvalResultInfo result, TreeNodeInfo root) {
           return table.DbgUpdateTreeValue(context, result, root, 0, "C");
         });
       },
       48},
  };
  for (const auto &c : cases) {
    PLI_CONDITION_RECORD *const record = ORXPERNG();
    const int32_t depth = kbrCondHandRecursionCountQuery();
    KBR_REGISTRATION *const registration = KBRGRR();
    EXPECT_EQ(c.call(), c.failure) << c.entry;
    EXPECT_EQ(ORXPERNG(), record) << c.entry;
    EXPECT_EQ(kbrCondHandRecursionCountQuery(), depth) << c.entry;
    EXPECT_EQ(KBRGRR(), registration) << c.entry;
    // The next call works.
    const uint32_t three = withResult("1+2", [&](EvalResultInfo result, TreeNodeInfo) {
      const EXP_OPERAND *operand = reinterpret_cast<const EXPR_RESULT *>(result)->operand;
      const auto *data = static_cast<const uint8_t *>(operand->data);
      return std::string(data, data + 2) == std::string("\x00\x3C", 2) ? 3u : 0u;
    });
    EXPECT_EQ(three, 3u) << c.entry;
  }
  // The debuggee's X was not written by the failed update.
  EXPECT_EQ(engine.peek(program.symbol("X").data, 2), (plifake::Bytes{0, 0}));
  table.DbgTerminate();
}

// The store of the assignment operator, reached through the update slot: the
// value is converted or copied by the target's type, refusals write nothing.
TEST_F(Loaded, UpdateStoresAsAssignmentDoes) {
  DbgEvaluatorTable table{};
  plifake::FakeServices engine;
  const DbgContext context = plifake::FakeServices::context(1);
  plisym::Program program("DCL X FIXED BIN(31); DCL P POINTER; DCL Q POINTER NONNATIVE;"
                          " DCL C CHAR(5);");
  DbgExprServiceTable services{};
  ASSERT_TRUE(initializeOver(table, engine, context, services, &program));
  ASSERT_TRUE(engine.poke(program.symbol("P").data, {0x00, 0x10, 0x00, 0x00}));
  ASSERT_TRUE(engine.poke(program.symbol("X").data, {7, 0, 0, 0}));
  auto update = [&](const char *target, const char *text) -> uint32_t {
    return evaluateWith(table, context, target, [&](EvalResultInfo result, TreeNodeInfo root) {
      return table.DbgUpdateTreeValue(context, result, root, 0, text);
    });
  };
  EXPECT_EQ(update("Q", "P"), 46u);
  EXPECT_EQ(engine.peek(program.symbol("Q").data, 4), (plifake::Bytes{0x00, 0x00, 0x10, 0x00}));
  EXPECT_EQ(update("C", "'abc'"), 46u);
  EXPECT_EQ(engine.peek(program.symbol("C").data, 5), (plifake::Bytes{'a', 'b', 'c', ' ', ' '}));
  EXPECT_EQ(update("X", "P"), 48u); // a locator into a number
  EXPECT_EQ(update("P", "X"), 48u); // a number into a locator
  EXPECT_EQ(engine.peek(program.symbol("X").data, 4), (plifake::Bytes{7, 0, 0, 0}));
  EXPECT_EQ(engine.peek(program.symbol("P").data, 4), (plifake::Bytes{0x00, 0x10, 0x00, 0x00}));
  table.DbgTerminate();
}

} // namespace
