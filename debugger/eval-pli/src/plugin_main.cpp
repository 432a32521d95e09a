// The export the engine binds: "main" fills the entry table.
#include "pli_eval.hpp"

extern "C" __attribute__((visibility("default"))) DbgInitializeEntry
plieval_plugin_main(DbgEvaluatorTable *table) __asm__("main");

extern "C" DbgInitializeEntry plieval_plugin_main(DbgEvaluatorTable *table) {
  return table == nullptr ? nullptr : plieval_fill_table(table);
}
