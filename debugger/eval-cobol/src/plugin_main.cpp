// The export the engine binds: "main" fills the entry table.
#include "cob_eval.hpp"

extern "C" __attribute__((visibility("default"))) DbgInitializeEntry
cob_plugin_main(DbgEvaluatorTable *table) __asm__("main");

extern "C" DbgInitializeEntry cob_plugin_main(DbgEvaluatorTable *table) {
  return table == nullptr ? nullptr : cob_fill_table(table);
}

// Beside the entry table: why the latest request was refused, where the evaluator can say.
extern "C" __attribute__((visibility("default"))) const char *DBGREFUSALTEXT() {
  return cob_refusal_text();
}
