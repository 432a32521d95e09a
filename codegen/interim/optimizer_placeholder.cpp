// Placeholder optimizer: leaves the IL as it is.
#include "opt/optimizer.h"

namespace {

class PlaceholderOptimizer final : public OptimizerServices {
public:
  IlBlock *pass_optimizer(IlBlock *first, bool) override { return first; }
  bool opt_in_noopt_list(const char *) override { return false; }
  IlSymbol *const_pool_lookup(const uint8_t *, int32_t, bool) override { return nullptr; }
};

PlaceholderOptimizer g_placeholder;
OptimizerServices *g_current = nullptr;

} // namespace

OptimizerServices &optimizer_services() { return g_current ? *g_current : g_placeholder; }
void set_optimizer_services(OptimizerServices *services) { g_current = services; }
