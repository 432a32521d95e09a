// The host's factory of the evaluator manager, in a file of its own so that a program that makes
// its own manager (the engine's tests) can leave this one out.
#include "eval/engine_evaluator_manager.hpp"
#include "host/engine_host_factories.hpp"

std::unique_ptr<Evaluator_Manager> make_evaluator_manager(CUL_OS_Services *os, const IString &text,
                                                          void *owner, int32_t client_type) {
  return std::make_unique<Engine_Evaluator_Manager>(os, text, owner, client_type);
}
