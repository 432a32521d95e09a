// The object-model switch as the driver connects it: the pragma value stack pushed with the
// directive's end unread, the kind-147 token given back to the preprocessor, and "tov.hh" read
// from the TOV-include directory the "tovincl" option names.
#include "driver/fe_driver.h"
#include "driver/fe_messages.h"
#include "fakes/fe_recording_diagnostics.h"
#include "fakes/fe_test_tables.h"
#include "fe/fe_block_scope.h"
#include "fe/fe_decl.h"
#include "fe/fe_diagnostics.h"
#include "fe/fe_ident.h"
#include "fe/fe_keywords.h"
#include "fe/fe_option_receiver.h"
#include "fe/fe_option_table.h"
#include "fe/fe_options.h"
#include "fe/fe_parse.h"
#include "fe/fe_parser_context.h"
#include "fe/fe_scope.h"
#include "fe/fe_token.h"
#include "fe/fe_token_kinds.h"
#include "fe/fe_type.h"
#include "pp/pp_input.h"
#include "tov/tov_declarations.h"
#include "tov/tov_state.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace orx::fe {
namespace {

std::string fixtureDir() {
  const char *src = std::getenv("ORX_SOURCE_DIR");
  return std::string(src ? src : ".") + "/debugger/eval-cxx/front/tov/tests/fixtures";
}

class TovSwitchSource : public ::testing::Test {
protected:
  void SetUp() override {
    feUseCatalogMessages();
    driver = feCreateDriver();
    feEvaluatorOptions(driver->settings, driver->ppOptions);
    driver->receiverHolder.receiver->optCplusplusMode(FeOptionArg{});
    feApplyOptions(driver->settings, driver->ppOptions);
    feOptionsDone(driver->settings);
    feBeginSource(list, nullptr);
    feConnectObjectModel(list);
    feParserContext().tokens = &list;
    feDiagnosticServices().currentToken = [this] { return list.cursor; };
  }
  void TearDown() override {
    if (list.source)
      list.source->enableObjectModel = nullptr;
    feParserContext().currentScope = nullptr;
    tovClearState();
    tovState().host = TovHost{};
    fePragmaStacks().clear();
    feTovSwitchBytes() = FeTovState{};
    feFreeTokenList(list);
    feTearDownFileLevel();
    feDebugTypesClear();
    feFunctionTypesClear();
    feBuiltinTypeCacheClear();
    feParserContext().tokens = nullptr;
    feDiagnosticServices().currentToken = nullptr;
    orx::pp::ppTerminate();
  }

  // The "tovincl" option as a user gives it.
  void tovincl(const std::string &dirs) {
    const FeOptionEntry *entry = feLookupOption("tovincl", true);
    ASSERT_NE(entry, nullptr);
    FeOptionArg arg;
    arg.text = dirs.c_str();
    feInvokeOption(*driver->receiverHolder.receiver, *entry, arg);
  }
  // `#pragma TOVAsDefault(WORD)` as the front end's pragma reader takes it: the value pushed (or
  // popped) while the directive's end is still to be read; answers the kinds of the tokens read
  // after it, up to the end of input.
  std::vector<int> pragma(const char *word) {
    orx::pp::PpTok end;
    end.kind = orx::pp::PpTokKind::Punct;
    end.text = "\n";
    orx::pp::ppPrimeTokenizer();
    orx::pp::ppUngetTokens(&end, 1);
    if (std::string(word) == "pop")
      fePragmaStacks().pop("TOVAsDefault");
    else
      fePragmaStacks().push("TOVAsDefault", std::string(word) == "on" ? 1 : 0, true);
    feFreeTokenList(list);
    feFetchTokens(list);
    std::vector<int> kinds;
    for (; list.cursor->kind != kFeEndOfInput; feAdvanceToken())
      kinds.push_back(list.cursor->kind);
    return kinds;
  }
  static FeIdent *id(const char *text) { return identLookup(text, -1, true); }
  static FeBinding *tag(const char *name) { return id(name)->findTag(nullptr); }
  static FeBinding *ordinary(const char *name) { return id(name)->findOrdinary(nullptr); }

  testing::ScopedIdentTables tables;
  testing::RecordingDiagnostics diagnostics;
  std::unique_ptr<FeDriver> driver;
  FeTokenList list;
};

// The header's tokens: `enum TovFixtureHeader { tovFixtureHeaderRead = 1 } ;`.
constexpr size_t kHeaderTokenCount = 8;

TEST_F(TovSwitchSource, AtFileScopeTheSupportIsDeclaredOnceAndItsHeaderReadOnce) {
  tovincl(fixtureDir());
  const std::vector<int> read = pragma("on");
  ASSERT_EQ(read.size(), kHeaderTokenCount); // the header, and nothing of the directive's line
  EXPECT_EQ(read[1], kFeIdentifier);
  EXPECT_TRUE(diagnostics.reports.empty());
  TovState &state = tovState();
  EXPECT_EQ(state.marker, id("TOVObject"));
  EXPECT_TRUE(feTovSwitchBytes().objectModelActive);
  EXPECT_EQ(feTovSwitchBytes().asDefaultOn, 1);
  for (const char *name : {"TOVObject", "TOVClass", "Environment"})
    EXPECT_NE(tag(name), nullptr) << name;
  ASSERT_NE(ordinary("__TOVEnv"), nullptr);
  EXPECT_EQ(ordinary("__TOVEnv")->decl, state.envVariableDecl);
  EXPECT_EQ(state.operatorDeclCount, 4);
  // Without them in the header the token types are `void *`, and no name is made for them.
  EXPECT_EQ(std::string(tovMethodTokenType(state)->declText()), "void*");
  EXPECT_EQ(std::string(tovDataTokenType(state)->declText()), "void*");
  EXPECT_EQ(tag("tovMToken"), nullptr);
  EXPECT_EQ(tag("tovDToken"), nullptr);

  FeBinding *object = tag("TOVObject");
  FeDecl *env = ordinary("__TOVEnv")->decl;
  // A second pragma: nothing declared or dropped, the header not read again (its enum would be
  // redeclared); the directive's end is the pragma reader's.
  EXPECT_EQ(pragma("on"), std::vector<int>{kFeEndOfLine});
  EXPECT_TRUE(diagnostics.reports.empty());
  EXPECT_EQ(state.operatorDeclCount, 4);
  EXPECT_EQ(tag("TOVObject"), object);
  EXPECT_EQ(ordinary("__TOVEnv")->decl, env);
  EXPECT_EQ(state.marker, id("TOVObject"));
}

TEST_F(TovSwitchSource, InsideAClassOrFunctionBodyTheSwitchIsRefused) {
  tovincl(fixtureDir());
  FeClassType *cls =
      static_cast<FeClassType *>(feKeepMadeType(std::make_unique<FeClassType>(id("S"), 68)));
  FeBlockScope body(nullptr);
  FeScope *const scopes[] = {cls, &body};
  for (FeScope *scope : scopes) {
    SCOPED_TRACE(scope == cls ? "class" : "block");
    diagnostics.clear();
    feParserContext().currentScope = scope;
    orx::pp::PpSourcePosition at;
    orx::pp::ppCurrentPosition(at);
    // The directive's end is left for the pragma reader: the support dropped nothing.
    EXPECT_EQ(pragma("on"), std::vector<int>{kFeEndOfLine});
    ASSERT_EQ(diagnostics.numbers(), std::vector<int>{3548});
    EXPECT_EQ(diagnostics.reports[0].position.line, at.line);
    EXPECT_EQ(feTovSwitchBytes().asDefaultOn, 0);
    EXPECT_EQ(fePragmaStacks().top("TOVAsDefault"), 1);
    EXPECT_EQ(tovState().marker, nullptr);
    EXPECT_FALSE(feTovSwitchBytes().objectModelActive);
    EXPECT_EQ(tag("TOVObject"), nullptr);
    EXPECT_EQ(ordinary("__TOVEnv"), nullptr);
    EXPECT_EQ(tovState().operatorDeclCount, 0);
  }
  feParserContext().currentScope = nullptr;
}

TEST_F(TovSwitchSource, AMissingHeaderPushesZeroAndClearsTheMarker) {
  const std::vector<int> read = pragma("on"); // no TOV-include directory, none on the path
  EXPECT_TRUE(read.empty());
  ASSERT_EQ(diagnostics.numbers().size(), 1u);
  EXPECT_EQ(diagnostics.insert(0, 0), "tov.hh");
  EXPECT_EQ(tovState().marker, nullptr);
  EXPECT_FALSE(feTovSwitchBytes().objectModelActive);
  EXPECT_EQ(feTovSwitchBytes().asDefaultOn, 0);
  EXPECT_EQ(fePragmaStacks().top("TOVAsDefault"), 0);
  // The declarations made at the directive stay.
  EXPECT_NE(ordinary("__TOVEnv"), nullptr);

  // Popping the 0 bares the 1 again: the support tries once more, declaring nothing twice.
  const int first = diagnostics.reports[0].number;
  diagnostics.clear();
  EXPECT_TRUE(pragma("pop").empty());
  EXPECT_EQ(diagnostics.numbers(), std::vector<int>{first});
  EXPECT_EQ(tovState().operatorDeclCount, 4);
  EXPECT_EQ(fePragmaStacks().top("TOVAsDefault"), 0);
  EXPECT_EQ(tovState().marker, nullptr);
}

TEST_F(TovSwitchSource, TheTokenReadersKind147IncludesTheHeader) {
  tovincl(fixtureDir());
  orx::pp::PpTok t;
  t.kind = orx::pp::PpTokKind::Punct;
  t.text = "#pragma TOVAsDefault(on)";
  orx::pp::ppPrimeTokenizer();
  orx::pp::ppUngetTokens(&t, 1);
  feFreeTokenList(list);
  feFetchTokens(list);
  std::vector<int> kinds;
  for (; list.cursor->kind != kFeEndOfInput; feAdvanceToken())
    kinds.push_back(list.cursor->kind);
  EXPECT_EQ(kinds.size(), kHeaderTokenCount);
  EXPECT_TRUE(diagnostics.reports.empty());
  EXPECT_EQ(tovState().marker, id("TOVObject"));
  EXPECT_NE(ordinary("__TOVEnv"), nullptr);
}

} // namespace
} // namespace orx::fe
