// The block of engine service routines every evaluator is initialised with,
// followed by the engine's listener objects.
#pragma once

#include "eval/evaluator_interface.h"

class Evaluator_Manager;

class Evaluator_Services {
public:
  // Fills the routines and registers the listeners with the program model.
  Evaluator_Services(Evaluator_Manager *manager, void *program_model_root);
  Evaluator_Services(const Evaluator_Services &) = delete;
  Evaluator_Services &operator=(const Evaluator_Services &) = delete;
  ~Evaluator_Services();

  // The routines; their address is the block's address.
  DbgExprServiceTable *table() { return &block_.routines; }
  DbgEvaluatorServicesBlock *block() { return &block_; }
  // The owning manager of the one block of the process, or null.
  static Evaluator_Manager *owner();
  // Discards the call stack cached for the thread.
  void drop_thread_stack(void *thread);

private:
  DbgEvaluatorServicesBlock block_{};
  Evaluator_Manager *manager_;
  void *program_model_root_;
};
