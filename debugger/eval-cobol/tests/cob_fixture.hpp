// The evaluator's table, filled the way "main" fills it, over a fake engine.
#pragma once

#include "cob_eval.hpp"
#include "fakes/fake_engine.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

class CobFixture : public ::testing::Test {
protected:
  void SetUp() override { init(); }
  void TearDown() override {
    if (result_)
      t.DbgFreeEvalResultInfo(result_);
  }

  void init() {
    t = DbgEvaluatorTable{};
    DbgInitializeEntry initialize = cob_fill_table(&t);
    services = engine.table();
    initialize(&t, &services);
  }

  // Builds TEXT; null when it does not build.
  ExprIntRep build(const std::string &text) {
    ExprIntRep rep = nullptr;
    if (t.DbgBuildExprIntRep(text.c_str(), engine.context(), 0, 0, &rep) != 0)
      return nullptr;
    return rep;
  }

  uint16_t test(const std::string &text) {
    ExprIntRep rep = build(text);
    if (rep == nullptr)
      return 1000;
    const uint16_t code = t.DbgTestExpr(rep, engine.context());
    t.DbgFreeExprIntRep(rep);
    return code;
  }

  // Validates TEXT in CONTEXT (the main context when null).
  uint16_t validate(const std::string &text, DbgTypeId *type = nullptr,
                    DbgContext context = nullptr) {
    ExprIntRep rep = build(text);
    if (rep == nullptr)
      return 1000;
    TypeResultInfo info = nullptr;
    const uint16_t code =
        t.DbgValidateExpr(rep, context != nullptr ? context : engine.context(), &info);
    if (info != nullptr && type != nullptr)
      *type = info->type;
    t.DbgFreeTypeResultInfo(info);
    t.DbgFreeExprIntRep(rep);
    return code;
  }

  // Evaluates TEXT in CONTEXT (the main context when null); the result stays
  // in result_ until the next call.
  uint16_t evaluate(const std::string &text, DbgContext context = nullptr) {
    if (result_)
      t.DbgFreeEvalResultInfo(result_);
    result_ = nullptr;
    ExprIntRep rep = build(text);
    if (rep == nullptr)
      return 1000;
    const char *name = nullptr;
    const uint16_t code =
        t.DbgEvaluateExpr(rep, context != nullptr ? context : engine.context(), &result_, &name);
    name_ = name == nullptr ? "" : name;
    t.DbgFreeExprIntRep(rep);
    return code;
  }

  // The formatted value of the last result's root in REP.
  std::string format(uint16_t rep, uint16_t *code = nullptr) {
    CobTreeNode node;
    node.type = result_->type;
    const char *text = nullptr;
    const uint16_t c = t.DbgFormatTreeValue(&node, rep, result_, &text);
    if (code != nullptr)
      *code = c;
    return text == nullptr ? std::string("<null>") : std::string(text);
  }

  cobfake::FakeEngine engine;
  DbgExprServiceTable services{};
  DbgEvaluatorTable t{};
  EvalResultInfo result_ = nullptr;
  std::string name_;
};

inline std::vector<unsigned char> bytes_of(std::initializer_list<int> list) {
  std::vector<unsigned char> out;
  for (int b : list)
    out.push_back(static_cast<unsigned char>(b));
  return out;
}
