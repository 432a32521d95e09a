// A fixture over the preprocessor's input services: a fresh start with given options, the
// messages it reports, and the spelling of what it reads.
#pragma once

#include "pp/pp_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pptest {

struct InputFixture : ::testing::Test {
  std::vector<orx::pp::PpDiagnostic> diags;

  // Starts again with OPTIONS, without line directives.
  void startWith(orx::pp::PpOptions options) {
    orx::pp::ppTerminate();
    options.lineDirectives = false;
    orx::pp::ppSetOptions(options);
    orx::pp::ppSetDiagnosticSink([this](const orx::pp::PpDiagnostic &d) { diags.push_back(d); });
  }
  void TearDown() override {
    orx::pp::ppTerminate();
    orx::pp::ppSetOptions(orx::pp::PpOptions{});
    orx::pp::ppSetDiagnosticSink(nullptr);
  }
  // The spellings of the tokens left to read, joined by single blanks.
  static std::string spelled() {
    std::string s;
    for (orx::pp::PpTok t = orx::pp::ppGetToken(); t.kind != orx::pp::PpTokKind::End;
         t = orx::pp::ppGetToken())
      s += (s.empty() ? "" : " ") + t.text;
    return s;
  }
  std::vector<int> numbers() const {
    std::vector<int> out;
    for (const orx::pp::PpDiagnostic &d : diags)
      out.push_back(d.ppNumber);
    return out;
  }
};

} // namespace pptest
