#include "idsl/process.hpp"

#include "eval/tov_evaluator_support.hpp"

TovEvaluator *Process::tov_evaluator() {
  // The support's state is the engine's; the object only reaches it.
  TOV_Evaluator_Support support;
  return support.evaluator();
}
