// Optimizer entry points used by Translate and Build Procedure.
#pragma once

#include <cstdint>

struct IlBlock;
struct IlSymbol;

class OptimizerServices {
public:
  virtual ~OptimizerServices() = default;
  // Optimizes the current procedure; answers its first block.
  virtual IlBlock *pass_optimizer(IlBlock *first, bool inline_prepass) = 0;
  virtual bool opt_in_noopt_list(const char *procedure_name) = 0;
  // The read-only item of the floating-constant pool holding `size` bytes of
  // `value`, made when missing and `create` is set; null when there is none.
  virtual IlSymbol *const_pool_lookup(const uint8_t *value, int32_t size, bool create) = 0;
};

OptimizerServices &optimizer_services();
void set_optimizer_services(OptimizerServices *services);

inline IlSymbol *const_pool_lookup(const uint8_t *value, int32_t size, bool create) {
  return optimizer_services().const_pool_lookup(value, size, create);
}
