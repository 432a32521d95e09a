// The TOV object-model evaluator, loaded at most once per engine process. Its
// state is shared by the whole process; callers make a short-lived object only
// to reach the operations.
#pragma once

#include <cstdint>

class CUL_OS_Services;
class IString;
class TovEvaluator;

class TOV_Evaluator_Support {
public:
  virtual ~TOV_Evaluator_Support() = default;

  // 1 when the evaluator is available, else 0; the first call decides.
  virtual uint16_t initialise(CUL_OS_Services *services, const IString &search_path);
  // The evaluator object; null when none is loaded.
  virtual TovEvaluator *evaluator();
  // Hands the evaluator back to its library; the next initialise checks again.
  virtual void release();
  // Frees the evaluator's cached type trees.
  virtual void release_types();
};
