// The library's one export: the engine binds "main" and has it fill the entry table.
#include "eval/entry_points.h"

extern "C" __attribute__((visibility("default"))) DbgInitializeEntry
cx_plugin_main(DbgEvaluatorTable *table) __asm__("main");

extern "C" DbgInitializeEntry cx_plugin_main(DbgEvaluatorTable *table) {
  return table == nullptr ? nullptr : orx::cx::fillEvaluatorTable(table);
}
