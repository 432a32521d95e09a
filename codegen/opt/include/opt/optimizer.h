// Optimizer entry points used by Translate and Build Procedure.
#pragma once

struct IlBlock;

class OptimizerServices {
public:
  virtual ~OptimizerServices() = default;
  // Optimizes the current procedure; answers its first block.
  virtual IlBlock *pass_optimizer(IlBlock *first, bool inline_prepass) = 0;
  virtual bool opt_in_noopt_list(const char *procedure_name) = 0;
};

OptimizerServices &optimizer_services();
void set_optimizer_services(OptimizerServices *services);
