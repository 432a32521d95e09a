// The session start over command lines and engine capabilities: what it
// asks of the toolkit, which start path it takes, the profile directory and
// the file names.
#include "capability_script.hpp"
#include "services/ui_events.hpp"
#include "settings/settings_manager.hpp"
#include "settings/startup_settings.hpp"
#include "sui_fixture.hpp"

#include <iprofile.hpp>

#include <algorithm>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

// These masks go in as whole values of the words map in start(), keyed by query name. One key
// holds one value, so kNoProgramBit and kStatusBit, which both belong to
// cms_fct_general_functions, would have to be or-ed together if a case wanted both.
constexpr uint32_t kAttachBit = 1u << 27;    // file word
constexpr uint32_t kNoProgramBit = 1u << 21; // general word
constexpr uint32_t kStatusBit = 1u << 20;    // general word
constexpr uint32_t kShowStopBit = 1u << 30;  // start-up word

// Runs a whole session start against the scripted toolkit and the recording fakes. Tests read the
// toolkit log through names() and line(), the window side through fakes::called(), and the message
// queue through runPosted().
class SessionStart : public ControlTest {
protected:
  // With the stored key gone, a test begins as a first run, whatever an earlier run left in the
  // profile.
  void SetUp() override {
    ControlTest::SetUp();
    forgetKey();
  }
  // The control object goes while its key and directory still exist; then both are removed, so the
  // next test finds neither. ORX_CONFIG_DIR has to be set, since the result of getenv goes
  // straight into a path.
  void TearDown() override {
    control_.reset();
    forgetKey();
    fs::remove_all(fs::path(std::getenv("ORX_CONFIG_DIR")) / "dprofile");
    ControlTest::TearDown();
  }
  // Asks for the key before deleting it, so a profile without the key is left as it is.
  static void forgetKey() {
    IProfile &profile = IProfile::userProfile();
    if (profile.containsKeyName("MORVA INI PATH 01", "MORVA 01"))
      profile.deleteElementWithKey("MORVA INI PATH 01", "MORVA 01");
  }
  // Starts a session for ARGS on an engine with WORDS; what else the
  // session start asks is answered too.
  ControlObjectWindow &start(std::vector<std::string> args,
                             const std::map<std::string, uint32_t> &words = {},
                             const std::string &script = "") {
    // The old session closes its connection before the fake forgets it.
    control_.reset();
    drain();
    // Both records are emptied for the new session. That is why a test which calls start() several
    // times can expect a count of 1 after each of them.
    tkfake::reset();
    fakes::reset();
    make(std::move(args));
    // SCRIPT comes last, after the usual answers. The check is an EXPECT because ASSERT needs a
    // function returning void, so a script that fails to load is reported and the start still goes
    // on.
    EXPECT_TRUE(tkfake::loadScript(capabilityWords(words) +
                                   "answer dbs_get_debug_engine_platform 0 6\n"
                                   "answer dbs_bkpt_query_autoset_entry 0 1\n"
                                   "answer dbs_bkpt_query_date 0 1\n"
                                   "answer dbs_get_program_name 0 \"prog\"\n" +
                                   script));
    control_->startSession();
    // The reference holds until the next start(), which destroys this object and makes another.
    return *control_;
  }
  // Gives the bare names of the logged calls in order, leaving out lines that begin with one of
  // the listed prefixes. "dba_prepare_program(handle=0, ..." becomes "dba_prepare_program"; a line
  // without a parenthesis is kept whole.
  static std::vector<std::string> names() {
    std::vector<std::string> list;
    for (const std::string &line : tkfake::calls())
      if (line.rfind("cms_fct_", 0) != 0 && line.rfind("post(", 0) != 0 &&
          line.rfind("dbs_msgnum", 0) != 0 && line.rfind("cms_msgnum", 0) != 0 &&
          line.rfind("dbs_get_status", 0) != 0 && line.rfind("tk_rc_", 0) != 0 &&
          line.rfind("sui", 0) != 0)
        list.push_back(line.substr(0, line.find('(')));
    return list;
  }
  // Returns the first logged line that begins with PREFIX, or an empty string if there is none. A
  // search in that empty string finds nothing, so a missing call also fails the tests that look
  // for an argument.
  static std::string line(const std::string &prefix) {
    for (const std::string &l : tkfake::calls())
      if (l.rfind(prefix, 0) == 0)
        return l;
    return "";
  }
  // Both ends of the filter are UIEV_RUN, so other waiting messages stay in the queue. PM_REMOVE
  // takes the message out: asking twice after one post gives true, then false.
  bool runPosted() {
    MSG message;
    return PeekMessageA(&message, control_->handle(), UIEV_RUN, UIEV_RUN, PM_REMOVE) != 0;
  }
};

// The exact list fixes the order of the requests: open, start, level, initialisation, platform,
// preparation, then the two breakpoint queries.
TEST_F(SessionStart, AProgramIsPreparedAndStarted) {
  ControlObjectWindow &c = start({"prog", "a", "b"});
  EXPECT_EQ(names(),
            (std::vector<std::string>{"cma_open", "dbs_start", "dba_determine_EPDC_level",
                                      "dba_initialize_debug_engine",
                                      "dbs_get_debug_engine_platform", "dba_prepare_program",
                                      "dbs_bkpt_query_autoset_entry", "dbs_bkpt_query_date"}));
  EXPECT_NE(line("dba_determine_EPDC_level").find("token=101"), std::string::npos);
  const std::string init = line("dba_initialize_debug_engine");
  EXPECT_NE(init.find("token=61"), std::string::npos) << init;
  EXPECT_NE(init.find("first=\"" + c.commandLineText + "\""), std::string::npos) << init;
  EXPECT_NE(init.find("second=\"" + c.localeName + "\""), std::string::npos) << init;
  EXPECT_NE(init.find("word=" + std::to_string(c.languageKind)), std::string::npos) << init;
  // The program's arguments arrive joined, with a blank after each: "a" and "b" become "a b ".
  EXPECT_EQ(line("dba_prepare_program"),
            "dba_prepare_program(handle=0, token=1, text1=\"prog\", text2=\"a b \", text3=\"\", "
            "text4=\"\", text5=\"\", text6=\"\", text7=\"\", word1=0, word2=0)");
  EXPECT_TRUE(fakes::called("startProgram()"));
  EXPECT_TRUE(fakes::called("createSessionControlWindow()"));
  EXPECT_EQ(c.startingUp, 0);
  EXPECT_STREQ(c.settingsManager->startupSettings(true).programHistory[0].data(), "prog");
  // Without -s the program is started by a direct startProgram(), so no UIEV_RUN may be waiting.
  EXPECT_FALSE(runPosted());
}

TEST_F(SessionStart, TheStartPathFollowsTheCommandLineAndTheEngine) {
  // The field expected holds the calls that choose the path, in order; prepares tells whether the
  // engine is asked to prepare a program, and runs whether UIEV_RUN is left in the queue.
  struct Case {
    const char *name;
    std::vector<std::string> args;
    std::map<std::string, uint32_t> words;
    std::vector<std::string> expected;
    bool prepares;
    bool runs;
  };
  // The last two cases differ just in kStatusBit: with it the session calls startProgram()
  // although kShowStopBit is set too. The -s case expects none of the four calls, because its
  // start is the posted message.
  const Case cases[] = {
      {"prompt", {"-qprompt", "prog"}, {}, {"openStartupDialog()"}, false, false},
      {"step at start", {"-s", "prog"}, {}, {}, true, true},
      {"no program, an engine that attaches",
       {},
       {{"cms_fct_file_options", kAttachBit}, {"cms_fct_general_functions", kNoProgramBit}},
       {"openProcessAttachDialog()"},
       false,
       false},
      {"no program, an engine that does not", {}, {}, {"openStartupDialog()"}, false, false},
      {"initial stop without either bit", {"-i", "prog"}, {}, {"startProgram()"}, true, false},
      {"initial stop, show where it stands",
       {"-i", "prog"},
       {{"cms_fct_startup", kShowStopBit}},
       {"showCurrentLocation()"},
       true,
       false},
      {"initial stop, status information",
       {"-i", "prog"},
       {{"cms_fct_startup", kShowStopBit}, {"cms_fct_general_functions", kStatusBit}},
       {"startProgram()"},
       true,
       false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    start(c.args, c.words);
    std::vector<std::string> seen;
    // Other recorded calls, such as createSessionControlWindow(), are dropped here so that the
    // comparison covers the choice of path alone.
    for (const std::string &call : fakes::calls())
      if (call == "openStartupDialog()" || call == "openProcessAttachDialog()" ||
          call == "startProgram()" || call == "showCurrentLocation()")
        seen.push_back(call);
    EXPECT_EQ(seen, c.expected);
    EXPECT_EQ(callCount("dba_prepare_program("), c.prepares ? 1u : 0u);
    EXPECT_EQ(runPosted(), c.runs);
  }
}

TEST_F(SessionStart, SpgmSendsItsFlag) {
  start({"-spgm", "prog"});
  // 2147483648 is 1u << 31, the top bit of the 32-bit word.
  EXPECT_NE(line("dba_prepare_program").find("word2=2147483648"), std::string::npos)
      << line("dba_prepare_program");
}

// "-z34;5" is split at the semicolon into process 34 and key 5. The name is empty because the
// command line has no program, and "prog" is what the script answers to dbs_get_program_name.
TEST_F(SessionStart, TheAutomaticAttachWinsOverTheOtherAttach) {
  ControlObjectWindow &c = start({"-a", "12", "-z34;5"}, {{"cms_fct_file_options", kAttachBit}});
  // The first count takes in an attach with any arguments and the second the exact one. Both being
  // 1 shows that process 12 from -a was not attached as well.
  EXPECT_EQ(callCount("dba_process_attach("), 1u);
  EXPECT_EQ(callCount("dba_process_attach(handle=0, token=83, process=34, key=5, name=\"\")"), 1u);
  EXPECT_EQ(callCount("dba_prepare_program("), 0u);
  EXPECT_EQ(c.attachedToProcess, 1);
  EXPECT_TRUE(c.autoAttachProcessId.empty());
  EXPECT_EQ(c.debuggeeProgram, "prog");
}

TEST_F(SessionStart, AnAttachWithAProgramTakesItsText) {
  ControlObjectWindow &c = start({"-a", "12", "prog"}, {{"cms_fct_file_options", kAttachBit}});
  EXPECT_EQ(callCount("dba_process_attach(handle=0, token=83, process=12, key=0, name=\"prog\")"),
            1u);
  EXPECT_EQ(c.attachedToProcess, 1);
  EXPECT_TRUE(c.attachProcessId.empty());
}

TEST_F(SessionStart, AFailedPreparationOpensTheStartupDialog) {
  start({"prog"}, {}, "call dba_prepare_program done=264\n");
  EXPECT_TRUE(fakes::called("openStartupDialog()"));
  EXPECT_FALSE(fakes::called("startProgram()"));
}

// The start ends at the level check: the connection is closed, the engine is not initialised, and
// no settings manager is left behind.
TEST_F(SessionStart, AProtocolLevelMismatchShowsBothVersionsAndCloses) {
  start({"prog"}, {},
        "call dba_determine_EPDC_level done=243\n"
        "answer dbs_get_debug_engine_version 0 7\n");
  const auto shown = boxes();
  ASSERT_EQ(shown.size(), 1u);
  // The 7 is the scripted answer to dbs_get_debug_engine_version; 305 is the session's own number.
  EXPECT_EQ(shown[0].text, resourceText(17159) + "\nFE version = 305,  BE version = 7");
  EXPECT_EQ(callCount("cma_close("), 1u);
  EXPECT_EQ(callCount("dba_initialize_debug_engine("), 0u);
  EXPECT_EQ(control_->startingUp, 0);
  EXPECT_EQ(control_->settingsManager, nullptr);
}

TEST_F(SessionStart, TheFirstRunStoresTheProfileDirectoryAndTheSecondReadsIt) {
  const fs::path made = fs::path(std::getenv("ORX_CONFIG_DIR")) / "dprofile";
  // Removed first, so that finding the directory afterwards proves the session made it.
  fs::remove_all(made);
  ControlObjectWindow &first = start({"prog"});
  EXPECT_TRUE(fs::is_directory(made));
  EXPECT_EQ(first.profileDirectory(), made.string() + "/");
  EXPECT_TRUE(IProfile::userProfile().containsKeyName("MORVA INI PATH 01", "MORVA 01"));
  // The second run takes the stored directory, wherever it is.
  const fs::path elsewhere = fs::path(std::getenv("ORX_TEST_TMPDIR")) / "elsewhere";
  fs::create_directories(elsewhere);
  // start() leaves the profile key alone, so this value is still there when the second session
  // looks for it. It ends in a slash, as the stored directory is expected back in that form.
  IProfile::userProfile().addOrReplaceElementWithKey(
      "MORVA INI PATH 01", (elsewhere.string() + "/").c_str(), "MORVA 01");
  ControlObjectWindow &second = start({"prog"});
  EXPECT_EQ(second.profileDirectory(), elsewhere.string() + "/");
  fs::remove_all(elsewhere);
}

TEST_F(SessionStart, CobolOnPlatform6NamesItsFiles) {
  // start() is not used because languageKind has to be set between make() and startSession(), and
  // start() does both in one go.
  make({"prog"});
  control_->languageKind = 6;
  ASSERT_TRUE(tkfake::loadScript(capabilityWords() + "answer dbs_get_debug_engine_platform 0 6\n"
                                                     "answer dbs_bkpt_query_autoset_entry 0 1\n"
                                                     "answer dbs_bkpt_query_date 0 1\n"));
  control_->startSession();
  EXPECT_EQ(control_->profileFileSuffix, ".@wb");
  // Compares the last four characters, so the name must have at least four.
  EXPECT_EQ(control_->settingsFileName.substr(control_->settingsFileName.size() - 4), ".@wy");
}

} // namespace

namespace {

class PrepareAndStart : public SessionStart {
protected:
  // A session on the startup dialog, then event 1036 for the program typed.
  void prepareFromDialog(const std::map<std::string, uint32_t> &words, const std::string &script,
                         bool dialogOpen) {
    // With -qprompt the session stops at the startup dialog and prepares nothing, so the single
    // dba_prepare_program counted later comes from the event.
    start({"-qprompt", "-i", "prog"}, words, script);
    fakes::calls().clear();
    // Set after start(), which resets the fakes. The event is then handed straight to the
    // handlers, without passing through the message queue.
    fakes::settings().modalDialogOpen = dialogOpen;
    IEvent event(control_.get(), UIEV_PREPARE_AND_START);
    control_->dispatchHandlers(event);
  }
};

TEST_F(PrepareAndStart, TheShortRuleShowsWhereTheProgramStands) {
  prepareFromDialog({}, "", true);
  EXPECT_EQ(callCount("dba_prepare_program("), 1u);
  // After the preparation's reply: the dialog goes, the location shows.
  const auto &calls = fakes::calls();
  // The search gives a fixed point in the record: what follows showReadyMessage() must be exactly
  // the four calls below, with nothing between or after them. The reference shows the live record,
  // so it must not be used for this session after the next prepareFromDialog().
  const auto ready = std::find(calls.begin(), calls.end(), "showReadyMessage()");
  ASSERT_NE(ready, calls.end());
  EXPECT_EQ(std::vector<std::string>(ready + 1, calls.end()),
            (std::vector<std::string>{"popDialog()", "showCurrentLocation()",
                                      "setToolBarStopped(1)", "restoreFromMinimized()"}));
  // With status information the program starts.
  prepareFromDialog({{"cms_fct_general_functions", kStatusBit}}, "", false);
  EXPECT_TRUE(fakes::called("startProgram()"));
  EXPECT_FALSE(fakes::called("popDialog()"));
}

TEST_F(PrepareAndStart, AFailedPreparationTellsTheDialogOrOpensIt) {
  // With the dialog open the failure is sent to it as a command; with none open, the second half
  // expects a new startup dialog.
  prepareFromDialog({}, "call dba_prepare_program done=275\n", true);
  EXPECT_TRUE(fakes::called("postCommandToTop(16012)"));
  EXPECT_FALSE(fakes::called("openStartupDialog()"));
  prepareFromDialog({}, "call dba_prepare_program done=264\n", false);
  EXPECT_TRUE(fakes::called("openStartupDialog()"));
  EXPECT_FALSE(fakes::called("startProgram()"));
}

TEST_F(PrepareAndStart, ASecondPreparationRestartsTheEngineSide) {
  start({"prog"});
  ASSERT_NE(control_->application(), nullptr);
  fakes::calls().clear();
  // The toolkit log is not cleared here, so the count before the call is kept and compared. The
  // total of 2 preparations below includes the one from start().
  const size_t starts = callCount("dbs_start(");
  control_->prepareAndStart();
  EXPECT_EQ(fakes::calls().front(), "destroyApplication()");
  EXPECT_EQ(callCount("dbs_start("), starts + 1);
  EXPECT_EQ(callCount("dba_prepare_program("), 2u);
  // The wait made a new Application for the new program.
  EXPECT_NE(control_->application(), nullptr);
  EXPECT_TRUE(fakes::called("startProgram()"));
}

TEST_F(PrepareAndStart, TheChildIsPreparedAgainAfterTheProgramEnded) {
  start({"-qprompt", "prog"});
  control_->childProgramsOption = "child";
  control_->prepareChildAndStart();
  EXPECT_NE(line("dba_prepare_child").find("\"child\""), std::string::npos)
      << line("dba_prepare_child");
  EXPECT_TRUE(fakes::called("startProgram()"));
  start({"-qprompt", "prog"}, {}, "call dba_prepare_child done=276\n");
  // Needed because the -qprompt start has itself opened the startup dialog; without the clearing,
  // the check below would hold even if the failed child preparation did nothing.
  fakes::calls().clear();
  control_->prepareChildAndStart();
  EXPECT_TRUE(fakes::called("openStartupDialog()"));
}

} // namespace
