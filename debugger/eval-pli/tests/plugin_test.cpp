// The plug-in as the engine loads it: its exports, the slots "main" fills, the
// cells DBGINITIALIZE sets and the entries reached through the table.
#include "expression_entries.hpp"
#include "fake_services.hpp"
#include "kbrws20.h"
#include "orxws20.h"
#include "plisym.hpp"
#include "plisym_program.hpp"
#include "stored_values.hpp"

#include <windows.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>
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
                      DbgExprServiceTable &services, plisym::Program *program = nullptr,
                      uint8_t option8 = 0x20, const plisym::Table *program_classes = nullptr) {
    DbgInitializeEntry initialize = main_(&table);
    engine.stack = {{context, 0x00120000, 0x0011F000}};
    plisym::RuntimeImage image;
    image.option8 = option8;
    image.option10 = 31;
    plisym::Table classes{}; // the program's "or" and "not" characters
    classes['|'] = 1;
    classes['^'] = 2;
    image.classes = program_classes != nullptr ? *program_classes : classes;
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
      // The arithmetic functions are not evaluated here: they end the test.
      {"ABS(-1) = 1", 11},
      {"MAX(1, 2) = 2", 11},
      {"MIN(1, 2) = 1", 11},
      {"MOD(5, 3) = 2", 11},
      {"FLOOR(1.5) = 1", 11},
      {"CEIL(1.5) = 2", 11},
      {"SIGN(-2) = -1", 11},
      {"TRUNC(1.5) = 1", 11},
      {"ADD(1, 2, 5) = 3", 11},
      {"MAX(1,2,3,4,5,6,7,8,9,10,11,12,13,14,15) = 15", 11},
      {"INDEX('ABC', 'C') = 3", 8}, // and the next test works
  };
  auto test = [&](const std::string &text) {
    ExprIntRep rep = nullptr;
    EXPECT_EQ(table.DbgBuildExprIntRep(text.c_str(), context, 0, 0, &rep), 0) << text;
    const uint16_t code = table.DbgTestExpr(rep, context);
    table.DbgFreeExprIntRep(rep);
    return code;
  };
  for (auto [text, code] : cases)
    EXPECT_EQ(test(text), code) << text;
  // Arguments wait on the operand stack until their call: 36 nested IOR calls
  // hold 14 each (504 entries), the innermost the rest; 512 are the most.
  auto nested = [](int innermost) {
    std::string text;
    for (int level = 0; level < 36; ++level)
      text += "IOR(0,0,0,0,0,0,0,0,0,0,0,0,0,0,";
    text += "IOR(1";
    for (int i = 1; i < innermost; ++i)
      text += ",0";
    return text + std::string(37, ')') + " = 1";
  };
  EXPECT_EQ(test(nested(8)), 8);
  EXPECT_EQ(test(nested(9)), 11);
  EXPECT_EQ(test("1+2 = 3"), 8);
  table.DbgTerminate();
}

// The not sign typed or pasted (UTF-8) and as the code page's byte is the operator the
// program's ^ is: with a class table that has the Latin-1 not sign (a program built here) and
// with one that has only ^.
TEST_F(Loaded, NotSignsAreTheCaretForms) {
  const plisym::Table built_here = plisym::programClasses();
  plisym::Table caret_only{};
  caret_only['|'] = 1;
  caret_only['^'] = 2;
  const struct {
    const char *caret, *typed;
  } cases[] = {
      {"1 ^= 2", "1 \u00ac= 2"},     {"2 ^= 2", "2 \u00ac= 2"},
      {"1 ^< 2", "1 \u00ac< 2"},     {"3 ^< 2", "3 \u00ac< 2"},
      {"1 ^> 2", "1 \u00ac> 2"},     {"3 ^> 2", "3 \u00ac> 2"},
      {"^'1'B", "\u00ac'1'B"},       {"^'0'B", "\u00ac'0'B"},
      {"^(1 = 2)", "\u00ac(1 = 2)"}, {"'1'B & ^'0'B", "'1'B & \u00ac'0'B"},
  };
  for (const plisym::Table *classes :
       {&built_here, static_cast<const plisym::Table *>(&caret_only)}) {
    DbgEvaluatorTable table{};
    plifake::FakeServices engine;
    const DbgContext context = plifake::FakeServices::context(1);
    DbgExprServiceTable services{};
    ASSERT_TRUE(initializeOver(table, engine, context, services, nullptr, 0x20, classes));
    auto test = [&](const std::string &text) {
      ExprIntRep rep = nullptr;
      if (table.DbgBuildExprIntRep(text.c_str(), context, 0, 0, &rep) != 0)
        return uint16_t{0}; // refused
      const uint16_t code = table.DbgTestExpr(rep, context);
      table.DbgFreeExprIntRep(rep);
      return code;
    };
    for (const auto &c : cases) {
      const uint16_t caret = test(c.caret);
      EXPECT_TRUE(caret == 8 || caret == 9) << c.caret << " " << caret;
      EXPECT_EQ(test(c.typed), caret) << c.typed;
      if (classes == &built_here) {
        std::string byte = c.typed; // the code page's byte itself
        byte.replace(byte.find("\u00ac"), 2, "\xac");
        EXPECT_EQ(test(byte), caret) << c.caret << " as the byte 0xAC";
      }
    }
    table.DbgTerminate();
  }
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

namespace {

// Lines of a Python model's answers to input.
std::vector<std::string> modelLines(const char *script, const std::string &input) {
  std::vector<std::string> out;
  std::string path = (std::filesystem::temp_directory_path() / "plugin_oracle_XXXXXX").string();
  const int fd = mkstemp(path.data());
  if (fd < 0)
    return out;
  const ssize_t written = write(fd, input.data(), input.size());
  close(fd);
  if (written == static_cast<ssize_t>(input.size())) {
    std::istringstream lines(run(std::string("/usr/bin/python3 ") + script + " < " + path));
    for (std::string line; std::getline(lines, line);)
      out.push_back(line);
  }
  std::remove(path.c_str());
  return out;
}

plifake::Bytes storedBytes(long long v, bool decimal, int p) {
  return decimal ? storedvalues::packed(v, p) : storedvalues::binaryBytes(v, p);
}

std::string storedValue(const uint8_t *b, bool decimal, int p) {
  return decimal ? storedvalues::unpacked(b, p) : storedvalues::binaryValue(b, p);
}

// Seeded FIXED DECIMAL and FIXED BINARY pairs through the loaded plug-in only:
// the result's attributes as the derivation model gives them, its value as
// the exact model truncates it, failures where the model finds none fits.
TEST_F(Loaded, ArithmeticAgainstTheModels) {
  std::mt19937 random(68u);
  const char *ops[] = {"+", "-", "*", "/"};
  struct Pair {
    std::string declarations, operands;
    int op, rel, rule, kind[2];
  };
  std::vector<Pair> pairs;
  std::ostringstream derive_input;
  std::vector<plifake::Bytes> values;
  while (pairs.size() < 600) {
    Pair pair;
    std::string attrs[2], fields[2];
    long long v[2];
    int kind[2], p[2], q[2];
    for (int k = 0; k < 2; ++k) {
      kind[k] = static_cast<int>(random() % 2); // 1 decimal
      p[k] = 1 + static_cast<int>(random() % (kind[k] ? 15 : 31));
      q[k] = static_cast<int>(random() % (std::min(p[k], 15) + 1));
      const unsigned long long limit =
          kind[k] ? static_cast<unsigned long long>(std::pow(10.0, p[k])) : 1ull << p[k];
      v[k] = static_cast<long long>(random() % limit) * (random() % 2 ? -1 : 1);
      attrs[k] = std::string(kind[k] ? "FIXED DEC(" : "FIXED BIN(") + std::to_string(p[k]) + "," +
                 std::to_string(q[k]) + ")";
      fields[k] = std::to_string(kind[k]) + " " +
                  std::to_string(kind[k]     ? 4
                                 : p[k] > 15 ? 2
                                             : 0) +
                  " " + std::to_string(p[k]) + " " + std::to_string(q[k]);
    }
    pair.kind[0] = kind[0];
    pair.kind[1] = kind[1];
    pair.rule = static_cast<int>(random() % 2);
    pair.op = 1 + static_cast<int>(random() % 4);
    pair.rel = static_cast<int>(random() % 6);
    pair.declarations = "DCL A " + attrs[0] + "; DCL B " + attrs[1] + ";";
    pair.operands = std::to_string(kind[0]) + " " + std::to_string(v[0]) + " " +
                    std::to_string(q[0]) + " " + std::to_string(kind[1]) + " " +
                    std::to_string(v[1]) + " " + std::to_string(q[1]);
    derive_input << pair.rule << " " << fields[0] << " " << fields[1] << " " << pair.op << "\n";
    values.push_back(storedBytes(v[0], kind[0], p[0]));
    values.push_back(storedBytes(v[1], kind[1], p[1]));
    pairs.push_back(pair);
  }
  const std::vector<std::string> derived = modelLines(DERIVE_ORACLE, derive_input.str());
  ASSERT_EQ(derived.size(), pairs.size());
  std::ostringstream value_input;
  const char *relations[] = {"=", "^=", "<", ">", "<=", ">="};
  std::vector<std::string> ours, attributes;
  std::vector<uint16_t> holds;
  std::vector<bool> used(pairs.size(), false);
  for (size_t i = 0; i < pairs.size(); ++i) {
    // Each of the three descriptors as "code,flags,precision,scale".
    int d[3][4];
    std::istringstream in(derived[i]);
    for (auto &desc : d) {
      char comma;
      in >> desc[0] >> comma >> desc[1] >> comma >> desc[2] >> comma >> desc[3];
    }
    // FIXED BINARY to FIXED DECIMAL goes through the run time's extended float:
    // past 18 digits it is not exact.
    const bool inexact = (pairs[i].kind[0] == 0 && d[0][0] == 1 && d[0][2] > 18) ||
                         (pairs[i].kind[1] == 0 && d[1][0] == 1 && d[1][2] > 18);
    if (inexact)
      continue;
    used[i] = true;
    DbgEvaluatorTable table{};
    plifake::FakeServices engine;
    const DbgContext context = plifake::FakeServices::context(1);
    DbgExprServiceTable services{};
    plisym::Program program(pairs[i].declarations);
    ASSERT_TRUE(
        initializeOver(table, engine, context, services, &program, pairs[i].rule ? 0x20 : 0x00));
    ASSERT_TRUE(engine.poke(program.symbol("A").data, values[2 * i]));
    ASSERT_TRUE(engine.poke(program.symbol("B").data, values[2 * i + 1]));
    const std::string text = std::string("A ") + ops[pairs[i].op - 1] + " B";
    std::string value = "code 33", attrs = "none";
    evaluateWith(table, context, text.c_str(), [&](EvalResultInfo result, TreeNodeInfo) {
      const EXP_OPERAND *o = reinterpret_cast<const EXPR_RESULT *>(result)->operand;
      attrs = std::to_string(o->type->arith.type) + "," + std::to_string(o->type->arith.flags) +
              "," + std::to_string(o->type->arith.precision) + "," +
              std::to_string(int(o->type->arith.scale) - 128);
      value = storedValue(static_cast<const uint8_t *>(o->data), o->type->arith.type == 1,
                          o->type->arith.precision);
      return 0u;
    });
    // A relation of the same pair: the model answers the exact difference.
    ExprIntRep rep = nullptr;
    const std::string relation = std::string("A ") + relations[pairs[i].rel] + " B";
    EXPECT_EQ(table.DbgBuildExprIntRep(relation.c_str(), context, 0, 0, &rep), 0);
    holds.push_back(table.DbgTestExpr(rep, context));
    table.DbgFreeExprIntRep(rep);
    table.DbgTerminate();
    ours.push_back(pairs[i].declarations + " " + text + ": " + value);
    attributes.push_back(attrs);
    std::ostringstream converted;
    converted << d[0][0] << " " << d[0][3] << " " << d[0][2] << " " << d[1][0] << " " << d[1][3]
              << " " << d[1][2] << "\n";
    value_input << pairs[i].operands << " " << pairs[i].op << " " << d[2][0] << " " << d[2][2]
                << " " << d[2][3] << " " << converted.str();
    value_input << pairs[i].operands << " 2 1 80 40 " << converted.str();
  }
  const std::vector<std::string> expected = modelLines(VALUE_ORACLE, value_input.str());
  ASSERT_EQ(expected.size(), 2 * ours.size());
  ASSERT_GT(ours.size(), 400u);
  int mismatches = 0, failures = 0;
  size_t k = 0;
  for (size_t i = 0; i < pairs.size() && mismatches < 10; ++i) {
    if (!used[i])
      continue;
    const std::string &arithmetic = expected[2 * k], &difference = expected[2 * k + 1];
    const std::string model =
        arithmetic == "overflow" || arithmetic == "zerodivide" ? "code 33" : arithmetic;
    // A comparison whose operands do not convert is a failed test (11).
    uint16_t relation_model = 11;
    if (difference != "overflow") {
      const int sign = difference == "0" ? 0 : difference[0] == '-' ? -1 : 1;
      const bool truth[] = {sign == 0, sign != 0, sign<0, sign> 0, sign <= 0, sign >= 0};
      relation_model = truth[pairs[i].rel] ? 8 : 9;
    }
    if (holds[k] != relation_model) {
      ++mismatches;
      ADD_FAILURE() << pairs[i].declarations << " A " << relations[pairs[i].rel] << " B with "
                    << pairs[i].operands << ": " << holds[k] << ", model " << relation_model;
    }
    failures += model == "code 33";
    const std::string mine = ours[k].substr(ours[k].rfind(": ") + 2);
    if (mine != model) {
      ++mismatches;
      ADD_FAILURE() << ours[k] << ", model " << model;
    }
    const std::string result_attrs = derived[i].substr(derived[i].rfind(' ') + 1);
    if (attributes[k] != "none" && attributes[k] != result_attrs) {
      ++mismatches;
      ADD_FAILURE() << ours[k] << ": attributes " << attributes[k] << ", model " << result_attrs;
    }
    ++k;
  }
  EXPECT_NE(failures, 0);
}

} // namespace

namespace {

// Result trees and their texts through the table only.
TEST_F(Loaded, TreesAndTexts) {
  DbgEvaluatorTable table{};
  plifake::FakeServices engine;
  const DbgContext context = plifake::FakeServices::context(1);
  plisym::Program program(
      "DEFINE STRUCTURE 1 node, 2 x FIXED BIN(31);"
      " DCL 1 S, 2 A FIXED BIN(15), 2 B, 3 C FIXED BIN(15), 3 D FIXED BIN(15), 2 E CHAR(2);"
      " DCL 1 T(2), 2 U FIXED BIN(15), 2 W CHAR(1); DCL M(2,3) FIXED BIN(31);"
      " DCL V(-5:5) FIXED BIN(15); DCL K FIXED DEC(5,2); DCL P POINTER; DCL Q POINTER NONNATIVE;"
      " DCL O OFFSET; DCL H HANDLE(node); DCL L LABEL; DCL G CHAR(2); DCL 1 R, 2 RL LABEL;");
  DbgExprServiceTable services{};
  ASSERT_TRUE(initializeOver(table, engine, context, services, &program));
  auto poke = [&](const char *name, const plifake::Bytes &bytes, uint32_t offset = 0) {
    ASSERT_TRUE(engine.poke(program.symbol(name).data + offset, bytes)) << name;
  };
  poke("T", {7, 0, 'q', 8, 0, 'r'});
  poke("M", {40, 0, 0, 0}, 12);
  poke("V", {99, 0}, 10);
  poke("K", {0x12, 0x34, 0x5C});
  poke("P", {0x00, 0x10, 0x00, 0x00});
  poke("Q", {0x00, 0x00, 0x10, 0x00});
  poke("O", {0x10, 0x00, 0x00, 0x00});
  poke("H", {0x00, 0x20, 0x00, 0x00});
  poke("G", {'A', 'B'});
  // Direct members in order; B has two.
  std::vector<std::string> members;
  uint32_t b_count = 0;
  evaluateWith(table, context, "S", [&](EvalResultInfo result, TreeNodeInfo root) {
    auto info = reinterpret_cast<TypeResultInfo>(result);
    uint32_t count = 0;
    EXPECT_EQ(table.DbgQueryStructInfo(info, root, &count), 18);
    for (uint32_t i = 1; i <= count; ++i) {
      TreeNodeInfo member = nullptr;
      const char *name = nullptr;
      if (table.DbgQueryStructElementInfo(info, root, i, &member, &name) != 24)
        continue;
      members.push_back(name);
      if (members.back() == "B")
        table.DbgQueryStructInfo(info, member, &b_count);
      table.DbgFreeTreeNodeInfo(member);
    }
    return 0u;
  });
  EXPECT_EQ(members, (std::vector<std::string>{"A", "B", "E"}));
  EXPECT_EQ(b_count, 2u);
  // T(2).U is the second element's member.
  EXPECT_EQ(evaluateWith(table, context, "T(2).U",
                         [&](EvalResultInfo result, TreeNodeInfo) {
                           const EXP_OPERAND *o =
                               reinterpret_cast<const EXPR_RESULT *>(result)->operand;
                           return uint32_t{static_cast<const uint8_t *>(o->data)[0]};
                         }),
            8u);
  // Element 4 of a 2 x 3 array is M(2,1); element numbers outside give 27.
  std::string name;
  uint32_t value = 0;
  evaluateWith(table, context, "M", [&](EvalResultInfo result, TreeNodeInfo root) {
    auto info = reinterpret_cast<TypeResultInfo>(result);
    TreeNodeInfo element = nullptr;
    EXPECT_EQ(table.DbgQueryArrayElementInfo(info, root, 0, &element), 27);
    EXPECT_EQ(table.DbgQueryArrayElementInfo(info, root, 7, &element), 27);
    if (table.DbgQueryArrayElementInfo(info, root, 4, &element) == 26) {
      value = static_cast<const uint8_t *>(reinterpret_cast<const EXP_OPERAND *>(element)->data)[0];
      const char *full = table.DbgArrayElementFullName(info, root, "M", 0);
      name = full != nullptr ? full : "";
      table.DbgFreeTreeNodeInfo(element);
    }
    return 0u;
  });
  EXPECT_EQ(value, 40u);
  EXPECT_EQ(name, "M(2,1)");
  evaluateWith(table, context, "V", [&](EvalResultInfo result, TreeNodeInfo root) {
    auto info = reinterpret_cast<TypeResultInfo>(result);
    TreeNodeInfo element = nullptr;
    if (table.DbgQueryArrayElementInfo(info, root, 6, &element) == 26) {
      const char *full = table.DbgArrayElementFullName(info, root, "V", 0);
      name = full != nullptr ? full : "";
      table.DbgFreeTreeNodeInfo(element);
    }
    return 0u;
  });
  EXPECT_EQ(name, "V( 0)");
  // Texts, as the run time writes the same bytes.
  auto text = [&](const char *expression, uint16_t representation = 0) {
    std::string out = "none";
    evaluateWith(table, context, expression, [&](EvalResultInfo result, TreeNodeInfo root) {
      const char *v = nullptr;
      const uint16_t code = table.DbgFormatTreeValue(root, representation, result, &v);
      out = code == 38 ? std::string(v) : "code " + std::to_string(code);
      return 0u;
    });
    return out;
  };
  const uint8_t packed[3] = {0x12, 0x34, 0x5C};
  EXPECT_EQ(text("K"), storedvalues::runTimeText(packed, 5, 2));
  EXPECT_EQ(text("G", 1), "'4142'X");
  EXPECT_EQ(text("P"), "PTRVALUE('00001000'xn)");
  EXPECT_EQ(text("Q"), "PTRVALUE('00001000'xn)");
  EXPECT_EQ(text("O"), "OFFSETVALUE('00000010'xn)");
  EXPECT_EQ(text("H"), "BIND(: NODE, PTRVALUE('00002000'xn) :)");
  EXPECT_EQ(text("'1010'B", 1), "'A0'BX");
  EXPECT_EQ(text("L"), "none"); // a LABEL has no value to show
  uint32_t label = 0;
  evaluateWith(table, context, "R", [&](EvalResultInfo result, TreeNodeInfo root) {
    TreeNodeInfo member = nullptr;
    const char *member_name = nullptr;
    if (table.DbgQueryStructElementInfo(reinterpret_cast<TypeResultInfo>(result), root, 1, &member,
                                        &member_name) == 24) {
      const char *v = nullptr;
      label = table.DbgFormatTreeValue(member, 0, result, &v);
      table.DbgFreeTreeNodeInfo(member);
    }
    return 0u;
  });
  EXPECT_EQ(label, 41u);
  table.DbgTerminate();
}

} // namespace
