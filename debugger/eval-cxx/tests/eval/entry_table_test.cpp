// The plug-in as the engine loads it, its initialisation and the trace switches.
#include "eval/entry_points.h"
#include "eval_fixture.h"

#include <windows.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace orx::cx {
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

std::string slurp(const std::filesystem::path &path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class TempFolder {
public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "cxevalXXXXXX").string();
    path = mkdtemp(pattern.data());
  }
  ~TempFolder() { std::filesystem::remove_all(path); }
  std::filesystem::path path;
};

TEST(CxPlugin, ExportsMainAlone) {
  const std::string symbols =
      run(std::string("nm -D --defined-only ") + std::getenv("ORX_BIN_DIR") + "/ORXDXCX1.so");
  EXPECT_NE(symbols.find(" T main\n"), std::string::npos) << symbols;
  EXPECT_EQ(symbols.find("Dbg"), std::string::npos) << symbols;
}

TEST(CxPlugin, MainFillsEverySlotAndInitialisesOnce) {
  HMODULE library = LoadLibraryA("ORXDXCX1");
  ASSERT_NE(library, nullptr);
  auto entry = reinterpret_cast<DbgEvaluatorMainEntry>(
      reinterpret_cast<void *>(GetProcAddress(library, "main")));
  ASSERT_NE(entry, nullptr);
  void *slots[36];
  static_assert(sizeof slots == sizeof(DbgEvaluatorTable));
  for (int i = 0; i < 36; ++i)
    slots[i] = reinterpret_cast<void *>(static_cast<uintptr_t>(0x7100 + i));
  auto *table = reinterpret_cast<DbgEvaluatorTable *>(slots);
  DbgInitializeEntry initialize = entry(table);
  ASSERT_NE(initialize, nullptr);
  for (int i = 0; i < 36; ++i) {
    EXPECT_NE(slots[i], nullptr) << i;
    EXPECT_NE(slots[i], reinterpret_cast<void *>(static_cast<uintptr_t>(0x7100 + i))) << i;
    for (int j = 0; j < i; ++j)
      EXPECT_NE(slots[i], slots[j]) << i << " " << j;
  }
  cxfake::FakeEngine engine;
  DbgExprServiceTable services = engine.table();
  EXPECT_EQ(initialize(table, &services), 1);
  // The second call answers its first argument (the low half the 16-bit answer holds).
  DbgExprServiceTable other{};
  EXPECT_EQ(initialize(table, &other), static_cast<uint16_t>(reinterpret_cast<uintptr_t>(table)));
  table->DbgTerminate();
  FreeLibrary(library);
}

class CxInitialize : public EvalTest {};

TEST_F(CxInitialize, CopiesTheServicesOnceAndReadsTheEnvironmentOnce) {
  unsetenv("DEBUGCX");
  evalState().services = DbgExprServiceTable{};
  DbgEvaluatorTable table{};
  DbgExprServiceTable services = engine.table();
  EXPECT_EQ(DbgInitialize(&table, &services), 1);
  EXPECT_EQ(evalState().services.DbgExprReadMemory, services.DbgExprReadMemory);
  EXPECT_EQ(evalState().noBase, 0u);

  setenv("DEBUGCX", "NOBASE", 1);
  DbgExprServiceTable empty{};
  EXPECT_EQ(DbgInitialize(&table, &empty),
            static_cast<uint16_t>(reinterpret_cast<uintptr_t>(&table)));
  unsetenv("DEBUGCX");
  EXPECT_EQ(evalState().services.DbgExprReadMemory, services.DbgExprReadMemory);
  EXPECT_EQ(evalState().noBase, 0u);
  EXPECT_EQ(engine.calls[10], 0u);
}

TEST_F(CxInitialize, DefaultRepresentationsPerClass) {
  DbgEvaluatorTable table{};
  DbgExprServiceTable services = engine.table();
  DbgInitialize(&table, &services);
  const uint16_t expected[16] = {0, 5, 8, 2, 9, 6, 11, 6, 0, 0, 0, 0, 0, 0, 0, 12};
  for (int i = 0; i < 16; ++i)
    EXPECT_EQ(evalState().defaultRep[i], expected[i]) << i;
  EXPECT_EQ(evalState().wcharNameLength, 7);
}

TEST_F(CxInitialize, DoubleByteSwitchFromTheEnvironment) {
  setenv("DEBUGDBCS", "", 1);
  chooseDoubleByteMode();
  unsetenv("DEBUGDBCS");
  EXPECT_EQ(evalState().dbcsMode, 1u);
  EXPECT_EQ(evalState().dbcsSwitch, 1);
}

class CxTrace : public EvalTest {
protected:
  void TearDown() override {
    EvalTest::TearDown();
    unsetenv("DEBUGCX");
    unsetenv("DEBUGCX_FILE");
  }
  void writeBoth() {
    trace("normal %d\n", 1);
    traceVerbose("verbose %d\n", 2);
  }
};

TEST_F(CxTrace, NoBaseAloneLeavesTracingOff) {
  setenv("DEBUGCX", "NOBASE", 1);
  readTraceOptions();
  EXPECT_EQ(evalState().noBase, 1u);
  EXPECT_EQ(evalState().noClass, 0u);
  EXPECT_EQ(evalState().traceOn, 0u);
  EXPECT_EQ(evalState().traceFile, nullptr);
}

TEST_F(CxTrace, InternalsWritesNormalAndVerboseLines) {
  TempFolder folder;
  const auto file = folder.path / "trace.txt";
  setenv("DEBUGCX", "x,INTERNALS;NOCLASS", 1);
  setenv("DEBUGCX_FILE", file.c_str(), 1);
  readTraceOptions();
  EXPECT_EQ(evalState().noClass, 1u);
  writeBoth();
  // Unbuffered: the lines are there before the file is closed.
  EXPECT_EQ(slurp(file), "normal 1\nverbose 2\n");
}

TEST_F(CxTrace, MemoryWritesOnlyNormalLines) {
  TempFolder folder;
  const auto file = folder.path / "trace.txt";
  setenv("DEBUGCX", "MEMORY", 1);
  setenv("DEBUGCX_FILE", file.c_str(), 1);
  readTraceOptions();
  writeBoth();
  closeTraceFile();
  EXPECT_EQ(slurp(file), "normal 1\n");
}

TEST_F(CxTrace, NoFileUnderEitherNameMeansNoTrace) {
  TempFolder folder;
  const auto saved = std::filesystem::current_path();
  std::filesystem::current_path(folder.path);
  std::filesystem::create_directory(folder.path / "blocked");
  std::filesystem::create_directory(folder.path / "DEBUGCX.DTB");
  setenv("DEBUGCX", "INTERNALS", 1);
  setenv("DEBUGCX_FILE", "blocked", 1);
  readTraceOptions();
  std::filesystem::current_path(saved);
  EXPECT_EQ(evalState().traceOn, 0u);
  EXPECT_EQ(evalState().traceInternals, 0u);
  EXPECT_EQ(evalState().traceFile, nullptr);
  writeBoth();
}

TEST_F(CxTrace, FallsBackToTheSecondName) {
  TempFolder folder;
  const auto saved = std::filesystem::current_path();
  std::filesystem::current_path(folder.path);
  std::filesystem::create_directory(folder.path / "DEBUGCX.DTA");
  setenv("DEBUGCX", "MEMORY", 1);
  readTraceOptions();
  std::filesystem::current_path(saved);
  EXPECT_EQ(evalState().traceFileName, "DEBUGCX.DTB");
  writeBoth();
  closeTraceFile();
  EXPECT_EQ(slurp(folder.path / "DEBUGCX.DTB"), "normal 1\n");
}

// A second connection of the engine in the same process terminates the
// evaluator and initialises it again: it copies the new services and compiles.
TEST_F(CxInitialize, AfterTerminateTheNextInitialiseStartsAgain) {
  unsetenv("DEBUGCX");
  DbgEvaluatorTable table{};
  DbgExprServiceTable services = engine.table();
  EXPECT_EQ(DbgInitialize(&table, &services), 1);
  DbgTerminate();
  DbgExprServiceTable again = engine.table();
  evalState().services = DbgExprServiceTable{};
  EXPECT_EQ(DbgInitialize(&table, &again), 1);
  EXPECT_EQ(evalState().services.DbgExprReadMemory, again.DbgExprReadMemory);
  ExprIntRep rep = nullptr;
  ASSERT_EQ(DbgBuildExprIntRep("1+2", context(), 2, 0, &rep), 0);
  TypeResultInfo type = nullptr;
  EXPECT_EQ(DbgValidateExpr(rep, context(), &type), 2) << "the front end runs again";
  DbgFreeTypeResultInfo(type);
  DbgFreeExprIntRep(rep);
}

TEST_F(CxTrace, TerminateClosesTheFileAndKeepsTheSwitches) {
  TempFolder folder;
  setenv("DEBUGCX", "MEMORY", 1);
  setenv("DEBUGCX_FILE", (folder.path / "t").c_str(), 1);
  readTraceOptions();
  DbgTerminate();
  EXPECT_EQ(evalState().traceFile, nullptr);
  EXPECT_EQ(evalState().traceOn, 1u);
  writeBoth(); // nothing to write to, and no fault
}

} // namespace
} // namespace orx::cx
