// Least body of the TOV evaluator support until its owner lands: the TOV
// evaluator is never available.
#include "tov_evaluator_support.hpp"

uint16_t TOV_Evaluator_Support::initialise(CUL_OS_Services *, const IString &) { return 0; }

TovEvaluator *TOV_Evaluator_Support::evaluator() { return nullptr; }

void TOV_Evaluator_Support::release() {}

void TOV_Evaluator_Support::release_types() {}
