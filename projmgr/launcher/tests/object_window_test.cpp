// The object window's handling of requests, in this process (parameter 2
// of message 30000 is 0): commands, project lists, messages, the initial
// dialog and requests whose texts lie outside the area.
#include "argdump.h"
#include "project_files.h"
#include "trace_capture.h"
#include <iph_initial_dialog.hpp>

#include <iph_project.hpp>
#include <iph_project_window.hpp>
#include <iphmsg.hpp>
#include <iphsem.hpp>
#include <ph_request_area.hpp>
#include <phobjw.hpp>

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// Sends REQUEST (or the raw bytes RAW) to the object window as a launcher
// of this process does.
void sendRequest(const PHRequest &request, const std::vector<unsigned char> *raw = nullptr) {
  IPHUtilSharedMemory area(PH_REQUEST_AREA_SIZE, nullptr);
  auto *bytes = static_cast<unsigned char *>(area.allocate(IPHUtilSharedMemory::Access_All));
  if (raw != nullptr)
    std::copy(raw->begin(), raw->end(), bytes);
  else
    ASSERT_TRUE(phWriteRequest(std::span<unsigned char>(bytes, PH_REQUEST_AREA_SIZE), request));
  EXPECT_EQ(SendMessageA(hwndPHObject, PH_REQUEST_MESSAGE,
                         reinterpret_cast<WPARAM>(area.mappingHandle()), 0),
            1);
}

struct Box {
  std::string caption;
  std::string text;
  bool operator==(const Box &) const = default;
};

std::vector<Box> boxes() {
  std::vector<Box> shown;
  ORX_MESSAGE_BOX_RECORD record{};
  for (DWORD i = 0; OrxGetMessageBoxRecord(i, &record); ++i)
    shown.push_back({record.caption, record.text});
  return shown;
}

Box message(unsigned long number, const char *insert = nullptr) {
  return {IPHMessageText(66).data(), IPHMessageText(number, insert).data()};
}

long countOf(const std::vector<std::string> &lines, const std::string &text) {
  return std::count(lines.begin(), lines.end(), text);
}

class RequestHandling : public ::testing::Test {
protected:
  void SetUp() override {
    OrxResetMessageBoxes();
    window_ = std::make_unique<PHObjectWindow>();
    made_ = windowsOpen();
  }
  void TearDown() override {
    if (PHObjectHandler::xinitDlg != nullptr) {
      PHObjectHandler::xinitDlg->close();
      PHObjectHandler::xinitDlg = PHObjectWindow::xinitDlg = nullptr;
    }
    IPHProject::deleteAllProjects();
    window_.reset();
    MSG drained;
    while (PeekMessageA(&drained, nullptr, 0, 0, PM_REMOVE)) {
    }
  }
  static int windowsOpen() {
    int count = 0;
    for (IPHProject *project : IPHProject::openProjects())
      count += project->window() != nullptr ? 1 : 0;
    return count;
  }
  int opened() const { return windowsOpen() - made_; }

  std::unique_ptr<PHObjectWindow> window_;
  int made_ = 0;
};

TEST_F(RequestHandling, ConstructionPublishesAndDestructionClears) {
  EXPECT_EQ(PHObjectWindow::getObjectWindow(), window_.get());
  EXPECT_EQ(hwndPHObject, window_->handle());
  EXPECT_TRUE(IsWindow(hwndPHObject));
  window_.reset();
  EXPECT_EQ(PHObjectWindow::getObjectWindow(), nullptr);
  EXPECT_EQ(hwndPHObject, nullptr);
}

TEST_F(RequestHandling, ListOpensEachNamedProjectOnceWithOneExtension) {
  const std::string root = folder();
  ProjectFixture one({}, root + "/one");
  ProjectFixture two({}, root + "/two");
  const std::string bare = one.project.substr(0, one.project.size() - 4);
  TraceCapture trace(1);
  sendRequest({";" + bare + ";" + two.project + ";", "", std::nullopt});
  EXPECT_EQ(opened(), 2);
  const auto lines = trace.lines();
  // As named, the extension added to the bare one.
  EXPECT_EQ(countOf(lines, "opened " + bare + ".pxp"), 1);
  EXPECT_EQ(countOf(lines, "opened " + two.project), 1);
  EXPECT_TRUE(boxes().empty());
}

TEST_F(RequestHandling, ExitInBlanksAndLowerCaseClosesProjectsAndWindow) {
  ProjectFixture fixture;
  sendRequest({fixture.project + ";", "", std::nullopt});
  ASSERT_EQ(opened(), 1);
  ASSERT_TRUE(IPHProject::anyProjects());
  HWND handle = hwndPHObject;
  sendRequest({"", " exit ", std::nullopt});
  EXPECT_FALSE(IPHProject::anyProjects());
  EXPECT_FALSE(IsWindow(handle));
  EXPECT_EQ(hwndPHObject, nullptr);
  MSG quit;
  EXPECT_TRUE(PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

TEST_F(RequestHandling, InitialDialogIsMadeOnceAndClosedByExit) {
  TraceCapture trace(1);
  sendRequest({"", "", std::nullopt});
  IPHInitialDialog *first = PHObjectHandler::xinitDlg;
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(PHObjectWindow::xinitDlg, first);
  sendRequest({"", "  ", std::nullopt});
  EXPECT_EQ(PHObjectHandler::xinitDlg, first);
  auto lines = trace.lines();
  EXPECT_EQ(countOf(lines, "made"), 1);
  EXPECT_EQ(countOf(lines, "shown"), 2);
  sendRequest({"", "EXIT", std::nullopt});
  EXPECT_EQ(PHObjectHandler::xinitDlg, nullptr);
  EXPECT_EQ(PHObjectWindow::xinitDlg, nullptr);
  lines = trace.lines();
  EXPECT_EQ(countOf(lines, "closed"), 1);
  EXPECT_TRUE(boxes().empty());
}

TEST_F(RequestHandling, SolutionCommandSetsTheUpperCasedFile) {
  TraceCapture trace(1);
  sendRequest({"", " soln=my.slx", std::nullopt});
  EXPECT_STREQ(IphSolutionFile.data(), "MY.SLX");
  EXPECT_EQ(countOf(trace.lines(), "shown"), 1);
  ProjectFixture fixture;
  sendRequest({fixture.project + ";", " SOLN=other.slx", std::nullopt});
  EXPECT_STREQ(IphSolutionFile.data(), "OTHER.SLX");
  EXPECT_EQ(opened(), 1);
  EXPECT_EQ(countOf(trace.lines(), "shown"), 0);
  EXPECT_TRUE(boxes().empty());
}

TEST_F(RequestHandling, UnknownCommandAndEmptyRefreshShowTheirMessages) {
  TraceCapture trace(1);
  sendRequest({"", " frob it", std::nullopt});
  sendRequest({"", " REFRESH", std::nullopt});
  EXPECT_EQ(boxes(), (std::vector<Box>{message(16425, "FROB IT"), message(16426)}));
  EXPECT_EQ(opened(), 0);
  // Neither shows the initial dialog.
  EXPECT_EQ(countOf(trace.lines(), "shown"), 0);
}

TEST_F(RequestHandling, RefreshReachesOpenProjects) {
  ProjectFixture fixture;
  IPHProject::find(fixture.project.c_str())->RefreshOn(1);
  sendRequest({fixture.project + ";", "", std::nullopt});
  ASSERT_EQ(opened(), 1);
  IPHProject::Ptr project = IPHProject::find(fixture.project.c_str());
  const unsigned long before = project->window()->container().objectCount();
  // A new file of the project's directory shows after the refresh.
  writeBytes(fixture.dir + "/Mixed/Src/fresh.cbl", "x");
  sendRequest({";" + fixture.project + ";", " refresh", std::nullopt});
  EXPECT_EQ(project->window()->container().objectCount(), before + 1);
  EXPECT_TRUE(boxes().empty());
}

TEST_F(RequestHandling, TextOutsideTheAreaDropsTheRequest) {
  ProjectFixture fixture;
  struct Case {
    uint32_t commandOffset;
    bool terminated;
  } cases[] = {{4096, true}, {0xFFFFFFF0, true}, {2, true}, {200, false}};
  for (const Case &c : cases) {
    std::vector<unsigned char> raw(PH_REQUEST_AREA_SIZE, 'x');
    for (int i = 0; i < 4; ++i)
      raw[i] = static_cast<unsigned char>(c.commandOffset >> (8 * i));
    const std::string list = fixture.project + ";";
    std::copy(list.begin(), list.end(), raw.begin() + 8);
    raw[8 + list.size()] = 0;
    if (c.terminated)
      raw.back() = 0;
    TraceCapture trace(1);
    sendRequest({}, &raw);
    EXPECT_EQ(countOf(trace.lines(), "Request refused: a text lies outside the request area."), 1)
        << c.commandOffset;
  }
  EXPECT_EQ(opened(), 0);
  EXPECT_TRUE(boxes().empty());
}

TEST_F(RequestHandling, MemoryShorterThanTheAreaIsRefused) {
  ProjectFixture fixture;
  for (IPH_ULONG size : {IPH_ULONG{16}, IPH_ULONG{2000}}) {
    IPHUtilSharedMemory area(size, nullptr);
    auto *bytes = static_cast<unsigned char *>(area.allocate(IPHUtilSharedMemory::Access_All));
    const std::string list = fixture.project + ";";
    std::fill(bytes, bytes + size, 0);
    // The command lies near the area's end, past the memory that was given.
    const uint32_t commandOffset = PH_REQUEST_AREA_SIZE - 6;
    for (int i = 0; i < 4; ++i)
      bytes[i] = static_cast<unsigned char>(commandOffset >> (8 * i));
    std::copy(list.begin(), list.begin() + std::min<size_t>(list.size(), size - 9), bytes + 8);
    TraceCapture trace(1);
    EXPECT_EQ(SendMessageA(hwndPHObject, PH_REQUEST_MESSAGE,
                           reinterpret_cast<WPARAM>(area.mappingHandle()), 0),
              1);
    EXPECT_EQ(countOf(trace.lines(),
                      "Request refused: the shared memory is shorter than the request area."),
              1)
        << size;
  }
  EXPECT_EQ(opened(), 0);
  EXPECT_TRUE(boxes().empty());
}

TEST_F(RequestHandling, MissingSolutionPathStartsTheExitRequest) {
  ProjectFixture fixture;
  const ArgDump plexhall(fixture.dir + "/bin", "phprep");
  const std::string oldPath = std::getenv("PATH");
  ::setenv("PATH", (fixture.dir + "/bin:" + oldPath).c_str(), 1);
  ::setenv("CONFIG_PATH", "", 1); // set empty: no folders (unset is the installed ones)
  TraceCapture trace(1);
  sendRequest({fixture.project + ";", "", std::nullopt});
  ::setenv("PATH", oldPath.c_str(), 1);
  const auto lines = trace.lines();
  ASSERT_EQ(countOf(lines, "Cannot run Plexhall."), 0);
  const auto args = plexhall.arguments();
  ASSERT_FALSE(args.empty());
  EXPECT_EQ(std::vector<std::string>(args.begin() + 1, args.end()),
            (std::vector<std::string>{"/CM", "EXIT"}));
  // The project named as given.
  EXPECT_EQ(countOf(lines, "Error adding project " + fixture.project + " to table"), 1);
  EXPECT_EQ(countOf(lines, "shown"), 0);
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].text, IPHMessageText(16414, fixture.project.c_str()).data());
  EXPECT_EQ(opened(), 0);
}

TEST_F(RequestHandling, ProjectThatCannotBeLoadedShowsTheInitialDialog) {
  ProjectFixture fixture;
  std::string missing = fixture.dir + "/none.pxp";
  std::transform(missing.begin(), missing.end(), missing.begin(), ::tolower);
  TraceCapture trace(1);
  sendRequest({missing + ";", "", std::nullopt});
  const auto lines = trace.lines();
  EXPECT_EQ(countOf(lines, "Error adding project " + missing + " to table"), 1);
  EXPECT_EQ(countOf(lines, "shown"), 1);
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].text, IPHMessageText(16414, missing.c_str()).data());
}

// A window of the manager's gone with nothing in its place: the initial dialog shows that the
// manager runs; while a project window is open, it does not.
TEST_F(RequestHandling, AloneTheManagerShowsTheInitialDialog) {
  ProjectFixture fixture;
  sendRequest({fixture.project + ";", "", std::nullopt});
  ASSERT_EQ(opened(), 1);
  SendMessageA(hwndPHObject, PHObjectHandler::aloneEvent, 0, 0);
  EXPECT_EQ(PHObjectHandler::xinitDlg, nullptr);
  IPHProject::deleteAllProjects();
  SendMessageA(hwndPHObject, PHObjectHandler::aloneEvent, 0, 0);
  ASSERT_NE(PHObjectHandler::xinitDlg, nullptr);
  EXPECT_TRUE(PHObjectHandler::xinitDlg->isVisible());
  // A project that opens then (the guide's) hides it again.
  ProjectFixture made({}, folder() + "/made");
  sendRequest({made.project + ";", "", std::nullopt});
  EXPECT_FALSE(PHObjectHandler::xinitDlg->isVisible());
}

// A program that stands in for a window (the project guide) shows the initial dialog again when
// it ends: the object window gets the event then.
TEST_F(RequestHandling, TheWatchedGuidesEndShowsTheInitialDialog) {
  PROCESS_INFORMATION guide{};
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  char line[] = "sh -c true";
  ASSERT_TRUE(CreateProcessA(nullptr, line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                             &guide));
  CloseHandle(guide.hThread);
  PHObjectHandler::watchUntilEnd(guide.hProcess);
  MSG message{};
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    DispatchMessageA(&message);
    if (message.message == PHObjectHandler::aloneEvent)
      break;
  }
  ASSERT_NE(PHObjectHandler::xinitDlg, nullptr);
  EXPECT_TRUE(PHObjectHandler::xinitDlg->isVisible());
}

TEST_F(RequestHandling, OtherEventsAreLeftToOtherHandlers) {
  IEvent event(window_.get(), 30006, 0, 0);
  EXPECT_FALSE(window_->dispatchHandlerEvent(event));
  IEvent probe(window_.get(), 30001, 0, 0);
  EXPECT_TRUE(window_->dispatchHandlerEvent(probe));
}

} // namespace
