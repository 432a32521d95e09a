// The data-representation model: the saved defaults sent when it is made,
// the entries that send nothing, the language list and the lists read once.
#include "capability_script.hpp"
#include "model/data_representations.hpp"
#include "settings/settings_manager.hpp"
#include "sui_fixture.hpp"

namespace {

// Builds a DataRepresentations model against scripted engine answers and checks what it sends and
// what it holds. The model's constructor already reads the languages and sends the saved choices,
// so the answers and the saved entries have to be in place before it is made. The fixture gives
// the control object its own engine features and settings manager, and saved() reaches the
// settings that the model gets through control_->services(). What was sent is judged afterwards
// from the fake toolkit's call log.
class Representations : public ControlTest {
protected:
  void SetUp() override {
    ControlTest::SetUp();
    make({});
    connect();
    ASSERT_TRUE(tkfake::loadScript(capabilityWords({})));
    // The settings manager is made from the engine features object, so the features must exist
    // first, and the capability answers are loaded before both.
    control_->engineFeatures_ = std::make_unique<EngineFeatures>();
    control_->settingsManager = std::make_unique<SettingsManager>(*control_->engineFeatures_);
  }
  void TearDown() override {
    // Reverse order of SetUp: the settings manager goes before the features it was made from, and
    // both go before the base fixture is torn down.
    control_->settingsManager.reset();
    control_->engineFeatures_.reset();
    ControlTest::TearDown();
  }
  RepresentationSettings &saved() {
    return control_->settingsManager->representationSettings(true);
  }
  static bool sent(const std::string &prefix) {
    // rfind with position 0 can match at the start of the line and nowhere else, so a prefix that
    // turns up among a call's arguments does not count.
    for (const std::string &line : tkfake::calls())
      if (line.rfind(prefix, 0) == 0)
        return true;
    return false;
  }
};

TEST_F(Representations, SavedChoicesAreSentBeforeTheLanguagesAreListed) {
  ASSERT_TRUE(tkfake::loadScript("answer dbs_mon_get_languages 0 5 \"C\" 6 \"COBOL\"\n"
                                 "answer dbs_mon_get_types_and_reps_info 0 7 8\n"));
  // An entry holds the language, the type, a representation where 0 means none, and last the
  // number that is sent: {5, 7, 3, 1} goes out as language=5, type=7, representation=1.
  saved().storeEntry(0, 0, {5, 7, 3, 1});
  saved().storeEntry(0, 1, {5, 8, 2, 0});
  // Made, the model reads the languages and sends the saved choices.
  DataRepresentations model(control_->services());
  // The debug channel's completions carry the request code.
  std::vector<std::string> requests;
  // Other logged calls, such as the language query, are left out, so the comparison below fixes
  // the order of these requests alone.
  for (const std::string &line : tkfake::calls())
    if (line.rfind("dbd_mon_", 0) == 0 || line.rfind("dbs_mon_get_types", 0) == 0 ||
        line.rfind("post(message=1025", 0) == 0)
      requests.push_back(line);
  // param1 is the token of the request before it in hexadecimal: 0x36 is 54 and 0x37 is 55.
  const std::vector<std::string> expected = {
      "dbd_mon_get_types_and_reps(handle=0, token=54, language=5)",
      "post(message=1025, param1=0x00000036)",
      "dbs_mon_get_types_and_reps_info(handle=0, language=5)",
      "dbd_mon_set_rep_for_type(handle=0, token=55, language=5, type=7, representation=1)",
      "post(message=1025, param1=0x00000037)",
      // The second entry finds the table held: no second types request.
      "dbd_mon_get_types_and_reps(handle=0, token=54, language=5, held=1)",
      "dbd_mon_set_rep_for_type(handle=0, token=55, language=5, type=8, representation=0)",
      "post(message=1025, param1=0x00000037)"};
  EXPECT_EQ(requests, expected);
  ASSERT_EQ(model.languageList.size(), 2u);
  EXPECT_EQ(model.languageList[1].name, "COBOL");
  EXPECT_EQ(model.languageList[1].index, 1u);
  EXPECT_EQ(model.languageList[1].languageId, 6u);
  // Both saved choices were completed inside the constructor, so no request is left open.
  EXPECT_FALSE(control_->isRequestPending());
}

TEST_F(Representations, EntriesWithoutALanguageARepresentationOrTypesSendNothing) {
  struct Case {
    const char *name;
    RepresentationSettings::Entry entry;
    const char *types;
  };
  // Each case its own language: a table once fetched stays held.
  const Case cases[] = {{"no language", {0, 7, 3, 1}, "0 7"},
                        {"no representation", {6, 7, 0, 1}, "0 7"},
                        {"a language without types", {7, 7, 3, 1}, "0"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(tkfake::loadScript(std::string("answer dbs_mon_get_languages 0 5 \"C\"\n"
                                               "answer dbs_mon_get_types_and_reps_info ") +
                                   c.types + "\n"));
    saved().storeEntry(0, 0, c.entry);
    DataRepresentations model(control_->services());
    EXPECT_FALSE(sent("dbd_mon_set_rep_for_type"));
    // The one scripted language is listed in each case, so a skipped entry does not stop the list
    // from being filled.
    EXPECT_EQ(model.languageList.size(), 1u);
  }
}

TEST_F(Representations, NoLanguagesGiveAnEmptyList) {
  ASSERT_TRUE(tkfake::loadScript("answer dbs_mon_get_languages 0\n"));
  // This entry is complete and would be sent if a language were listed, so the silence comes from
  // the empty list.
  saved().storeEntry(0, 0, {5, 7, 3, 1});
  DataRepresentations model(control_->services());
  EXPECT_TRUE(model.languageList.empty());
  EXPECT_FALSE(sent("dbd_mon_"));
}

TEST_F(Representations, TwentyLanguagesAreFatal) {
  std::string script = "answer dbs_mon_get_languages 0";
  // Appends twenty pairs of id and name after the status 0.
  for (int i = 1; i <= 20; ++i)
    script += " " + std::to_string(i) + " \"L\"";
  ASSERT_TRUE(tkfake::loadScript(script + "\n"));
  ::testing::internal::CaptureStdout();
  DataRepresentations model(control_->services());
  ::testing::internal::GetCapturedStdout();
  // The fatal path returns to the test here, and the list is left empty rather than partly filled.
  EXPECT_TRUE(model.languageList.empty());
  const auto shown = boxes();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(std::string(shown[0].text).find("DDRTK1.7"), std::string::npos) << shown[0].text;
  forgetProgramEnd();
}

TEST_F(Representations, WhileARequestIsPendingTheTypesAreNotAskedFor) {
  ASSERT_TRUE(tkfake::loadScript("answer dbs_mon_get_languages 0 5 \"C\"\n"));
  saved().storeEntry(0, 0, {5, 7, 3, 1});
  // Set by hand, with no real request behind it, so it is also cleared by hand before the checks.
  control_->requestPending = 1;
  const DWORD beeps = OrxMessageBeepCount();
  DataRepresentations model(control_->services());
  control_->requestPending = 0;
  // The beep counter keeps running, so it is compared with the value read before the model was
  // made.
  EXPECT_EQ(OrxMessageBeepCount(), beeps + 1);
  EXPECT_FALSE(sent("dbd_mon_"));
  EXPECT_EQ(model.languageList.size(), 1u);
}

TEST_F(Representations, TypesAndRepresentationsAreReadOnceWithTheEngineDefault) {
  ASSERT_TRUE(tkfake::loadScript("answer dbs_mon_get_languages 0 5 \"C\"\n"
                                 "answer dbs_mon_get_types_and_reps_info 0 7 8\n"
                                 "answer dbs_mon_get_name_for_type 0 \"int\"\n"
                                 "answer dbs_mon_get_reps_for_type 0 1 2 3\n"
                                 "answer dbs_get_dflt_rep_for_type 0 2\n"
                                 "answer dbs_mon_get_rep_name 0 \"-\" \"Dec\" \"Hex\" \"Oct\"\n"));
  DataRepresentations model(control_->services());
  ASSERT_EQ(model.languageList.size(), 1u);
  LanguageEntry &c = model.languageList[0];
  std::vector<DataTypeEntry> &types = c.types();
  ASSERT_EQ(types.size(), 2u);
  EXPECT_EQ(types[1].typeId, 8u);
  EXPECT_EQ(types[1].typeIndex, 1u);
  EXPECT_EQ(types[1].languageId, 5u);
  EXPECT_EQ(types[1].name, "int");
  const std::vector<RepresentationEntry> &reps = types[1].representations();
  ASSERT_EQ(reps.size(), 3u);
  // Default position 2 is the third allowed representation.
  EXPECT_EQ(types[1].defaultRep, 3);
  EXPECT_EQ(reps[2].savedForm(), (RepresentationSettings::Entry{5, 8, 3, 2}));
  EXPECT_EQ(reps[2].typeIndex, 1u);
  // The names are looked up by representation number, with "-" at number 0: the allowed numbers 1,
  // 2 and 3 give "Dec", "Hex" and "Oct".
  EXPECT_EQ(reps[0].name, "Dec");
  EXPECT_EQ(reps[2].name, "Oct");
  // Counted after the first reading, so any further engine call made by the repeated reads below
  // would show.
  const size_t before = tkfake::calls().size();
  EXPECT_EQ(&c.types(), &types);
  EXPECT_EQ(types[1].representations().size(), 3u);
  EXPECT_EQ(tkfake::calls().size(), before);
}

TEST_F(Representations, ASavedChoiceBeyondTheTableIsNeverRead) {
  ASSERT_TRUE(tkfake::loadScript("answer dbs_mon_get_languages 0 5 \"C\"\n"));
  DataRepresentations model(control_->services());
  model.applySavedRepresentations(10);
  // Covers the constructor as well as the call above, since the log holds the calls of both.
  EXPECT_FALSE(sent("dbd_mon_"));
}

} // namespace
