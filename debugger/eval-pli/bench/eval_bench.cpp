// DBGTESTEXPR of A.B(2) > 100 (FIXED DEC(7,2)) as a conditional breakpoint runs
// it at every hit, against ORXPZXDC comparing the same two values.
#include "expression_entries.hpp"
#include "fake_services.hpp"
#include "plisym_program.hpp"

#include "orxws20.h"

#include <benchmark/benchmark.h>

namespace {

// The engine, symbols and services of one stopped program. The segments are mapped before the
// value is poked into them, and the service table is filled before its address is handed over.
struct Setup {
  plifake::FakeServices engine;
  DbgExprServiceTable services{};
  DbgContext context = plifake::FakeServices::context(1);
  plisym::Program program{"DCL 1 A, 2 X FIXED BIN(15), 2 B(2:3) FIXED DEC(7,2);"};

  Setup() {
    engine.stack = {{context, 0x00120000, 0x0011F000}};
    plisym::RuntimeImage image;
    image.option8 = 0x20;
    image.option10 = 31;
    for (auto &segment : program.layout(image))
      engine.map(segment.address, segment.bytes);
    engine.symbol("_SFI", image.sfi_offset, {context});
    // Packed decimal has two digits per byte and the sign in the last half byte: 0015000 with two
    // decimals is 150.00. The lower bound is 2, so A.B(2) is the first element.
    engine.poke(program.symbol("A.B").data, {0x00, 0x15, 0x00, 0x0C});
    services = engine.table();
    DBGINITIALIZE(nullptr, &services);
  }
};

void BM_PliTestCondition(benchmark::State &state) {
  Setup s;
  ExprIntRep rep = nullptr;
  if (DBGBUILDEXPRINTREP("A.B(2) > 100", s.context, 0, 0, &rep) != 0) {
    state.SkipWithError("the condition does not build");
    return;
  }
  for (auto _ : state) {
    // The fake engine records its calls; without clearing, the records would grow with the
    // iterations and distort the timing.
    s.engine.log.clear();
    s.engine.reads.clear();
    if (DBGTESTEXPR(rep, s.context) != 8) {
      state.SkipWithError("the condition does not hold");
      break;
    }
  }
  DBGFREEEXPRINTREP(rep);
  DBGTERMINATE();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PliTestCondition);

void BM_PackedCompare(benchmark::State &state) {
  const uint8_t value[4] = {0x00, 0x15, 0x00, 0x0C}; // 150.00
  const uint8_t hundred[2] = {0x10, 0x0C};
  PLI_DESCRIPTOR a{}, b{};
  // The fourth field is the scale plus 128: 130 for two decimals, 128 for none.
  a.arith = {1, 0x04, 7, 130};
  b.arith = {1, 0x04, 3, 128};
  ORXINITX();
  for (auto _ : state)
    benchmark::DoNotOptimize(ORXPZXDC(value, &a, hundred, &b));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PackedCompare);

} // namespace
BENCHMARK_MAIN();
