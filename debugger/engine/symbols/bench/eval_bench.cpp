// Monitor windows over large arrays: expanding 10^4 children of an array
// value through its monitor node, and the snapshot of an array of 10^5
// elements, each beside a plain vector of as many formatted strings.
#include "eval/monitor_node.hpp"
#include "eval/value_snapshot.hpp"
#include "eval_values_fake.hpp"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// Holds everything an evaluated array needs. The manager keeps only a raw pointer to the proxy, so
// both must outlive the expression, which the destructor therefore releases first.
struct Array_Expression {
  explicit Array_Expression(uint32_t count) {
    fake.root = Fake_Value::array("a", count, Fake_Value::scalar("e", "12345"));
    proxy = fake.make_proxy();
    manager.proxy = proxy.get();
    expression = make_fake_expression(manager, "a");
    expression->evaluate(static_cast<Program_Thread *>(nullptr));
  }
  ~Array_Expression() { expression.reset(); }

  Fake_Evaluator fake;
  std::unique_ptr<Evaluator_Proxy> proxy;
  Message_Manager manager;
  std::unique_ptr<Engine_Evaluated_Expression> expression;
};

// The same number of element names and values formatted into plain strings.
void format_plainly(benchmark::State &state) {
  const auto count = static_cast<uint32_t>(state.range(0));
  for (auto _ : state) {
    std::vector<std::string> texts;
    // Two strings are pushed per element, a name and a value, so the vector never regrows inside
    // the timed loop.
    texts.reserve(2 * count);
    for (uint32_t i = 1; i <= count; ++i) {
      texts.push_back("a[" + std::to_string(i) + "]");
      // The same text the fake array's elements carry.
      texts.push_back(std::to_string(12345));
    }
    benchmark::DoNotOptimize(texts.data());
  }
  state.SetItemsProcessed(state.iterations() * count);
}

void BM_MonitorExpand(benchmark::State &state) {
  const auto count = static_cast<uint32_t>(state.range(0));
  Array_Expression array(count);
  Monitor_Node *tree = array.expression->value_tree();
  // Expansion is timed, while collapsing the same range happens with the clock paused. Without the
  // collapse, later iterations would ask for children that are already expanded.
  for (auto _ : state) {
    tree->expand(1, count);
    benchmark::DoNotOptimize(tree->created_children());
    state.PauseTiming();
    tree->collapse(1, count);
    state.ResumeTiming();
  }
  // Counts elements, not strings: 10000 per iteration for the registered argument.
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_MonitorExpand)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_PlainExpand(benchmark::State &state) { format_plainly(state); }
BENCHMARK(BM_PlainExpand)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_Snapshot(benchmark::State &state) {
  const auto count = static_cast<uint32_t>(state.range(0));
  Array_Expression array(count);
  // Disabling the expression and reading its snapshot's children are timed together. Enabling it
  // again is not, and it lets the next iteration start from an enabled expression.
  for (auto _ : state) {
    array.expression->disable();
    benchmark::DoNotOptimize(array.expression->snapshot()->created_children());
    state.PauseTiming();
    array.expression->enable();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_Snapshot)->Arg(100000)->Unit(benchmark::kMillisecond);

// Shares the formatting loop with the expand reference; only the registered count differs.
void BM_PlainSnapshot(benchmark::State &state) { format_plainly(state); }
BENCHMARK(BM_PlainSnapshot)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
