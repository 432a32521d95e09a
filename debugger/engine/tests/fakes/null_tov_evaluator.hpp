// An object-model evaluator that finds nothing: every query gives ANSWER.
#pragma once

#include "eval/tov_evaluator.hpp"

// Answers a caller's object-model queries without looking anything up. The locating and class-name
// queries return the answer given at construction, while setActive and resolveMethod keep their
// own fixed results, 1 and 0. No output pointer is written, so a caller finds in its variables
// what it put there before the call.
class Null_Tov_Evaluator : public TovEvaluator {
public:
  explicit Null_Tov_Evaluator(uint16_t answer = 1) : answer_(answer) {}
  uint16_t setActive(uint16_t) override { return 1; }
  void isObject(const Tov_Thread_Record *, uint32_t, uint16_t *) override {}
  void buildTypeTree(const Tov_Thread_Record *, uint32_t, TovTypeScope *, DbgTypeId *,
                     Tov_Status *) override {}
  uint16_t locateWithValues(TovTypeScope *, DbgTypeId, uint32_t *) override { return answer_; }
  uint16_t locateInObject(const Tov_Thread_Record *, uint32_t, TovTypeScope *, DbgTypeId,
                          uint32_t *) override {
    return answer_;
  }
  uint16_t locate(TovTypeScope *, DbgTypeId, DbgTypeId, uint32_t *) override { return answer_; }
  uint16_t className(const Tov_Thread_Record *, uint32_t, char *, uint32_t) override {
    return answer_;
  }
  uint16_t resolveMethod(Thread_Interface *, uint32_t *) override { return 0; }
  void releaseTypes() override {}

private:
  uint16_t answer_;
};
