// A fresh front-end and object-model state for each test: identifier tables, recorded messages,
// pragma stacks connected to the support, and classes that get their records.
#pragma once

#include "../src/tov_class_record.h"
#include "fakes/fe_recording_diagnostics.h"
#include "fakes/fe_test_tables.h"
#include "fe/fe_decl.h"
#include "fe/fe_ident.h"
#include "fe/fe_keywords.h"
#include "fe/fe_scope.h"
#include "fe/fe_type.h"
#include "tov/tov_state.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace orx::fe::testing {

class TovFixture : public ::testing::Test {
protected:
  TovFixture() : stacks(switches) {
    tovClearState();
    state().host = TovHost{};
    state().host.stacks = &stacks;
    state().host.switches = &switches;
  }
  ~TovFixture() override {
    for (FeClassType *c : classes)
      tovSetClassRecord(state(), *c, false);
    tovClearState();
    state().host = TovHost{};
    feTearDownFileLevel();
    feFunctionTypesClear();
    feDebugTypesClear();
    feBuiltinTypeCacheClear();
  }
  static TovState &state() { return tovState(); }
  static FeIdent *id(const char *text) { return identLookup(text, -1, true); }
  // A class NAME (nested in OUTER when given), declared at file scope, with its record.
  FeClassType *makeClass(const char *name, FeClassType *outer = nullptr) {
    auto *c =
        static_cast<FeClassType *>(feKeepMadeType(std::make_unique<FeClassType>(id(name), 68)));
    if (outer) {
      c->enclosing = outer;
      feRetain(outer);
    } else {
      feDeclareTypeName(id(name), c, nullptr);
    }
    tovSetClassRecord(state(), *c, true);
    classes.push_back(c);
    return c;
  }

  ScopedIdentTables tables;
  RecordingDiagnostics diagnostics;
  FeTovState switches;
  FePragmaStacks stacks;
  std::vector<FeClassType *> classes;
};

} // namespace orx::fe::testing
