// The library's one export: the engine binds "main" and has it fill the entry table.
#include "eval/entry_points.h"
#include "eval/front_end_embedding.h"

extern "C" __attribute__((visibility("default"))) DbgInitializeEntry
cx_plugin_main(DbgEvaluatorTable *table) __asm__("main");

extern "C" DbgInitializeEntry cx_plugin_main(DbgEvaluatorTable *table) {
  return table == nullptr ? nullptr : orx::cx::fillEvaluatorTable(table);
}

// Beside the entry table: why the latest expression was refused, where the front end names
// what the evaluator does not take.
extern "C" __attribute__((visibility("default"))) const char *DBGREFUSALTEXT() {
  const std::string &why = orx::cx::feRefusal();
  return why.empty() ? nullptr : why.c_str();
}
