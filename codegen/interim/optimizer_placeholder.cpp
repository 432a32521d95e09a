// Placeholder optimizer: leaves the IL as it is, except that 64-bit values
// are lowered to word pairs where the procedure has them.
#include "opt/optimizer.h"

#include "il/il.h"
#include "il/lli_lower.h"
#include "il/transform1.h"
#include "symbols/symbol.h"

namespace {

class PlaceholderOptimizer final : public OptimizerServices {
public:
  IlBlock *pass_optimizer(IlBlock *first, bool inline_prepass) override {
    if (inline_prepass || first == nullptr)
      return first;
    IlNode *entry = il_first_real_stmt(first->first);
    ProcExt *p = entry != nullptr && entry->symbol != nullptr ? entry->symbol->proc() : nullptr;
    if (p != nullptr && (proc_flag_word(p) & PF_HAS_64BIT)) {
      pass_transform_lli(first);
      lli_simplify_calls(first);
      proc_clear_flags(p, PF_HAS_64BIT);
    }
    return first;
  }
  bool opt_in_noopt_list(const char *) override { return false; }
  IlSymbol *const_pool_lookup(const uint8_t *, int32_t, bool) override { return nullptr; }
};

PlaceholderOptimizer g_placeholder;
OptimizerServices *g_current = nullptr;

} // namespace

OptimizerServices &optimizer_services() { return g_current ? *g_current : g_placeholder; }
void set_optimizer_services(OptimizerServices *services) { g_current = services; }
