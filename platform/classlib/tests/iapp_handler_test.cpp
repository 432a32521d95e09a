// The application, object windows, handler chains, timers, deferred events
// and the user profile.
#include <gtest/gtest.h>

#include "iapp.hpp"
#include "ihandler.hpp"
#include "iobjwin.hpp"
#include "iprofile.hpp"
#include "istddlg.hpp"

#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Records the events it sees and takes those numbered TAKES.
struct Recording : IHandler {
  // LOG is held by reference, so the vector must outlive the handler; the tests declare it first
  // for that reason.
  Recording(std::string name, std::vector<std::string> &log, unsigned long takes)
      : name(std::move(name)), log(log), takes(takes) {}
  bool dispatchHandlerEvent(IEvent &event) override {
    // Numbers below WM_USER belong to the system's own messages. Passing them on unlogged keeps
    // the logs to what a test sends.
    if (event.eventId() < WM_USER)
      return false;
    log.push_back(name + ":" + std::to_string(event.eventId()) + ":" +
                  std::to_string(event.parameter1()) + ":" + std::to_string(event.parameter2()));
    // The entry is written before this choice, so a handler that passes an event on still shows in
    // the log, and the log gives the order of the chain.
    if (event.eventId() != takes)
      return false;
    event.setResult(42);
    return true;
  }
  std::string name;
  std::vector<std::string> &log;
  unsigned long takes;
};

// Empties the queue without blocking. Messages posted while one is being dispatched are picked up
// by the same loop.
void drain() {
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
    DispatchMessageA(&m);
}

TEST(ObjectWindow, IsMessageOnlyAndHandlersGoLastAddedFirst) {
  IObjectWindow object;
  ASSERT_NE(object.handle(), nullptr);
  EXPECT_EQ(IWindow::windowWithHandle(object.handle()), &object);
  EXPECT_FALSE(IsWindowVisible(object.handle()));
  std::vector<std::string> log;
  Recording first("first", log, WM_USER + 1);
  Recording second("second", log, WM_USER + 2);
  first.handleEventsFor(&object);
  second.handleEventsFor(&object);
  struct Case {
    unsigned long id;
    long result;
    std::vector<std::string> log;
  };
  // WM_USER is 1024, so the first case sends 1026: "second", added last, sees it first and takes
  // it, and "first" logs nothing. 1025 passes through "second" and is taken by "first".
  const Case cases[] = {
      {WM_USER + 2, 42, {"second:1026:7:8"}},
      {WM_USER + 1, 42, {"second:1025:7:8", "first:1025:7:8"}},
      // Nobody takes it: the window's default answers 0.
      {WM_USER + 3, 0, {"second:1027:7:8", "first:1027:7:8"}},
  };
  for (const auto &c : cases) {
    log.clear();
    EXPECT_EQ(object.sendEvent(c.id, 7, 8), c.result);
    EXPECT_EQ(log, c.log);
  }
  second.stopHandlingEventsFor(&object);
  log.clear();
  object.sendEvent(WM_USER + 2, 0, 0);
  // "first" now sees 1026 but takes only 1025, so it logs the event and passes it on.
  EXPECT_EQ(log, (std::vector<std::string>{"first:1026:0:0"}));
}

TEST(ObjectWindow, PostedEventsComeAsTheDeferredMessage) {
  IObjectWindow object;
  std::vector<std::string> log;
  Recording handler("h", log, 1100);
  handler.handleEventsFor(&object);
  // 0xDEADBEEF is 3735928559, above the signed 32-bit range. Finding it unchanged in the log shows
  // the parameter was neither cut nor sign-extended on its way through the queue.
  object.postEvent(1100, 0xDEADBEEF, 5);
  object.postEvent(1101);
  MSG m;
  // PM_NOREMOVE leaves the message queued, so drain() still delivers both events.
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_ORX_DEFERRED_EVENT));
  EXPECT_EQ(m.hwnd, object.handle());
  drain();
  EXPECT_EQ(log, (std::vector<std::string>{"h:1100:3735928559:5", "h:1101:0:0"}));
}

TEST(ObjectWindow, AHandlerGoneLeavesTheChain) {
  IObjectWindow object;
  std::vector<std::string> log;
  {
    Recording shortLived("gone", log, WM_USER);
    shortLived.handleEventsFor(&object);
  }
  // Were the destroyed handler still in the chain, it would take WM_USER and answer 42; 0 is the
  // window's default answer.
  EXPECT_EQ(object.sendEvent(WM_USER), 0);
  EXPECT_TRUE(log.empty());
}

struct Ticks : ITimerHandler {
  bool tick(IEvent &event, unsigned long id) override {
    ids.push_back(id);
    window = event.window();
    return true;
  }
  std::vector<unsigned long> ids;
  IWindow *window = nullptr;
};

TEST(TimerHandler, TimerEventsWithTheirIdsAndReplacedTimers) {
  // From here time moves only by OrxClockAdvance, so the intervals are exact and nothing waits.
  // The clock is handed back at the end of the test.
  OrxClockDrive(TRUE);
  IObjectWindow object;
  Ticks ticks;
  ticks.handleEventsFor(&object);
  ASSERT_EQ(SetTimer(object.handle(), 3, 100, nullptr), 3u);
  ASSERT_EQ(SetTimer(object.handle(), 9, 250, nullptr), 9u);
  OrxClockAdvance(100);
  drain();
  EXPECT_EQ(ticks.ids, (std::vector<unsigned long>{3}));
  EXPECT_EQ(ticks.window, &object);
  // Setting timer 3 again replaces it: one timer, the new interval.
  ASSERT_EQ(SetTimer(object.handle(), 3, 1000, nullptr), 3u);
  ticks.ids.clear();
  // The clock goes from 100 to 350. Timer 9 was due at 250; timer 3, set again at 100, is not due
  // before 1100, while its old interval would have ticked at 200 and 300.
  OrxClockAdvance(250);
  drain();
  EXPECT_EQ(ticks.ids, (std::vector<unsigned long>{9}));
  ticks.ids.clear();
  KillTimer(object.handle(), 9);
  // 350 + 749 = 1099, one millisecond short of timer 3's new time. Timer 9 has to be killed first,
  // or it would tick within this stretch.
  OrxClockAdvance(749);
  drain();
  EXPECT_TRUE(ticks.ids.empty()); // the old 100 ms timer is gone
  OrxClockAdvance(1);
  drain();
  EXPECT_EQ(ticks.ids, (std::vector<unsigned long>{3}));
  KillTimer(object.handle(), 3);
  OrxClockDrive(FALSE);
}

struct Throwing : IHandler {
  bool dispatchHandlerEvent(IEvent &event) override {
    if (event.eventId() == WM_USER + 9)
      ITHROW(IInvalidRequest("handler failed"));
    return false;
  }
};

struct Catcher : IWindow::ExceptionFn {
  // Returning true marks the exception as dealt with; the result set in the event is then what
  // sendEvent returns.
  bool handleException(IException &exception, IEvent &event) override {
    text = exception.text();
    id = event.eventId();
    event.setResult(-5);
    return true;
  }
  std::string text;
  unsigned long id = 0;
};

TEST(ObjectWindow, ExceptionsOfHandlersGoToTheExceptionFunction) {
  IObjectWindow object;
  Throwing throwing;
  throwing.handleEventsFor(&object);
  Catcher catcher;
  // The function is shared by all windows and the catcher is a local, so the previous one is put
  // back before the catcher goes out of scope.
  IWindow::ExceptionFn *old = IWindow::setExceptionFunction(&catcher);
  EXPECT_EQ(object.sendEvent(WM_USER + 9), -5);
  EXPECT_EQ(catcher.text, "handler failed");
  EXPECT_EQ(catcher.id, static_cast<unsigned long>(WM_USER + 9));
  IWindow::setExceptionFunction(old);
}

TEST(Application, ArgumentsRunAndExit) {
  char program[] = "dbgui", option[] = "-x";
  char *argv[] = {program, option, nullptr};
  ICurrentApplication &app = IApplication::current();
  // Each call gives the same object, so arguments, exit code and resource files set by one test
  // are still there in the next.
  EXPECT_EQ(&app, &IApplication::current());
  app.setArgs(2, argv);
  EXPECT_EQ(app.argc(), 2);
  EXPECT_EQ(app.argv(1), IString("-x"));
  EXPECT_EQ(app.argv(2), IString(""));

  // An event handled inside the loop asks it to end.
  IObjectWindow object;
  struct Ender : IHandler {
    bool dispatchHandlerEvent(IEvent &event) override {
      if (event.eventId() != 1027)
        return false;
      ++seen;
      IApplication::current().exit(3);
      return true;
    }
    int seen = 0;
  } ender;
  ender.handleEventsFor(&object);
  // Posted before run(), so the loop finds it waiting; without it nothing in this test would end
  // the loop.
  object.postEvent(1027);
  app.run();
  EXPECT_EQ(ender.seen, 1);
  EXPECT_EQ(app.exitCode(), 3);
}

TEST(Application, UserResourceLibraryByName) {
  const std::string dir = std::string(std::getenv("ORX_TEST_TMPDIR")) + "/userres";
  std::filesystem::create_directories(dir);
  // The temporary stream is closed at the end of the statement, so the text is on disk before the
  // resource compiler reads it.
  std::ofstream(dir + "/UiRes.rc") << "STRINGTABLE\nBEGIN\n 15105 \"Fatal\"\nEND\n";
  // Needs llvm-rc-14 on the path; a non-zero exit status stops the test here.
  ASSERT_EQ(std::system(("cd '" + dir + "' && llvm-rc-14 /FO UiRes.res UiRes.rc").c_str()), 0);
  std::ofstream(dir + "/UiRes.msg") << "; no messages\n";
  ICurrentApplication &app = IApplication::current();
  EXPECT_THROW(app.setUserResourceLibrary("NoSuchResourceLibrary"), IAccessError);
  app.setUserResourceLibrary((dir + "/UiRes").c_str());
  EXPECT_EQ(app.userResourceLibrary().loadString(15105), IString("Fatal"));
}

// The class library's own texts: the file's where it holds them, else the
// built-in ones; a file that cannot be loaded leaves the one before.
TEST(Application, LibraryTextsFromItsResourceFile) {
  const std::string dir = std::string(std::getenv("ORX_TEST_TMPDIR")) + "/libtexts";
  std::filesystem::create_directories(dir);
  // The file holds the bold text only, so the italic one must come from the default passed to
  // libraryText.
  std::ofstream(dir + "/LibTexts.rc") << "STRINGTABLE\nBEGIN\n 9104 \"Fett\"\nEND\n";
  ASSERT_EQ(std::system(("cd '" + dir + "' && llvm-rc-14 /FO LibTexts.res LibTexts.rc").c_str()),
            0);
  std::ofstream(dir + "/LibTexts.msg") << "; no messages\n";
  ICurrentApplication &app = IApplication::current();
  EXPECT_EQ(app.resourceFile(), nullptr);
  EXPECT_EQ(app.libraryText(fontBoldText, "Bold"), IString("Bold"));
  app.setResourceFile((dir + "/LibTexts").c_str());
  ASSERT_NE(app.resourceFile(), nullptr);
  EXPECT_EQ(app.libraryText(fontBoldText, "Bold"), IString("Fett"));
  EXPECT_EQ(app.libraryText(fontItalicText, "Italic"), IString("Italic"));
  EXPECT_THROW(app.setResourceFile((dir + "/NoSuchFile").c_str()), IAccessError);
  EXPECT_EQ(app.libraryText(fontBoldText, "Bold"), IString("Fett"));
  // Dropping the file brings the defaults back, and leaves the shared application without one, as
  // this test expects to find it at its start.
  app.setResourceFile(nullptr);
  EXPECT_EQ(app.resourceFile(), nullptr);
  EXPECT_EQ(app.libraryText(fontBoldText, "Bold"), IString("Bold"));
}

TEST(Profile, KeysOfApplications) {
  const std::string file = std::string(std::getenv("ORX_TEST_TMPDIR")) + "/profile_test.ini";
  // A file left by an earlier run would make the first checks fail; removing one that does not
  // exist is no error.
  std::filesystem::remove(file);
  IProfile profile(file.c_str());
  EXPECT_FALSE(profile.containsKeyName("MORVA INI PATH 01", "MORVA 01"));
  EXPECT_THROW(profile.elementWithKey("MORVA INI PATH 01", "MORVA 01"), IInvalidRequest);
  // The order here is key, value, application; the lookups take key, then application.
  profile.addOrReplaceElementWithKey("MORVA INI PATH 01", "/home/u/prof", "MORVA 01");
  profile.addOrReplaceElementWithKey("count", 12, "MORVA 01");
  EXPECT_TRUE(profile.containsKeyName("MORVA INI PATH 01", "MORVA 01"));
  EXPECT_EQ(profile.elementWithKey("MORVA INI PATH 01", "MORVA 01"), IString("/home/u/prof"));
  EXPECT_EQ(profile.integerWithKey("count", "MORVA 01"), 12);
  // A key belongs to its application: "count" exists under "MORVA 01" only.
  EXPECT_FALSE(profile.containsKeyName("count", "OTHER"));
  profile.addOrReplaceElementWithKey("count", "", "MORVA 01");
  EXPECT_TRUE(profile.containsKeyName("count", "MORVA 01")); // an empty value is a value
  profile.deleteElementWithKey("count", "MORVA 01");
  EXPECT_FALSE(profile.containsKeyName("count", "MORVA 01"));
  EXPECT_EQ(IProfile::userProfile().name(), IString("ORXUSER.INI"));
}

} // namespace
