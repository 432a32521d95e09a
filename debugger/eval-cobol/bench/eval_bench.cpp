// A conditional breakpoint's condition tested on every hit, and a monitor
// showing every element of a 1,000-element table.
#include "cob_eval.hpp"
#include "fakes/fake_engine.hpp"

#include <benchmark/benchmark.h>

namespace {

// Measures two debugger requests against a fake engine: testing an already parsed condition, and
// formatting 1,000 table elements. Setup lays out a record of one amount followed by the table,
// fills its memory, then runs the evaluator's initialize entry, which has to come before the other
// entries are used. Both benchmarks parse their expression ahead of the timed loop, so the loop
// covers just the repeated request.
struct Setup {
  cobfake::FakeEngine engine;
  DbgEvaluatorTable table{};
  DbgExprServiceTable services{};
  DbgTypeId amount;
  DbgTypeId elements;

  Setup() {
    amount = engine.item("Ck3,2,5");
    elements = engine.array(amount, 3000);
    const DbgTypeId rec = engine.group({{"AMT", amount, 0}, {"TAB", elements, 3}}, 3003);
    const void *record = engine.static_symbol("REC", 0x100, rec);
    engine.member_symbol("AMT", record);
    engine.member_symbol("TAB", record);
    // The 1001 three-byte values fill the whole 3003-byte record: the first is AMT at offset 0,
    // the other 1000 are TAB from offset 3.
    for (uint32_t i = 0; i < 1001; ++i)
      engine.poke(engine.base + 0x100 + 3 * i, {0x12, 0x34, 0x5C});
    DbgInitializeEntry initialize = cob_fill_table(&table);
    services = engine.table();
    initialize(&table, &services);
  }
};

void TestPackedCondition(benchmark::State &state) {
  Setup s;
  ExprIntRep rep = nullptr;
  s.table.DbgBuildExprIntRep("AMT OF REC > 100", s.engine.context(), 0, 0, &rep);
  for (auto _ : state) {
    // Emptied on each pass so that what the log gathers does not pile up over the run.
    s.engine.log.clear();
    benchmark::DoNotOptimize(s.table.DbgTestExpr(rep, s.engine.context()));
  }
  s.table.DbgFreeExprIntRep(rep);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(TestPackedCondition);

void FormatTable(benchmark::State &state) {
  Setup s;
  ExprIntRep rep = nullptr;
  s.table.DbgBuildExprIntRep("TAB", s.engine.context(), 0, 0, &rep);
  EvalResultInfo result = nullptr;
  s.table.DbgEvaluateExpr(rep, s.engine.context(), &result, nullptr);
  CobTreeNode root{s.elements, 0};
  std::vector<TreeNodeInfo> nodes(1000);
  TypeResultInfo info = nullptr;
  s.table.DbgValidateExpr(rep, s.engine.context(), &info);
  // Element numbers start at 1, so nodes[0] stands for element 1. The nodes are made once and
  // reused by each pass.
  for (uint32_t i = 0; i < 1000; ++i)
    s.table.DbgQueryArrayElementInfo(info, &root, i + 1, &nodes[i]);
  for (auto _ : state) {
    s.engine.log.clear();
    for (TreeNodeInfo node : nodes) {
      const char *text = nullptr;
      benchmark::DoNotOptimize(s.table.DbgFormatTreeValue(node, 2, result, &text));
    }
  }
  for (TreeNodeInfo node : nodes)
    s.table.DbgFreeTreeNodeInfo(node);
  s.table.DbgFreeTypeResultInfo(info);
  s.table.DbgFreeEvalResultInfo(result);
  s.table.DbgFreeExprIntRep(rep);
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(FormatTable);

} // namespace

BENCHMARK_MAIN();
