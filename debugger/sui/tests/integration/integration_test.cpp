// The integration with the project manager on the library's stand-in: when
// it is on, what each program view's menus hand the library, the commands it
// forwards, the class browser started on first use and the trace.
#include "integrator.hpp"
#include "sui_fixture.hpp"

#include <iframe.hpp>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The windows' help library, asked once by the first frame.
constexpr const char *kHelpFile = "answer dbs_get_help_filename 0 \"none.hlp\"\n";

std::string windowNumber(IWindow &window) {
  return std::to_string(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window.handle())));
}

class IntegrationTest : public ControlTest {
protected:
  // The environment and the library's recorded state are cleared before make() builds the control
  // object, so neither a variable set outside nor an earlier test can switch the integration on.
  // The help file's answer has to be loaded before make() too, since building the first frame asks
  // for it.
  void SetUp() override {
    ControlTest::SetUp();
    integrator::reset();
    restartIntegrationTrace();
    unsetenv("DEBUG_WITHOUT_INTEGRATION");
    unsetenv("IPH.PROJECT");
    ASSERT_TRUE(tkfake::loadScript(kHelpFile));
    fakes::parts().integrationParts = &programSessionParts();
    make({});
  }
  // The integration goes first because it was built with the control object that
  // ControlTest::TearDown takes down. Destroying it can itself call the library, as it does with a
  // started browser, so the recorded calls are cleared last.
  void TearDown() override {
    integration_.reset();
    unsetenv("DEBUG_WITHOUT_INTEGRATION");
    unsetenv("IPH.PROJECT");
    ControlTest::TearDown();
    integrator::reset();
  }
  // Reads the current answers and writes them back with one field changed, so answers a test has
  // already chosen survive switching the library on or off.
  static void enableLibrary(bool enabled = true) {
    integrator::Answers answers = integrator::answers();
    answers.enabled = enabled;
    integrator::setAnswers(answers);
  }
  // On: the library enabled and a project named.
  ProjectIntegration &on(const std::string &project = "proj.prj") {
    // The library and the project name must be in place before the constructor runs, because it
    // looks at both. Calling on() again builds the new object before the old one is destroyed, and
    // a reference returned earlier is then dangling. The log restarts last, so calls from
    // construction and from that destruction don't show up in a test's expected list.
    enableLibrary();
    setenv("IPH.PROJECT", project.c_str(), 1);
    integration_ = std::make_unique<ProjectIntegration>(control_.get());
    restartLog();
    return *integration_;
  }
  // integrator::reset() forgets the answers along with the calls, so they are saved and put back.
  // Without that, restarting the log would also switch the library back to its default behaviour
  // in the middle of a test.
  void restartLog() {
    const integrator::Answers answers = integrator::answers();
    integrator::reset();
    integrator::setAnswers(answers);
  }
  // ORX_CONFIG_DIR must be set when this runs, as a path can't be made from a null pointer.
  static std::filesystem::path configFile(const char *name) {
    return std::filesystem::path(std::getenv("ORX_CONFIG_DIR")) / name;
  }
  // A file that can't be opened reads as an empty string, so this can't tell a missing file from
  // an empty one. Tests that care about the difference ask std::filesystem::exists instead.
  static std::string fileText(const std::filesystem::path &file) {
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  std::unique_ptr<ProjectIntegration> integration_;
  // Two frames let a test give menus to one and send commands for the other, which has none.
  IFrameWindow view_{4711, IWindow::desktopWindow(), nullptr, IRectangle()};
  IFrameWindow other_{4712, IWindow::desktopWindow(), nullptr, IRectangle()};
};

TEST_F(IntegrationTest, IsOnOnlyWithTheLibraryAProjectAndNoOptOut) {
  struct Case {
    bool library;
    const char *withoutIntegration;
    const char *project;
    bool on;
  };
  // The last row alone meets all the conditions. Every other row breaks exactly one of them, so a
  // failing row names the check that went wrong.
  for (const Case &c :
       {Case{false, nullptr, "p", false}, Case{true, nullptr, nullptr, false},
        Case{true, "", "p", false}, Case{true, "1", "p", false}, Case{true, nullptr, "p", true}}) {
    // Each pass sets or unsets both variables, so nothing carries over from the row before.
    enableLibrary(c.library);
    c.withoutIntegration ? (void)setenv("DEBUG_WITHOUT_INTEGRATION", c.withoutIntegration, 1)
                         : (void)unsetenv("DEBUG_WITHOUT_INTEGRATION");
    c.project ? (void)setenv("IPH.PROJECT", c.project, 1) : (void)unsetenv("IPH.PROJECT");
    ProjectIntegration integration(control_.get());
    EXPECT_EQ(integration.isEnabled(), c.on) << c.library << c.withoutIntegration << c.project;
    // The name stays empty while the integration is off, even in the rows where a project is
    // named.
    EXPECT_EQ(integration.projectName(), c.on ? "p" : "");
  }
}

TEST_F(IntegrationTest, WithoutAControlObjectTheProgramStopsWithAnAssertion) {
  // The threadsafe style runs the test binary again for the child instead of just continuing after
  // a fork, which matters when the process may already have threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(ProjectIntegration integration(nullptr), "");
}

TEST_F(IntegrationTest, KeepsAProjectNameOfAnyLength) {
  // At 300 characters the name would be cut by a fixed buffer of 256, and the comparison would
  // fail.
  const std::string project(300, 'p');
  EXPECT_EQ(on(project).projectName(), project);
}

TEST_F(IntegrationTest, TheBrowserIsOfferedForLanguageKindsOneAndTwo) {
  // Kinds 0 and 3 sit just outside the accepted range, so both of its ends are checked. A fresh
  // integration is built for each kind.
  for (int kind : {0, 1, 2, 3}) {
    control_->languageKind = kind;
    EXPECT_EQ(on().isBrowserAvailable(), kind == 1 || kind == 2) << kind;
  }
  // Kind 2 would offer the browser and the project is still named from the loop, so the refusal
  // below can only come from the disabled library.
  control_->languageKind = 2;
  enableLibrary(false);
  ProjectIntegration off(control_.get());
  EXPECT_FALSE(off.isBrowserAvailable());
}

TEST_F(IntegrationTest, CreateMenusHandsTheLibraryTheMenusAndTheFilterList) {
  ProjectIntegration &integration = on();
  integration.createMenus(&view_);
  const std::string owner = windowNumber(view_);
  // The vectors are compared whole, so the order counts as well as the content: create the project
  // menu, add the thirty filters, show it, then create and show the help menu. A new or moved
  // filter name has to be changed here in the same place.
  std::vector<std::string> expected = {"DLL_PrjCreateMenu(" + owner + ", 2940, \"*.cpp\", 0)"};
  for (const char *name : {"Debugger",
                           "Tracelyn",
                           "Run Target",
                           "C++ Browser",
                           "Tessel editor",
                           "Cadrell",
                           "Makefile Generator",
                           "NMake",
                           "Run",
                           "Rebuild all",
                           "Open",
                           "Run Foreground",
                           "Run Monitored",
                           "Tessel Browser",
                           "Rowsmith",
                           "View Info",
                           "View RTF Help",
                           "Message Compiler",
                           "Resource Compiler",
                           "NUV Compiler",
                           "RTF Compiler",
                           "Resource Precompiler",
                           "NMake all",
                           "Make Def file",
                           "XTOV post processing",
                           "Vyn Bind",
                           "Vyn Precompile",
                           "Linker",
                           "Import Lib (from def)",
                           "Build normal"})
    expected.push_back("DLL_PrjFilterAction(1001, \"" + std::string(name) + "\")");
  // Handle 1001 is what the project menu's creation returned, and the help menu gets the next one,
  // 1002. Both are checked again in the table entry below.
  expected.push_back("DLL_PrjShowMenu(1001, \"\", 9000)");
  expected.push_back("DLL_HelpCreateMenu(" + owner + ", 2806, 0, null)");
  expected.push_back("DLL_HelpShowMenu(1002, 2806, 2805)");
  EXPECT_EQ(integrator::calls(), expected);
  const ProjectIntegration::MenuEntry &entry = integration.menuEntry(0);
  EXPECT_EQ(entry.projectMenu, 1001u);
  EXPECT_EQ(entry.helpMenu, 1002u);
  // Compared as text because windowNumber() returns the owner in decimal.
  EXPECT_EQ(std::to_string(entry.owner), owner);
  EXPECT_STREQ(entry.fileFilter, "*.cpp");
  EXPECT_TRUE(integration.isEnabled());
}

TEST_F(IntegrationTest, AFailedProjectMenuTurnsIntegrationOffForTheRun) {
  // The first pass fails when the menu is created and the second when it is shown. on() builds a
  // new integration for each pass, since the failure leaves the previous one switched off.
  for (bool failCreate : {true, false}) {
    ProjectIntegration &integration = on();
    integrator::Answers answers = integrator::answers();
    answers.projectMenu = failCreate ? 0 : -1;
    answers.showMenu = failCreate ? 1 : 0;
    integrator::setAnswers(answers);
    integration.createMenus(&view_);
    EXPECT_FALSE(integration.isEnabled()) << failCreate;
    EXPECT_EQ(integration.menuEntry(0).owner, 0u) << "nothing recorded";
    const std::vector<std::string> calls = integrator::calls();
    // A failed creation ends after its single call. A failed show comes after one creation and
    // thirty filters, so 1 + 30 + 1 = 32 calls, and no help menu is attempted in either case.
    EXPECT_EQ(calls.size(), failCreate ? 1u : 32u);
    // rfind with position 0 can only match at the start of the string, so comparing its result
    // with 0 is a prefix test.
    EXPECT_EQ(calls.back().rfind(failCreate ? "DLL_PrjCreateMenu" : "DLL_PrjShowMenu", 0), 0u);
  }
}

TEST_F(IntegrationTest, AMissingHelpMenuLeavesTheProjectMenu) {
  ProjectIntegration &integration = on();
  integrator::Answers answers = integrator::answers();
  // A zero handle means the help menu could not be created. Unlike a failed project menu, this
  // keeps the entry and leaves the integration on.
  answers.helpMenu = 0;
  integrator::setAnswers(answers);
  integration.createMenus(&view_);
  // The failed creation is the last call, so no attempt is made to show a help menu that has no
  // handle.
  EXPECT_EQ(integrator::calls().back(),
            "DLL_HelpCreateMenu(" + windowNumber(view_) + ", 2806, 0, null)");
  EXPECT_EQ(integration.menuEntry(0).projectMenu, 1001u);
  EXPECT_EQ(integration.menuEntry(0).helpMenu, 0u);
  restartLog();
  // With no help menu recorded, the help command is dropped and destroying the menus releases the
  // project menu alone. The zero handle never reaches the library.
  integration.launchHelp(&view_, 2810);
  integration.destroyMenus(&view_);
  EXPECT_EQ(integrator::calls(), std::vector<std::string>{"DLL_PrjDestroyMenu(1001)"});
}

TEST_F(IntegrationTest, CommandsGoThroughTheOwnersMenusOnly) {
  ProjectIntegration &integration = on();
  integration.createMenus(&view_);
  restartLog();
  integration.launchAction(&view_, 9003, "src/a b.cpp");
  integration.launchHelp(&view_, 2810);
  // other_ never had menus created, so these three calls find no entry and leave nothing in the
  // log.
  integration.launchAction(&other_, 9003, "x.cpp");
  integration.launchHelp(&other_, 2810);
  integration.destroyMenus(&other_);
  // Editing a file and opening the project window go by project name rather than by menu handle,
  // so they need no view.
  integration.editFile("main.cpp", 42);
  integration.openProjectWindow();
  integration.destroyMenus(&view_);
  // The view's entry was cleared by destroyMenus, so a late command is dropped instead of using a
  // handle that has been destroyed.
  integration.launchAction(&view_, 9004, "gone.cpp");
  EXPECT_EQ(integrator::calls(),
            (std::vector<std::string>{"DLL_PrjLaunchAction(1001, 9003, [\"src/a b.cpp\"])",
                                      "DLL_LaunchHelp(1002, 2810)",
                                      "DLL_PrjEditFile(\"proj.prj\", \"main.cpp\", 42, 1, null)",
                                      "DLL_PrjOpenProjectWindow(\"proj.prj\")",
                                      "DLL_PrjDestroyMenu(1001)", "DLL_HelpDestroyMenu(1002)"}));
  EXPECT_EQ(integration.menuEntry(0).owner, 0u);
}

TEST_F(IntegrationTest, AHundredAndFirstViewIsNotRecorded) {
  ProjectIntegration &integration = on();
  std::vector<std::unique_ptr<IFrameWindow>> views;
  // The table takes the first hundred views, indexes 0 to 99, in the order they are created. The
  // last pass finds it full.
  for (int i = 0; i < 101; ++i) {
    views.push_back(
        std::make_unique<IFrameWindow>(5000 + i, IWindow::desktopWindow(), nullptr, IRectangle()));
    integration.createMenus(views.back().get());
  }
  for (std::size_t i = 0; i < ProjectIntegration::menuTableSize; ++i)
    EXPECT_EQ(std::to_string(integration.menuEntry(i).owner), windowNumber(*views[i]));
  restartLog();
  // The view without an entry is tried before one that has one. Its launch and destroy must both
  // be ignored, so the single call left in the log belongs to views[99].
  integration.launchAction(views[100].get(), 9000, "x.cpp");
  integration.destroyMenus(views[100].get());
  integration.launchAction(views[99].get(), 9000, "x.cpp");
  ASSERT_EQ(integrator::calls().size(), 1u);
  EXPECT_EQ(integrator::calls()[0].rfind("DLL_PrjLaunchAction(", 0), 0u);
}

TEST_F(IntegrationTest, NothingReachesTheLibraryOnceItIsDisabled) {
  ProjectIntegration &integration = on();
  integration.createMenus(&view_);
  // The library is disabled after view_ got its menus, so the entry exists and the silence below
  // must come from the disabled library, not from a missing entry. restartLog() keeps this answer
  // in force.
  enableLibrary(false);
  restartLog();
  integration.createMenus(&other_);
  integration.launchAction(&view_, 9000, "x.cpp");
  integration.launchHelp(&view_, 2806);
  integration.editFile("x.cpp", 1);
  integration.openProjectWindow();
  integration.browse(2945, "");
  integration.showIndexHelp("x");
  // Zero tells the caller that no product information was shown; with the library enabled the call
  // returns 1.
  EXPECT_EQ(integration.showProductInformation(&view_, 0), 0);
  integration.destroyMenus(&view_);
  EXPECT_FALSE(integration.isEnabled());
  EXPECT_TRUE(integrator::calls().empty());
}

TEST_F(IntegrationTest, TheBrowserStartsOnFirstUseWithTheProgramName) {
  // One answer is loaded because one start is expected. The 200-character name shows that it is
  // passed on uncut.
  ASSERT_TRUE(
      tkfake::loadScript("answer dbs_get_program_name 0 \"" + std::string(200, 'n') + "\"\n"));
  ProjectIntegration &integration = on();
  // The first command starts the browser, passing it the program name and the project, and no
  // listing call follows.
  integration.browse(2943, "");
  const std::vector<std::string> started = integrator::calls();
  EXPECT_EQ(started, std::vector<std::string>{"DLL_BrowserFrontEnd_init(1, [\"" +
                                              std::string(200, 'n') + "\"], \"proj.prj\", 1, 1)"});
  EXPECT_EQ(integration.browserHandle(), 1001u);
  restartLog();
  // Eight commands lead to six calls. 2943 and 2944 hand over the class name they are given, while
  // 2945 lists all classes and drops its text. No second init appears, so the handle from the
  // first start is reused.
  integration.browse(2943, "Point");
  integration.browse(2944, "");
  integration.browse(2944, "Shape");
  integration.browse(2945, "ignored");
  integration.browse(2946, "");
  integration.browse(2947, "");
  integration.browse(2948, "");
  integration.browse(2949, "");
  EXPECT_EQ(
      integrator::calls(),
      (std::vector<std::string>{"DLL_BrowserFrontEnd_ListMembersWithInheritance(1001, \"Point\")",
                                "DLL_BrowserFrontEnd_GraphBaseAndDerivedClasses(1001, \"Shape\")",
                                "DLL_BrowserFrontEnd_ListAllClasses(1001)",
                                "DLL_BrowserFrontEnd_ListAllFunctions(1001)",
                                "DLL_BrowserFrontEnd_GraphInheritance(1001)",
                                "DLL_BrowserFrontEnd_GraphIncludeFiles(1001)"}));
  restartLog();
  // The integration owns the browser it started, and destroying it releases the browser. The log
  // was restarted just before, so this is the only call in it.
  integration_.reset();
  EXPECT_EQ(integrator::calls(), std::vector<std::string>{"DLL_BrowserFrontEnd_destroy(1001)"});
}

TEST_F(IntegrationTest, AFailedBrowserStartIsTriedAgainNextTime) {
  // Two answers, because each attempt to start the browser asks for the program name again.
  ASSERT_TRUE(tkfake::loadScript("answer dbs_get_program_name 0 \"prog\"\n"
                                 "answer dbs_get_program_name 0 \"prog\"\n"));
  ProjectIntegration &integration = on();
  integrator::Answers answers = integrator::answers();
  answers.browser = 0;
  integrator::setAnswers(answers);
  integration.browse(2945, "");
  // Only the failed init is logged; the listing isn't sent with a zero handle.
  EXPECT_EQ(integrator::calls().size(), 1u);
  // A failed start is not remembered as final. The next command starts the browser again, gets 77,
  // keeps it and goes on to the listing in the same call.
  answers.browser = 77;
  integrator::setAnswers(answers);
  integration.browse(2945, "");
  EXPECT_EQ(integrator::calls().back(), "DLL_BrowserFrontEnd_ListAllClasses(77)");
  EXPECT_EQ(integration.browserHandle(), 77u);
}

TEST_F(IntegrationTest, IndexHelpWithNothingFoundShowsATaskModalBoxWithoutABeep) {
  ProjectIntegration &integration = on();
  integration.showIndexHelp("printf");
  EXPECT_TRUE(boxes().empty());
  integrator::Answers answers = integrator::answers();
  // Zero means that the library found nothing for the text, and the message box is shown only
  // then.
  answers.indexHelp = 0;
  integrator::setAnswers(answers);
  integration.showIndexHelp("nothing");
  EXPECT_EQ(integrator::calls().back(), "DLL_do_ndx_help(\"nothing\", null)");
  const std::vector<ORX_MESSAGE_BOX_RECORD> shown = boxes();
  ASSERT_EQ(shown.size(), 1u);
  // The box has no owner window to disable, which is why MB_TASKMODAL matters: it blocks the
  // thread's top-level windows instead.
  EXPECT_EQ(shown[0].owner, nullptr);
  EXPECT_EQ(shown[0].type, static_cast<UINT>(MB_OK | MB_ICONINFORMATION | MB_TASKMODAL));
  EXPECT_EQ(std::string(shown[0].caption), resourceText(17800));
  EXPECT_EQ(std::string(shown[0].text), resourceText(17801));
  for (const std::string &line : modalLog())
    EXPECT_NE(line.rfind("beep", 0), 0u) << line;
}

TEST_F(IntegrationTest, ProductInformationHandsTheLibraryItsTexts) {
  ProjectIntegration &integration = on();
  // The library's own answer comes back as the result, and the mode is passed through as the
  // fourth argument, after the three resource texts.
  EXPECT_EQ(integration.showProductInformation(&view_, 1), 1);
  EXPECT_EQ(integrator::calls(),
            std::vector<std::string>{"DLL_ProductInformation(\"" + resourceText(17802) + "\", \"" +
                                     resourceText(17803) + "\", \"" + resourceText(17804) +
                                     "\", 1, " + windowNumber(view_) + ")"});
}

TEST_F(IntegrationTest, WithoutTheSwitchFileNothingIsTraced) {
  on().createMenus(&view_);
  // Existence is checked rather than content, because fileText() would return the same empty
  // string for a missing file.
  EXPECT_FALSE(std::filesystem::exists(configFile("DBGINTG.OUT")));
}

TEST_F(IntegrationTest, TheFirstLineOfARunReplacesTheOldTrace) {
  // The switch file's presence is what turns the trace on, and it must be there before the
  // integration is built, because the constructor already writes.
  std::ofstream(configFile("DBGINTG.TXT")) << "";
  std::ofstream(configFile("DBGINTG.OUT")) << "an old run\n";
  ProjectIntegration &integration = on();
  // Both lines come from the constructor. The old run's line is gone, so the first write replaced
  // the file, and the later line for the edit is appended.
  EXPECT_EQ(fileText(configFile("DBGINTG.OUT")), "Get a project.\nIntegration is enabled\n");
  integration.editFile("a.cpp", 3);
  EXPECT_EQ(fileText(configFile("DBGINTG.OUT")),
            "Get a project.\nIntegration is enabled\nJust called PrjEditFile.\n");
  // A second run: the switch file is looked for again and the trace restarts.
  restartIntegrationTrace();
  // With the opt-out set, the constructor stops before it looks for a project, so the restarted
  // trace has one line.
  setenv("DEBUG_WITHOUT_INTEGRATION", "yes", 1);
  ProjectIntegration second(control_.get());
  EXPECT_EQ(fileText(configFile("DBGINTG.OUT")), "DEBUG_WITHOUT_INTEGRATION is set.\n");
}

TEST_F(IntegrationTest, TheTraceDoesNotFollowALinkInTheOutputsPlace) {
  // The switch file is needed here as well. Without it nothing would be traced and the target
  // would stay intact whether or not links were followed.
  std::ofstream(configFile("DBGINTG.TXT")) << "";
  const std::filesystem::path target = testPath("victim");
  std::ofstream(target) << "keep me\n";
  // The configuration folder is the program's: a trace an earlier test wrote goes first.
  std::filesystem::remove(configFile("DBGINTG.OUT"));
  // create_symlink throws if the name is taken, which is the other reason for removing an old
  // trace first.
  std::filesystem::create_symlink(target, configFile("DBGINTG.OUT"));
  on().editFile("a.cpp", 3);
  EXPECT_EQ(fileText(target), "keep me\n");
}

} // namespace
