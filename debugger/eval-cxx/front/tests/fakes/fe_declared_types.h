// Classes and function types declared by hand, for tests of encoded names.
#pragma once

#include "fe/fe_scope.h"
#include "fe/fe_type.h"
#include "fe_test_tables.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace orx::fe::testing {

class DeclaredTypes : public ::testing::Test {
protected:
  void TearDown() override {
    functions.clear();
    while (!classes.empty()) // nested classes hold their enclosing class
      classes.pop_back();
    feTearDownFileLevel();
    feDebugTypesClear();
    feBuiltinTypeCacheClear();
  }
  // A class named NAME, nested in ENCLOSING when given.
  FeClassType *cls(const char *name, FeScope *enclosing = nullptr) {
    classes.push_back(std::make_unique<FeClassType>(identLookup(name, -1, true), 76));
    if (enclosing)
      feStoreCounted(classes.back()->enclosing, enclosing);
    return classes.back().get();
  }
  // A function returning int.
  FeFunctionType *fn(std::vector<FeType *> params, uint8_t qualifiers = 0, bool varargs = false) {
    functions.push_back(std::make_unique<FeFunctionType>());
    FeFunctionType *f = functions.back().get();
    for (FeType *p : params)
      f->params.push_back(FeParamEntry{p, nullptr, nullptr});
    f->qualifiers = qualifiers;
    f->varargs = varargs;
    f->result = feBuiltinType('i');
    return f;
  }
  ScopedIdentTables tables;
  // Destroyed after the functions: nested classes first.
  std::vector<std::unique_ptr<FeClassType>> classes;
  std::vector<std::unique_ptr<FeFunctionType>> functions;
};

} // namespace orx::fe::testing
