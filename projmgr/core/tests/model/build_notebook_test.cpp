// The build options notebook through the build action's options entry, run
// headless: a modal script edits the pages and presses the buttons.
#include "dialog_script.h"
#include "project_files.h"

#include <iph_build_entries.hpp>
#include <iph_build_notebook.hpp>
#include <iph_build_options.hpp>

#include <idll.hpp>
#include <iexcept.hpp>
#include <ilistctl.hpp>
#include <inotebk.hpp>
#include <iphmsg.hpp>
#include <iphplat.hpp>
#include <sys/stat.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

// A private message, posted to the notebook's own queue so that a check runs from its message loop
// and not from inside the hook.
constexpr UINT checkMessage = WM_USER + 7;

// Runs the checks of a step when the notebook gets checkMessage.
struct Steps : IHandler {
  // Indexed by the message's first parameter. Access is through at(), so a step without a check
  // throws instead of reading past the end.
  std::vector<std::function<void(IWindow *)>> checks;
  IWindow *notebook = nullptr;
  // Answering false passes every other event on, so the notebook behaves as it does without the
  // handler. Only the check message is consumed.
  bool dispatchHandlerEvent(IEvent &event) override {
    if (event.eventId() != checkMessage)
      return false;
    checks.at(event.parameter1())(notebook);
    return true;
  }
};

// When the notebook's loop starts: EDIT runs at once, then each posted
// action in turn (a button id, or a check step as -1 - step).
struct Script {
  // May be left empty, in which case the script only posts its actions.
  std::function<void(IWindow *)> edit;
  std::vector<long> actions;
  Steps steps;
  std::vector<std::string> titles;
  // The hook called for a modal loop, with the Script as its context. ORX_MODAL_PENDING leaves the
  // loop running, so the notebook ends only through what the script posted. A script therefore
  // needs an action that closes it.
  static int CALLBACK run(const ORX_MODAL_INFO *info, void *context) {
    auto *self = static_cast<Script *>(context);
    IWindow *notebook = IWindow::windowWithHandle(info->window);
    // Modal windows of other kinds are left alone, as is a handle without a window object, since
    // the cast of null gives null.
    if (dynamic_cast<IPHBuildNotebook *>(notebook) == nullptr)
      return ORX_MODAL_PENDING;
    self->titles.push_back(static_cast<IFrameWindow *>(notebook)->title());
    self->steps.notebook = notebook;
    // Attached before the actions are posted, so that no check message can reach the notebook
    // without its handler.
    self->steps.handleEventsFor(notebook);
    if (self->edit)
      self->edit(notebook);
    // Negative numbers are check steps: -1 becomes -1 - (-1) = 0, the first check, and -3 becomes
    // 2, the third. Other values are control ids of push buttons.
    for (long action : self->actions) {
      if (action < 0)
        PostMessageA(info->window, checkMessage, static_cast<WPARAM>(-1 - action), 0);
      else
        control<IPushButton>(notebook, static_cast<unsigned long>(action)).click();
    }
    return ORX_MODAL_PENDING;
  }
  // The hook keeps a plain pointer to this object, so a Script must stay where it is until the
  // query returns. There is one hook: a Script made later, or a test's own call of
  // OrxSetModalScript, takes the place of the earlier one.
  Script() { OrxSetModalScript(run, this); }
  ~Script() { OrxSetModalScript(nullptr, nullptr); }
};

std::vector<IPH_ULONG> notebookReallocSizes;
bool notebookReallocFails = false;
extern "C" IPH_PVOID notebookRealloc(IPH_PVOID block, IPH_ULONG size) {
  notebookReallocSizes.push_back(size);
  return notebookReallocFails ? nullptr : std::realloc(block, size);
}

// A project whose solution has the file actions Compile and Link and a
// project action without types; "Build normal" stores STORED.
struct NotebookFixture {
  // Declared before project, so that the project pointer is released before the fixture it was
  // opened from is destroyed.
  ProjectFixture fixture;
  IPHProject::Ptr project;
  // EXTRA: further sections of the solution.
  explicit NotebookFixture(const char *stored, const std::vector<Section> &extra = {}) try {
    std::vector<Section> solution{
        {"Types::C", {{"mask", "*.c"}}},
        {"Types::OBJ", {{"mask", "*.o"}}},
        {"Types::EXE", {{"mask", "*prog"}}},
        {"FileTools::Compile",
         {{"title", "Compile C"}, {"program", "gcc"}, {"input", "C"}, {"output", "OBJ"}}},
        {"FileTools::Link",
         {{"title", "Link it"}, {"program", "gcc"}, {"input", "OBJ"}, {"output", "EXE"}}},
        {"ProjectTools::Build normal", {{"title", "Build"}, {"program", "qtrwbld1"}}},
        {"Project", {{"file", "NBHELP.HLP"}}},
    };
    // Further sections are added to the two file actions above, so EXTRA tools raise the count of
    // listed actions beyond two.
    solution.insert(solution.end(), extra.begin(), extra.end());
    writeBytes(fixture.dir + "/Config/nb.slx", sectionKeyText(minimalSolution(solution)));
    std::vector<Section> sections = fixture.common();
    sections[0].keys[1].second = "nb.slx";
    writeBytes(fixture.project, sectionKeyText(sections));
    writeBytes(fixture.dir + "/Mixed/Pay.PXO", "");
    project = IPHProject::find(fixture.project.c_str());
    // With null nothing is stored, and the notebook has only the defaults to show.
    if (stored != nullptr)
      project->setOptions("Build normal", IPHProject::projectScope, stored);
  } catch (const IException &e) {
    // The handler covers the whole constructor. It puts the library's own message into the test's
    // output before the exception goes on, which a constructor's handler cannot prevent.
    ADD_FAILURE() << "fixture: " << (e.text() ? e.text() : "");
    throw;
  }
  // Runs the entry with the block BLOCK of SIZE bytes.
  IPH_ULONG query(IPH_ULONG useDefaults, IPH_ULONG &size, void *&block) {
    IPH_ACTION action{};
    action.pszName = const_cast<char *>("Build normal");
    // Cleared for each call, so the recorded sizes are those of the latest query alone.
    notebookReallocSizes.clear();
    // Size and block go in as the caller's and come back as the entry left them, so a test can
    // compare both with what it passed.
    return IPHQUERYBUILDOPTIONS(nullptr, nullptr, const_cast<char *>(fixture.project.c_str()),
                                const_cast<char *>("Pay"), &action, useDefaults, &size, &block,
                                notebookRealloc, 0);
  }
};

// The project and tool names are dropped. The record's texts are the caller's to release with
// freeOptions.
IPHBuildOptions parsed(const char *text) {
  IString project, tool;
  IPHBuildOptions options = IPHBuildOptionsMgr::null();
  IPH_BOOLEAN help = 0;
  IPHBuildOptionsMgr::parseOptions(IString(text), project, tool, options, help);
  return options;
}

// Copies the names into strings, so the result can outlive the record.
std::vector<std::string> notebookActionsOf(const IPHBuildOptions &options) {
  return std::vector<std::string>(options.actions, options.actions + options.actionCount);
}

// One text for each row, with a star behind the selected ones: "Compile C*" is selected, "Link it"
// is not.
std::vector<std::string> items(IListBox &list) {
  std::vector<std::string> out;
  for (unsigned long i = 0; i < list.count(); ++i)
    out.push_back(list.itemText(i) + (list.isSelected(i) ? "*" : ""));
  return out;
}

TEST(BuildNotebook, OkWritesTheStoredFormIntoAnEmptyBlockWithOneReallocation) {
  NotebookFixture f("/action \"Compile\" /action \"Missing\" /action \"link\" /noGenDepFile "
                    "/noPrompt /make \"old\"");
  Script script;
  script.edit = [](IWindow *nb) {
    IListBox &list = control<IListBox>(nb, 6012);
    // The list shows titles, while the options hold names. "Missing" has no action in the solution
    // and gets no row, and "link" does not select Link, so names are matched with their case.
    EXPECT_EQ(items(list), (std::vector<std::string>{"Compile C*", "Link it"}));
    // The list takes several selections: row 0 stays selected, and both names are expected in the
    // saved text.
    list.selectItem(1);
    // This box stands for genDepFile: stored off, switched on here and read back as on below.
    control<ICheckBox>(nb, 6023).select(true);
    EXPECT_EQ(control<IEntryField>(nb, 6029).text(), "old");
    EXPECT_EQ(control<IEntryField>(nb, 6029).limit(), 1024u);
    control<IEntryField>(nb, 6029).setText("make -f %makefile%");
    // The box for prompt, off because of the stored /noPrompt. The script leaves it alone, so the
    // off form must come back in the saved text.
    EXPECT_FALSE(control<ICheckBox>(nb, 6052).isSelected());
  };
  script.actions = {6002};
  IPH_ULONG size = 0;
  void *block = nullptr;
  ASSERT_EQ(f.query(0, size, block), 0u);
  ASSERT_NE(block, nullptr);
  const std::string text(static_cast<const char *>(block));
  // The size given back counts the terminating null.
  EXPECT_EQ(size, text.size() + 1);
  // One request of exactly the needed size, so the entry measures the whole text before it asks
  // for memory.
  EXPECT_EQ(notebookReallocSizes, std::vector<IPH_ULONG>{size});
  ASSERT_EQ(script.titles.size(), 1u);
  EXPECT_EQ(script.titles[0].rfind("Pay - ", 0), 0u) << script.titles[0];
  IPHBuildOptions options = parsed(text.c_str());
  // The action "Missing", which had no row, is gone from the saved text.
  EXPECT_EQ(notebookActionsOf(options), (std::vector<std::string>{"Compile", "Link"})) << text;
  EXPECT_EQ(options.genDepFile, IPHOptionOn) << text;
  EXPECT_STREQ(options.makeCommand, "make -f %makefile%");
  EXPECT_EQ(options.prompt, IPHOptionOff) << text;
  IPHBuildOptionsMgr::freeOptions(options);
  std::free(block);
}

// The options count their actions in 16 bits: OK with more actions selected is refused with
// the message /action gets past them, the notebook staying open; Cancel then keeps the block.
TEST(BuildNotebook, SelectedActionsPastSixteenBitsAreRefused) {
  // With Compile and Link of the fixture these make 65534 + 2 = 65536 rows, one more than 16 bits
  // can count. The titles are all alike, the names differ.
  std::vector<Section> actions;
  for (int k = 0; k < 65534; ++k)
    actions.push_back({"FileTools::A" + std::to_string(k),
                       {{"title", "A"}, {"program", "gcc"}, {"input", "C"}, {"output", "OBJ"}}});
  NotebookFixture f(nullptr, actions);
  // 65535 is the largest count that fits and must be saved whole. 65536 would wrap to 0 in 16
  // bits, so it has to be refused and not saved as an empty list.
  for (const unsigned long selected : {65535ul, 65536ul}) {
    SCOPED_TRACE(selected);
    Script script;
    script.edit = [selected](IWindow *nb) {
      IListBox &list = control<IListBox>(nb, 6012);
      ASSERT_EQ(list.count(), 65536u);
      for (unsigned long k = 0; k < selected; ++k)
        list.selectItem(k);
    };
    script.actions = {6002};
    // The refused OK leaves the notebook's loop running, so a second action must end it.
    if (selected > 65535)
      script.actions.push_back(6005);
    struct Both {
      static int CALLBACK run(const ORX_MODAL_INFO *info, void *context) {
        auto *both = static_cast<Both *>(context);
        // The message box is a modal loop of its own and is answered here at once. Everything else
        // goes to Script::run, which knows only the notebook.
        if (info->kind == ORX_MODAL_MESSAGE_BOX) {
          both->texts.push_back(info->text != nullptr ? info->text : "");
          return IDOK;
        }
        return Script::run(info, both->script);
      }
      Script *script;
      std::vector<std::string> texts;
    } both{&script, {}};
    // Must follow the construction of the Script, whose constructor installed its own hook. The
    // Script's destructor removes this one at the end of the round.
    OrxSetModalScript(Both::run, &both);
    IPH_ULONG size = 0;
    void *block = nullptr;
    const IPH_ULONG rc = f.query(0, size, block);
    if (selected <= 65535) {
      ASSERT_EQ(rc, 0u);
      ASSERT_NE(block, nullptr);
      IPHBuildOptions options = parsed(static_cast<const char *>(block));
      EXPECT_EQ(options.actionCount, selected);
      IPHBuildOptionsMgr::freeOptions(options);
      std::free(block);
      EXPECT_TRUE(both.texts.empty());
      continue;
    }
    // The answer is that of the Cancel that followed, not an error code for the refused OK.
    EXPECT_EQ(rc, 1u);
    EXPECT_EQ(block, nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_TRUE(notebookReallocSizes.empty());
    // Exactly one box with exactly this text, so neither OK nor Cancel showed another.
    EXPECT_EQ(both.texts, (std::vector<std::string>{IPHMessageText(10017, "/action").str()}));
  }
}

TEST(BuildNotebook, CancelAnswersOneAndLeavesTheBlock) {
  NotebookFixture f("/action \"Compile\"");
  Script script;
  // Both edits differ from what is stored, so that a Cancel which saved the pages would have
  // something to write.
  script.edit = [](IWindow *nb) {
    control<IListBox>(nb, 6012).selectItem(1);
    control<ICheckBox>(nb, 6042).select(false);
  };
  script.actions = {6005};
  char original[] = "kept";
  IPH_ULONG size = sizeof original;
  // The block is an array on the stack, which must be neither freed nor reallocated. That nothing
  // asked for memory is part of what is checked.
  void *block = original;
  EXPECT_EQ(f.query(0, size, block), 1u);
  EXPECT_EQ(block, static_cast<void *>(original));
  EXPECT_EQ(size, sizeof original);
  EXPECT_STREQ(original, "kept");
  EXPECT_TRUE(notebookReallocSizes.empty());
}

// Esc closes the notebook (its cancel), also after a click on a page's tab
// (the click leaves the keys with the tab, not with a control of the page it
// hid). Cancel, pressed two turns of the loop after Esc, ends a notebook
// that Esc left open.
struct CloseSeen : IHandler {
  bool seen = false;
  bool dispatchHandlerEvent(IEvent &event) override {
    // Stays true once a close was seen. Answering false lets the notebook go on to handle the
    // close itself.
    seen = seen || event.eventId() == WM_CLOSE;
    return false;
  }
};

TEST(BuildNotebook, EscapeAfterATabsClickCloses) {
  NotebookFixture f("/action \"Compile\"");
  Script script;
  CloseSeen close;
  script.edit = [&](IWindow *nb) {
    close.handleEventsFor(nb);
    // The second tab (of 100 by 30).
    const HWND book = control<INotebook>(nb, 6001).handle();
    // With tabs 100 wide and 30 high, x = 150 is the middle of the second tab and y = 10 is inside
    // its height. The edit runs before the actions are posted, so the click is queued ahead of the
    // first check.
    PostMessageA(book, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(150, 10));
    PostMessageA(book, WM_LBUTTONUP, 0, MAKELPARAM(150, 10));
  };
  const auto after = [](IWindow *nb, long step) {
    PostMessageA(nb->handle(), checkMessage, static_cast<WPARAM>(step), 0);
  };
  bool bookHadTheKeys = false;
  script.steps.checks = {[&](IWindow *nb) {
                           // Recorded before Esc is sent, because the test means something only if
                           // the click left the focus with the notebook control. The keys go to
                           // whatever window has the focus, as typed ones do.
                           bookHadTheKeys = control<INotebook>(nb, 6001).hasFocus();
                           PostMessageA(GetFocus(), WM_KEYDOWN, VK_ESCAPE, 1);
                           PostMessageA(GetFocus(), WM_KEYUP, VK_ESCAPE, 1);
                           after(nb, 1);
                         },
                         [&](IWindow *nb) { after(nb, 2); },
                         [&](IWindow *nb) {
                           // Taken off before Cancel is pressed, so that a close brought about by
                           // the button cannot pass for one brought about by Esc.
                           close.stopHandlingEventsFor(nb);
                           control<IPushButton>(nb, 6005).click();
                         }};
  script.actions = {-1};
  IPH_ULONG size = 0;
  void *block = nullptr;
  // Esc and Cancel both answer 1, so the result alone does not tell which one ended the notebook.
  // CloseSeen does.
  EXPECT_EQ(f.query(0, size, block), 1u);
  EXPECT_EQ(block, nullptr);
  EXPECT_TRUE(bookHadTheKeys);
  EXPECT_TRUE(close.seen);
}

TEST(BuildNotebook, PageDefaultsAndUndoChangeOnlyWhatTheyShow) {
  NotebookFixture f("/action \"Link\" /noGenMakeFile /make \"mine\" /noCheckTargets /display");
  Script script;
  // A value that is neither stored nor a default, so the later steps can tell what each button put
  // in its place.
  script.edit = [](IWindow *nb) { control<IEntryField>(nb, 6029).setText("typed"); };
  // The Make page's Default, then the notebook's Undo, then its Default,
  // then OK into a block that is large enough.
  script.actions = {6031, -1, 6003, -2, 6004, -3, 6002};
  script.steps.checks = {
      [](IWindow *nb) {
        // The stored /noGenMakeFile had this box off, so it is the page's Default that turned it
        // on.
        EXPECT_TRUE(control<ICheckBox>(nb, 6021).isSelected());
        EXPECT_EQ(control<IEntryField>(nb, 6029).text(), "make -f %makefile%");
        // Other pages keep what they show.
        EXPECT_FALSE(control<ICheckBox>(nb, 6046).isSelected());
        EXPECT_TRUE(control<ICheckBox>(nb, 6053).isSelected());
      },
      [](IWindow *nb) {
        EXPECT_FALSE(control<ICheckBox>(nb, 6021).isSelected());
        // Undo goes back to the stored command, not to the text typed before the page's Default.
        EXPECT_EQ(control<IEntryField>(nb, 6029).text(), "mine");
        EXPECT_EQ(items(control<IListBox>(nb, 6012)),
                  (std::vector<std::string>{"Compile C", "Link it*"}));
      },
      [](IWindow *nb) {
        EXPECT_TRUE(control<ICheckBox>(nb, 6046).isSelected());
        EXPECT_FALSE(control<ICheckBox>(nb, 6053).isSelected());
        // The defaults select no action, so the stored selection of Link is gone as well.
        EXPECT_EQ(items(control<IListBox>(nb, 6012)),
                  (std::vector<std::string>{"Compile C", "Link it"}));
      },
  };
  // Filled with a letter that shows where writing stopped. The memory belongs to the vector, so
  // the entry must write in place and never reallocate it.
  std::vector<char> buffer(4096, 'x');
  IPH_ULONG size = static_cast<IPH_ULONG>(buffer.size());
  void *block = buffer.data();
  ASSERT_EQ(f.query(0, size, block), 0u);
  EXPECT_EQ(block, static_cast<void *>(buffer.data()));
  EXPECT_TRUE(notebookReallocSizes.empty());
  const std::string text(buffer.data());
  EXPECT_EQ(size, text.size() + 1);
  // The byte right behind the terminating null is untouched, although the block had room for more.
  EXPECT_EQ(buffer[size], 'x'); // only the first SIZE bytes are written
  // OK saves what the pages show: the defaults of the last Default.
  IPHBuildOptions options = parsed(text.c_str());
  EXPECT_TRUE(notebookActionsOf(options).empty()) << text;
  EXPECT_EQ(options.checkTargets, IPHOptionOn) << text;
  EXPECT_EQ(options.display, IPHOptionOff) << text;
  EXPECT_STREQ(options.makeCommand, "make -f %makefile%");
  IPHBuildOptionsMgr::freeOptions(options);
}

TEST(BuildNotebook, UseDefaultsOpensOnTheDefaults) {
  // Each stored value differs from its default, so a notebook that opened on the stored options
  // would fail the checks below.
  NotebookFixture f("/action \"Link\" /make \"mine\" /display");
  Script script;
  script.edit = [](IWindow *nb) {
    EXPECT_EQ(items(control<IListBox>(nb, 6012)),
              (std::vector<std::string>{"Compile C", "Link it"}));
    EXPECT_EQ(control<IEntryField>(nb, 6029).text(), "make -f %makefile%");
    EXPECT_FALSE(control<ICheckBox>(nb, 6053).isSelected());
  };
  script.actions = {6005};
  IPH_ULONG size = 0;
  void *block = nullptr;
  // The first argument asks for the defaults. The stored text stays in the project but is not
  // shown.
  EXPECT_EQ(f.query(1, size, block), 1u);
  EXPECT_EQ(block, nullptr);
  EXPECT_EQ(size, 0u);
}

// A stand-in DezoViru program first on PATH that writes its arguments into
// a named pipe, which the test reads once the program has opened it.
struct PipedDezoViru {
  // PATH is copied as a string before it is changed, because the pointer from getenv need not stay
  // valid after setenv.
  std::string bin, pipe, oldPath = std::getenv("PATH");
  explicit PipedDezoViru(const std::string &dir) : bin(dir + "/bin"), pipe(dir + "/args") {
    std::filesystem::create_directories(bin);
    EXPECT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string program = bin + "/orxwmak1";
    // "$*" joins the arguments with single spaces, so the quotes around a word are no longer there
    // when the test reads the line. The redirection waits until a reader opens the pipe.
    writeBytes(program, "#!/bin/sh\necho \"$*\" > " + pipe + "\n");
    // The shell script has to be executable to be found and started through PATH.
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    ::setenv("PATH", (bin + ":" + oldPath).c_str(), 1);
  }
  // Puts the old PATH back, so that later tests do not find the script.
  ~PipedDezoViru() { ::setenv("PATH", oldPath.c_str(), 1); }
  std::string arguments() const {
    // Opening the pipe for reading waits for the script to open it for writing, so no polling is
    // needed. Call it once for each start of the program.
    std::ifstream in(pipe);
    std::string line;
    std::getline(in, line);
    return line;
  }
};

TEST(BuildNotebook, MakefileNowRunsTheGeneratorInItsWindowFormAndChangesNothing) {
  NotebookFixture f("/action \"Compile\" /noGenMakeFile /noGenDepFile /noPrompt /noDisplay");
  PipedDezoViru program(f.fixture.dir);
  Script script;
  // Button 6013 starts the program, the check then looks at the pages, and Cancel ends the
  // notebook, which shows that the run needs no saved options.
  script.actions = {6013, -1, 6005};
  script.steps.checks = {[](IWindow *nb) {
    // The pages keep showing what they showed.
    EXPECT_FALSE(control<ICheckBox>(nb, 6021).isSelected());
    EXPECT_FALSE(control<ICheckBox>(nb, 6023).isSelected());
    EXPECT_FALSE(control<ICheckBox>(nb, 6052).isSelected());
    EXPECT_FALSE(control<ICheckBox>(nb, 6053).isSelected());
  }};
  char original[] = "kept";
  IPH_ULONG size = sizeof original;
  void *block = original;
  EXPECT_EQ(f.query(0, size, block), 1u);
  EXPECT_STREQ(original, "kept");
  const std::string arguments = program.arguments();
  EXPECT_EQ(arguments.rfind("/project ", 0), 0u) << arguments;
  // The makefile is asked for although /noGenMakeFile is stored, and the action appears without
  // quotes because the shell took them off.
  EXPECT_NE(arguments.find(" /action Compile /genMakeFile /noGenForce /noGenDepFile "),
            std::string::npos)
      << arguments;
  // Prompt and display are on at the end of the line although both are stored as off.
  EXPECT_EQ(arguments.substr(arguments.size() - std::strlen("/prompt /display")),
            "/prompt /display")
      << arguments;
}

TEST(BuildNotebook, AProjectThatCannotBeOpenedIsReportedAndKeepsTheBlock) {
  ProjectFixture fixture;
  const std::string missing = fixture.dir + "/none.pxp";
  IPH_ACTION action{};
  action.pszName = const_cast<char *>("Build normal");
  char original[] = "kept";
  IPH_ULONG size = sizeof original;
  void *block = original;
  notebookReallocSizes.clear();
  // The hook is a plain function pointer and cannot capture, so the collected texts travel through
  // the context pointer.
  struct Boxes {
    std::vector<std::string> shown;
    static int CALLBACK run(const ORX_MODAL_INFO *info, void *context) {
      // Caption and text are kept together with a bar between them, so that one string shows which
      // box said what.
      if (info->kind == ORX_MODAL_MESSAGE_BOX)
        static_cast<Boxes *>(context)->shown.push_back(std::string(info->caption) + "|" +
                                                       info->text);
      return IDOK;
    }
  } boxes;
  OrxSetModalScript(Boxes::run, &boxes);
  EXPECT_EQ(IPHQUERYBUILDOPTIONS(nullptr, nullptr, const_cast<char *>(missing.c_str()),
                                 const_cast<char *>("t"), &action, 0, &size, &block,
                                 notebookRealloc, 0),
            8u);
  EXPECT_EQ(block, static_cast<void *>(original));
  EXPECT_EQ(size, sizeof original);
  EXPECT_STREQ(original, "kept");
  EXPECT_TRUE(notebookReallocSizes.empty());
  // No action record: the same.
  EXPECT_EQ(IPHQUERYBUILDOPTIONS(nullptr, nullptr, const_cast<char *>(fixture.project.c_str()),
                                 const_cast<char *>("t"), nullptr, 0, &size, &block,
                                 notebookRealloc, 0),
            8u);
  EXPECT_EQ(block, static_cast<void *>(original));
  // No Script is here to take the hook back, and it points to a local object that ends with the
  // test.
  OrxSetModalScript(nullptr, nullptr);
  // Each failure in a box titled with string 10030.
  const std::string title = IDynamicLinkLibrary(resourceFileName()).loadString(10030).str() + "|";
  // Two failures, two boxes. It has to be an ASSERT, because the first box is read by index below.
  ASSERT_EQ(boxes.shown.size(), 2u);
  for (const std::string &box : boxes.shown)
    EXPECT_EQ(box.rfind(title, 0), 0u) << box;
  EXPECT_NE(boxes.shown[0].find("none.pxp"), std::string::npos) << boxes.shown[0];
}

TEST(BuildNotebook, ABlockThatCannotGrowIsReportedAndKept) {
  NotebookFixture f("/action \"Compile\"");
  Script script;
  // OK is the only action, so the failed request must itself end the notebook. A refusal that kept
  // it open would leave the loop without anything to close it.
  script.actions = {6002};
  struct Boxes {
    int shown = 0;
    static int CALLBACK run(const ORX_MODAL_INFO *info, void *context) {
      if (info->kind == ORX_MODAL_MESSAGE_BOX) {
        ++static_cast<Boxes *>(context)->shown;
        return IDOK;
      }
      // Only message boxes are counted and answered here. The notebook itself still needs the
      // script that presses OK.
      return Script::run(info, static_cast<Boxes *>(context)->script);
    }
    Script *script;
  } boxes{0, &script};
  OrxSetModalScript(Boxes::run, &boxes);
  char original[] = "kept";
  // Five bytes with the null, too few for any saved text, so a request for memory is certain.
  IPH_ULONG size = sizeof original;
  void *block = original;
  notebookReallocFails = true;
  EXPECT_EQ(f.query(0, size, block), 8u);
  // Reset before the checks, since the flag is shared with the tests that follow.
  notebookReallocFails = false;
  EXPECT_EQ(notebookReallocSizes.size(), 1u);
  EXPECT_EQ(block, static_cast<void *>(original));
  EXPECT_EQ(size, sizeof original);
  EXPECT_STREQ(original, "kept");
  EXPECT_EQ(boxes.shown, 1);
}

} // namespace

namespace {

TEST(BuildNotebook, ThePlacementIsKeptWhenClosedAndRestoredNextTime) {
  NotebookFixture f("/action \"Compile\"");
  const IRectangle moved(IPoint(30, 40), IPoint(650, 470));
  // OK and Cancel alike must keep the placement, so closing without saving the options still saves
  // the window's place.
  for (unsigned long closing : {6002ul, 6005ul}) {
    Script script;
    script.edit = [&](IWindow *nb) { nb->moveSizeTo(moved); };
    script.actions = {static_cast<long>(closing)};
    IPH_ULONG size = 0;
    void *block = nullptr;
    f.query(0, size, block);
    // After Cancel the block is still null, which free accepts.
    std::free(block);
    Script again;
    IRectangle restored;
    // Read as soon as the second notebook opens, before anything has moved it.
    again.edit = [&](IWindow *nb) { restored = static_cast<IFrameWindow *>(nb)->restoreRect(); };
    again.actions = {6005};
    size = 0;
    block = nullptr;
    f.query(0, size, block);
    std::free(block);
    EXPECT_EQ(restored, moved) << closing;
    // The next run starts elsewhere.
    Script reset;
    // Without this run the round for Cancel could pass on the placement that the round for OK had
    // saved.
    reset.edit = [](IWindow *nb) { nb->moveSizeTo(IRectangle(IPoint(0, 0), IPoint(690, 470))); };
    reset.actions = {6005};
    size = 0;
    block = nullptr;
    f.query(0, size, block);
    std::free(block);
  }
}

TEST(BuildNotebook, HelpShowsTheNotebooksHelpWindow) {
  NotebookFixture f("/action \"Compile\"");
  Script script;
  bool shown = false;
  unsigned long table = 0;
  std::string files;
  script.edit = [&](IWindow *nb) {
    auto *notebook = dynamic_cast<IPHBuildNotebook *>(nb);
    // A failed ASSERT leaves only this lambda. The posted Cancel still closes the notebook, so the
    // test ends.
    ASSERT_NE(notebook->helpWindow(), nullptr);
    table = notebook->helpWindow()->helpTableId();
    files = notebook->helpWindow()->helpLibraries();
    // The notebook's window exists only while the query runs, so everything about the help window
    // is copied out before Cancel.
    control<IPushButton>(nb, 6006).click();
    shown = notebook->helpWindow()->isShowing();
  };
  script.actions = {6005};
  IPH_ULONG size = 0;
  void *block = nullptr;
  f.query(0, size, block);
  EXPECT_EQ(table, 17000u);
  // The help file the project's solution names.
  EXPECT_EQ(files, "NBHELP.HLP");
  EXPECT_TRUE(shown);
}

TEST(BuildNotebook, TheFrameIsMadeFromResource101) {
  NotebookFixture f("/action \"Compile\"");
  Script script;
  unsigned long id = 0;
  IPointerHandle icon, stored;
  script.edit = [&](IWindow *nb) {
    id = nb->id();
    icon = static_cast<IFrameWindow *>(nb)->icon();
    // Icon 101 of the resource library the notebook holds open.
    stored = IDynamicLinkLibrary(resourceFileName()).loadIcon(101);
  };
  script.actions = {6005};
  IPH_ULONG size = 0;
  void *block = nullptr;
  f.query(0, size, block);
  EXPECT_EQ(id, 101u);
  // Two empty handles would be equal too, so the comparison below counts only if an icon was
  // really loaded.
  EXPECT_NE(stored, IPointerHandle());
  EXPECT_EQ(icon, stored);
}

TEST(BuildNotebook, AGermanInstallationUsesItsFontEverywhere) {
  NotebookFixture f("/action \"Compile\"");
  Script script;
  std::vector<std::string> fonts;
  script.edit = [&](IWindow *nb) {
    auto fontOf = [&](unsigned long id) {
      const IFont font = control<IControl>(nb, id).font();
      return font.name() + " " + std::to_string(font.pointSize());
    };
    // Taken before the first call, to show that an argument of 0 leaves the font as it was.
    const std::string before = fontOf(6012);
    dynamic_cast<IPHBuildNotebook *>(nb)->useLanguageFont(0);
    EXPECT_EQ(fontOf(6012), before);
    dynamic_cast<IPHBuildNotebook *>(nb)->useLanguageFont(1);
    // The notebook control, a push button and controls from the pages: seven ids, matching the
    // seven equal texts expected at the end.
    for (unsigned long id : {6001ul, 6002ul, 6012ul, 6021ul, 6029ul, 6042ul, 6053ul})
      fonts.push_back(fontOf(id));
  };
  script.actions = {6005};
  IPH_ULONG size = 0;
  void *block = nullptr;
  f.query(0, size, block);
  EXPECT_EQ(fonts, std::vector<std::string>(7, "MS Sans Serif 8"));
}

} // namespace
