// The fixture of eval_fixture.hpp over the loaded plug-in: the same tests reach
// the evaluator only through LoadLibraryA, main, DBGINITIALIZE and the table.
// The upper-case entry names become calls through the table; what only the
// module itself can show (failure numbers, its pools) is checked by the unit
// build of the same tests.
#pragma once

#include "expression_entries.hpp"

#include <windows.h>

inline DbgEvaluatorTable &loadedTable() {
  static DbgEvaluatorTable table{};
  return table;
}

class EvalFixture : public FakeEngineFixture {
protected:
  void SetUp() override {
    module_ = LoadLibraryA("ORXDXPL1");
    ASSERT_NE(module_, nullptr);
    auto main = reinterpret_cast<DbgEvaluatorMainEntry>(
        reinterpret_cast<void *>(GetProcAddress(module_, "main")));
    ASSERT_NE(main, nullptr);
    loadedTable() = DbgEvaluatorTable{};
    DbgInitializeEntry initialize = main(&loadedTable());
    ASSERT_NE(initialize, nullptr);
    services_ = engine_.table();
    ASSERT_EQ(initialize(&loadedTable(), &services_), 0);
    *reinterpret_cast<DbgContext *>(
        reinterpret_cast<void *>(GetProcAddress(module_, "POPERANDCONTEXT"))) = kInner;
  }
  void TearDown() override {
    if (loadedTable().DbgTerminate != nullptr)
      loadedTable().DbgTerminate();
    if (module_ != nullptr)
      FreeLibrary(module_);
  }

  HMODULE module_ = nullptr;
};

// Only the module sees its failure numbers, message inserts and pools.
#define clearMessageLog() static_cast<void>(0)
#define EXPECT_FAILURE(n)                                                                          \
  if (true) {                                                                                      \
  } else                                                                                           \
    ::testing::Message()
#define EXPECT_INSERT(n, text) EXPECT_FAILURE(0)
#define EXPECT_POOL_EQ(a, b) EXPECT_FAILURE(0)

// The refusal's text, through the export the engine binds; the module's own
// number and inserts stay its own.
#define DBGREFUSALTEXT() loadedRefusalText()
inline const char *loadedRefusalText() {
  HMODULE module = LoadLibraryA("ORXDXPL1");
  auto entry = reinterpret_cast<const char *(*)()>(
      reinterpret_cast<void *>(GetProcAddress(module, "DBGREFUSALTEXT")));
  const char *text = entry != nullptr ? entry() : "(no DBGREFUSALTEXT)";
  FreeLibrary(module);
  return text;
}
#define refusalText() std::string(loadedRefusalText() != nullptr ? loadedRefusalText() : "")
#define DBGBUILDEXPRINTREP(...) loadedTable().DbgBuildExprIntRep(__VA_ARGS__)
#define DBGFREEEXPRINTREP(...) loadedTable().DbgFreeExprIntRep(__VA_ARGS__)
#define DBGTESTEXPR(...) loadedTable().DbgTestExpr(__VA_ARGS__)
#define DBGEVALUATEEXPR(...) loadedTable().DbgEvaluateExpr(__VA_ARGS__)
#define DBGFREEEVALRESULTINFO(...) loadedTable().DbgFreeEvalResultInfo(__VA_ARGS__)
#define DBGBUILDROOTNODEINFO(...) loadedTable().DbgBuildRootNodeInfo(__VA_ARGS__)
#define DBGFREETREENODEINFO(...) loadedTable().DbgFreeTreeNodeInfo(__VA_ARGS__)
#define DBGQUERYRESULTTYPE(...) loadedTable().DbgQueryResultType(__VA_ARGS__)
#define DBGQUERYSTRUCTINFO(...) loadedTable().DbgQueryStructInfo(__VA_ARGS__)
#define DBGQUERYARRAYINFO(...) loadedTable().DbgQueryArrayInfo(__VA_ARGS__)
#define DBGQUERYSTRUCTELEMENTINFO(...) loadedTable().DbgQueryStructElementInfo(__VA_ARGS__)
#define DBGQUERYARRAYELEMENTINFO(...) loadedTable().DbgQueryArrayElementInfo(__VA_ARGS__)
#define DBGARRAYELEMENTFULLNAME(...) loadedTable().DbgArrayElementFullName(__VA_ARGS__)
#define DBGFORMATTREEVALUE(...) loadedTable().DbgFormatTreeValue(__VA_ARGS__)
#define DBGUPDATETREEVALUE(...) loadedTable().DbgUpdateTreeValue(__VA_ARGS__)
#define DBGRESULTADDRESS(...) loadedTable().DbgResultAddress(__VA_ARGS__)
#define DBGRESULTADDRESSPOSSIBLE(...) loadedTable().DbgResultAddressPossible(__VA_ARGS__)
// The slot answers nothing: the default the table then holds is the answer.
// The slot answers nothing: 54 when the module's defaults cell then holds rep.
#define DBGSETDEFAULTREP(type, rep) loadedSetDefault(type, rep)
inline uint16_t loadedSetDefault(uint16_t type, uint16_t rep) {
  loadedTable().DbgSetDefaultRep(type, rep);
  HMODULE module = LoadLibraryA("ORXDXPL1");
  const auto *defaults = reinterpret_cast<const uint16_t *>(
      reinterpret_cast<void *>(GetProcAddress(module, "CRT_TYPEDEFAULTS")));
  const uint16_t now = defaults != nullptr ? defaults[type - 1] : 0;
  FreeLibrary(module);
  return now == rep ? 54 : 0;
}
