// A test fixture that reads source text through the evaluator's token path: C++ mode, a
// symbol-source fixture, the messages reported collected with their inserts, and the file level
// torn down afterwards.
#pragma once

#include "driver/fe_driver.h"
#include "driver/fe_messages.h"
#include "fe/fe_diagnostics.h"
#include "fe/fe_ident.h"
#include "fe/fe_option_receiver.h"
#include "fe/fe_options.h"
#include "fe/fe_parse.h"
#include "fe/fe_parser_context.h"
#include "fe/fe_scope.h"
#include "fe/fe_token.h"
#include "fe/fe_type.h"
#include "fe_fixture_symbols.h"
#include "pp/pp_input.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace orx::fe::testing {

struct SourceMessage {
  int number;
  std::vector<std::string> inserts;
};

class SourceTest : public ::testing::Test {
protected:
  explicit SourceTest(const char *fixture) : fixtureText_(fixture) {}
  void SetUp() override {
    feSetIdentTables(&tables_);
    fixture_ = std::make_unique<FixtureSymbols>(fixtureText_);
    previousSink_ = feSetDiagnosticSink([this](const FeDiagnostic &d) {
      SourceMessage m{d.number, {}};
      for (const auto &i : d.inserts)
        if (i)
          m.inserts.push_back(*i);
      messages.push_back(m);
    });
    feUseCatalogMessages();
    driver_ = feCreateDriver();
    feEvaluatorOptions(driver_->settings, driver_->ppOptions);
    FeOptionArg on;
    on.on = true;
    driver_->receiverHolder.receiver->optCplusplusMode(on);
    feApplyOptions(driver_->settings, driver_->ppOptions);
    feOptionsDone(driver_->settings);
    feBeginSource(list_, nullptr);
    feParserContext().tokens = &list_;
    feDiagnosticServices().currentToken = [this] { return list_.cursor; };
  }
  void TearDown() override {
    feFreeTokenList(list_);
    feParserContext().currentScope = nullptr;
    feTearDownFileLevel();
    dropOwned();
    feDebugTypesClear();
    feFunctionTypesClear();
    feBuiltinTypeCacheClear();
    feParserContext().tokens = nullptr;
    feDiagnosticServices().currentToken = nullptr;
    feSetDiagnosticSink(previousSink_);
    orx::pp::ppTerminate();
    feSetIdentTables(nullptr);
  }
  // What the test owns goes here, after the file level and before the made types.
  virtual void dropOwned() {}
  // TEXT becomes the token list; the messages so far are dropped.
  void feed(const std::string &text) {
    orx::pp::ppPrimeTokenizer();
    orx::pp::ppInsertText("\n");
    orx::pp::ppInsertText(text.c_str());
    feFreeTokenList(list_);
    feFetchTokens(list_);
    feCancelPendingMessage();
    messages.clear();
  }
  std::vector<int> numbers() const {
    std::vector<int> out;
    for (const SourceMessage &m : messages)
      out.push_back(m.number);
    return out;
  }

  std::vector<SourceMessage> messages;
  FeTokenList list_;

private:
  const char *fixtureText_;
  FeIdentTables tables_;
  std::unique_ptr<FixtureSymbols> fixture_;
  FeDiagnosticSink previousSink_;
  std::unique_ptr<FeDriver> driver_;
};

} // namespace orx::fe::testing
