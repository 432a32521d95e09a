// The monitor's windows on the headless window core: the process chooser,
// the queue window over msgsource's captured messages, the help support and
// the product information dialog.
#include "helpmgr.hpp"
#include "iapp.hpp"
#include "idll.hpp"
#include "iwindow_dump.hpp"
#include "listed_processes.hpp"
#include "main_frame.hpp"
#include "monitor_startup.hpp"
#include "msg_shared.hpp"
#include "msgsource_process.hpp"
#include "prodinfo.hpp"
#include "product_info.hpp"
#include "queue_window.hpp"
#include "test_namespace.h"
#include "window_select.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

class WindowsNamespace : public ::testing::Environment {
public:
  void SetUp() override {
    setenv("ORX_OBJECT_NAMESPACE", ownNamespace("msgmon-windows").c_str(), 1);
  }
};
::testing::Environment *const windowsSpace =
    ::testing::AddGlobalTestEnvironment(new WindowsNamespace);

class MonitorWindows : public ::testing::Test {
protected:
  void SetUp() override {
    IApplication::current().setUserResourceLibrary("ORXDRQ1.DLL");
    setResourceLibrary(LoadLibraryA("ORXDRQ1"));
    loadMonitorSettings("/nonexistent/MQWA.DAT");
    HelpManager::resetAnswers();
    setProductInformationHTM(false);
    productInformationCalls().clear();
  }
  void TearDown() override {
    frame_.reset();
    resetHelpBinding();
    OrxSetModalScript(nullptr, nullptr);
  }
  void makeFrame() {
    frame_ = std::make_unique<MonitorMainFrame>(MonitorMainFrame::initialRectangle());
  }

  // Runs the window thread's messages until DONE answers true (20 s at most).
  template <typename Done> bool pumpUntil(Done done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    MSG message;
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline)
        return false;
      if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&message);
      else
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  std::vector<std::string> entries() const {
    std::vector<std::string> out;
    for (unsigned long i = 0; i < frame_->processList()->count(); ++i)
      out.push_back(frame_->processList()->itemText(i));
    return out;
  }

  std::unique_ptr<MonitorMainFrame> frame_;
};

TEST_F(MonitorWindows, ProcessChooserListsTheRunningProcesses) {
  const ProcessSnapshot before = takeProcessSnapshot();
  makeFrame();
  const std::vector<std::string> listed = entries();
  const std::set<std::string> shown(listed.begin(), listed.end());
  const std::string own = " (" + std::to_string(getpid()) + ")";
  for (const std::string &entry : listed)
    EXPECT_EQ(entry.find(own), std::string::npos) << entry;
  // Every process that ran before and still runs is listed.
  const ProcessSnapshot after = takeProcessSnapshot();
  const std::vector<std::set<std::string>> expected =
      expectedEntries(before, after, static_cast<uint32_t>(getpid()));
  EXPECT_GT(expected.size(), 1u);
  for (const std::set<std::string> &entry : expected)
    EXPECT_TRUE(showsOneOf(shown, entry)) << *entry.begin();
  // Never a kernel thread; by name, so that typed letters reach a program.
  const std::vector<std::string> kernel = kernelThreadEntries(before, after);
  EXPECT_FALSE(kernel.empty()) << "ps shows no kernel thread";
  for (const std::string &entry : kernel)
    EXPECT_EQ(shown.count(entry), 0u) << entry;
  EXPECT_TRUE(inNameOrder(listed));
  EXPECT_EQ(frame_->processList()->selection(), 0);

  // A process started later appears when the list is shown again.
  Source source;
  const std::string entry = "msgsource (" + std::to_string(source.pid()) + ")";
  const std::vector<std::string> stale = entries();
  EXPECT_EQ(std::count(stale.begin(), stale.end(), entry), 0);
  frame_->processList()->showList();
  const std::vector<std::string> fresh = entries();
  EXPECT_EQ(std::count(fresh.begin(), fresh.end(), entry), 1);
}

TEST_F(MonitorWindows, FontDialogsAreTitledFont) {
  makeFrame();
  const DWORD before = OrxModalLogCount();
  SendMessageA(frame_->handle(), WM_COMMAND, 1121, 0);
  ASSERT_EQ(OrxModalLogCount(), before + 1);
  char line[512];
  ASSERT_TRUE(OrxGetModalLogLine(before, line, sizeof line));
  EXPECT_EQ(std::string(line).rfind("font\t", 0), 0u) << line;
  EXPECT_NE(std::string(line).find("\tFont\t"), std::string::npos) << line;
}

TEST_F(MonitorWindows, ChosenProcessIdTakesTheLastParentheses) {
  makeFrame();
  const std::pair<const char *, uint32_t> cases[] = {
      {"odd(name) x (1234)", 1234}, {"plain (42)", 42}, {"no id", 0}, {"x (7) y", 7}};
  for (const auto &[text, pid] : cases) {
    frame_->processList()->setText(text);
    EXPECT_EQ(frame_->chosenProcessId(), pid) << text;
  }
}

std::string hex8(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", value);
  return text;
}

std::string formatted(unsigned format, uint32_t value) {
  char *text = nullptr;
  MsgFmtQueryEntry(format)->formatter(value, &text);
  std::string out = text;
  MsgFree(text);
  return out;
}

TEST_F(MonitorWindows, QueueWindowShowsTheCapturedMessagesOfTheChosenProcess) {
  for (unsigned column = 0; column < 16; ++column)
    liveSettings().setWord(556 + 4 * column, 1);
  liveSettings().setWord(480, 1); // unlisted user messages too
  Source source;
  makeFrame();
  frame_->processList()->showList();
  const std::string entry = "msgsource (" + std::to_string(source.pid()) + ")";
  for (unsigned long i = 0; i < frame_->processList()->count(); ++i)
    if (frame_->processList()->itemText(i) == entry)
      frame_->processList()->select(i);
  ASSERT_EQ(frame_->processList()->text(), entry);
  SendMessageA(frame_->handle(), WM_COMMAND, 1112, 0);
  ASSERT_NE(queueWindow(), nullptr);
  EXPECT_EQ(monitoredProcessId(), source.pid());
  EXPECT_TRUE(frame_->isBusy());
  EXPECT_FALSE(frame_->processList()->isEnabled());

  source.run("post main 0x410 1 2\nsend child 0x411 3 4\npost other 0x113 7 0\n"
             "send main 0x5 0 0x00C80064\npost main 0x412 0xFFFFFFFF 5");
  ListContainerBase *list = queueWindow()->list();
  ASSERT_TRUE(pumpUntil([&] { return list->objectCount() >= 5; }));
  ASSERT_EQ(list->objectCount(), 5u);

  const uint32_t main = source.window("main"), child = source.window("child"),
                 other = source.window("other");
  const std::string thread = std::to_string(source.thread("main"));
  const std::string p = std::to_string(source.pid());
  // Columns 8, 9 and 12 hold times and points, 15 the origin: compared below.
  const std::vector<std::vector<std::string>> golden = {
      {"MsgSourceMain", hex8(main), "1040", "1040", "0x00000410", "0x00000001", "0x00000002",
       "Posted", "", "", "", "", "", p, thread},
      {"MsgSourceChild", hex8(child), "1041", "1041", "0x00000411", "0x00000003", "0x00000004",
       "Sent", "", "", "0x00000007", p, "", p, thread},
      {"MsgSourceOther", hex8(other), "WM_TIMER", "275", "0x00000113", formatted(2, 7),
       formatted(3, 0), "Posted", "", "", "", "", "", p, thread},
      {"MsgSourceMain", hex8(main), "WM_SIZE", "5", "0x00000005", formatted(2, 0),
       formatted(10, 0x00C80064), "Sent", "", "", "0x00000000", p, "", p, thread},
      {"MsgSourceMain", hex8(main), "1042", "1042", "0x00000412", "0xFFFFFFFF", "0x00000005",
       "Posted", "", "", "", "", "", p, thread},
  };
  const auto &rows = list->rows();
  for (size_t r = 0; r < rows.size(); ++r) {
    const auto &line = static_cast<const MsgQueLine &>(*rows[r]);
    const MsgQueRecord &record = line.record();
    const bool posted = msgque_word(record, MSGQUE_KIND) != 0;
    for (unsigned c = 0; c < 15; ++c) {
      std::string expected = golden[r][c];
      if (c == 8)
        expected = posted ? hex8(msgque_word(record, 20)) : "";
      if (c == 9)
        expected = posted ? std::to_string(static_cast<int32_t>(msgque_word(record, 24))) + ", " +
                                std::to_string(static_cast<int32_t>(msgque_word(record, 28)))
                          : "";
      if (c == 12)
        expected = posted ? "" : std::to_string(static_cast<int32_t>(msgque_word(record, 60)));
      EXPECT_EQ(line.text(c), expected) << "line " << r << " column " << c;
      EXPECT_EQ(line.fieldText(c), line.text(c));
    }
    const bool own = msgque_word(record, 72) != 0, sent = msgque_word(record, 76) != 0;
    EXPECT_EQ(line.text(15), own && sent ? "Within application"
                             : own       ? "To application"
                             : sent      ? "From application"
                                         : "")
        << "line " << r;
  }

  // The definition of a message shows in later lines.
  ASSERT_TRUE(MsgQueAddMsg("MY_MESSAGE", 0x413, 1, 1, 1, 1));
  source.run("post main 0x413 0xFFFFFFFF 0");
  ASSERT_TRUE(pumpUntil([&] { return list->objectCount() >= 6; }));
  const auto &last = static_cast<const MsgQueLine &>(*list->rows().back());
  EXPECT_EQ(last.text(2), "MY_MESSAGE");
  EXPECT_EQ(last.text(5), formatted(1, 0xFFFFFFFF));

  // Closing the queue window gives the list back.
  queueWindow()->close();
  ASSERT_TRUE(pumpUntil([&] { return !frame_->isBusy(); }));
  EXPECT_TRUE(frame_->processList()->isEnabled());
  EXPECT_EQ(queueWindow(), nullptr);
  EXPECT_EQ(MsgQueCountMsgObjects(), 0u);
}

// A line whose message name is wider than its column widens the column, so
// "WM_LBUTTONDOWN" is read whole; a column the user has sized keeps its
// width.
TEST_F(MonitorWindows, QueueColumnsWidenToTheNamesTheyShow) {
  makeFrame();
  frame_->processList()->setText("nobody (1)");
  SendMessageA(frame_->handle(), WM_COMMAND, 1112, 0);
  MsgQMain *queue = queueWindow();
  ASSERT_NE(queue, nullptr);
  ListContainerBase *list = queue->list();
  IContainerColumn *name = list->columns()[2];
  ASSERT_TRUE(name->isVisible());
  const IFont font = list->font();
  MsgQueRecord record{};
  msgque_set_word(record, MSGQUE_KIND, 1);
  const auto add = [&](uint32_t message) {
    msgque_set_word(record, 8, message);
    MsgObject *object = nullptr;
    if (MsgQueFilterMsg(record, &object))
      queue->MsgQueAddLine(std::make_unique<MsgQueLine>(record, object));
    return static_cast<const MsgQueLine &>(*list->rows().back()).text(2);
  };
  const long before = name->displayWidth();
  EXPECT_EQ(add(WM_PAINT), "WM_PAINT");
  EXPECT_EQ(name->displayWidth(), before);
  const std::string wide = add(WM_LBUTTONDOWN);
  ASSERT_EQ(wide, "WM_LBUTTONDOWN");
  EXPECT_GT(font.textWidth(wide), before) << "a name that fits shows nothing";
  EXPECT_GE(name->displayWidth(), font.textWidth(wide) + 4);
  const long widened = name->displayWidth();
  add(WM_PAINT);
  EXPECT_EQ(name->displayWidth(), widened) << "a column does not narrow again";
  // Sized by the user, the column stays as it is.
  name->setDisplayWidth(60);
  add(WM_NCLBUTTONDBLCLK);
  EXPECT_EQ(name->displayWidth(), 60);
  queueWindow()->close();
}

TEST_F(MonitorWindows, QueueKeepsItsMaximumLinesAndSuspendNeedsTheLibrary) {
  makeFrame();
  frame_->processList()->setText("nobody (1)");
  SendMessageA(frame_->handle(), WM_COMMAND, 1112, 0);
  MsgQMain *queue = queueWindow();
  ASSERT_NE(queue, nullptr);
  ListContainerBase *list = queue->list();
  MsgQueRecord record{};
  msgque_set_word(record, MSGQUE_KIND, 1);
  msgque_set_word(record, 8, 0x0F);
  for (int i = 0; i < 50; ++i)
    queue->MsgQueAddLine(std::make_unique<MsgQueLine>(record, nullptr));
  EXPECT_EQ(list->objectCount(), 50u);
  msgque_set_word(record, 12, 51);
  queue->MsgQueAddLine(std::make_unique<MsgQueLine>(record, nullptr));
  EXPECT_EQ(list->objectCount(), 31u);
  EXPECT_EQ(static_cast<const MsgQueLine &>(*list->rows().back()).text(5), "0x00000033");
  queue->MsgQueResetMaxMessages(31);
  EXPECT_EQ(list->objectCount(), 31u);
  queue->MsgQueResetMaxMessages(10);
  EXPECT_EQ(list->objectCount(), 10u);
  liveSettings().setWord(956, 1);
  for (int i = 0; i < 60; ++i)
    queue->MsgQueAddLine(std::make_unique<MsgQueLine>(record, nullptr));
  EXPECT_EQ(list->objectCount(), 70u);
  SendMessageA(queue->handle(), WM_COMMAND, 14503, 0);
  EXPECT_EQ(list->objectCount(), 0u);

  // Suspend: accepted with the real queue, refused (0) without one.
  EXPECT_FALSE(queue->menuBar()->isItemChecked(14502));
  SendMessageA(queue->handle(), WM_COMMAND, 14502, 0);
  EXPECT_TRUE(queue->menuBar()->isItemChecked(14502));
  EXPECT_EQ(liveSettings().word(984), 0u);
  SendMessageA(queue->handle(), WM_COMMAND, 14502, 0);
  EXPECT_FALSE(queue->menuBar()->isItemChecked(14502));
  EXPECT_EQ(liveSettings().word(984), 1u);
  const int real = queueHandle();
  setQueueHandle(-1);
  SendMessageA(queue->handle(), WM_COMMAND, 14502, 0);
  EXPECT_FALSE(queue->menuBar()->isItemChecked(14502));
  EXPECT_EQ(liveSettings().word(984), 1u);
  setQueueHandle(real);
}

TEST_F(MonitorWindows, HelpManagerFollowsTheActiveFrame) {
  const fs::path help = fs::temp_directory_path() / ("msgmon_help_" + std::to_string(getpid()));
  fs::create_directories(help);
  std::ofstream(help / helpFileName()) << "help";
  setenv("HELP", ("/nonexistent:" + help.string()).c_str(), 1);
  makeFrame();
  const std::vector<std::string> &log = HelpManager::callLog();
  const std::string active = "setActiveWindow frame 1000 frame 1000";
  auto activations = [&] { return std::count(log.begin(), log.end(), active); };
  const auto before = activations();
  SendMessageA(frame_->handle(), WM_ACTIVATE, 1, 0);
  EXPECT_EQ(activations(), before + 1);
  SendMessageA(frame_->handle(), WM_ACTIVATE, 0, 0);
  EXPECT_EQ(activations(), before + 1);
  EXPECT_EQ(log.back(), "setAssociatedWindow frame 1000");
  SendMessageA(frame_->handle(), WM_HELP, 0, 0);
  EXPECT_EQ(activations(), before + 2);
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log[0], "HelpManager frame 1000 ORXDRQ1.DLL 1001 10552");
  EXPECT_EQ(std::count(log.begin(), log.end(), "addLibraries " + helpFileName()), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), "HelpManager frame 1000 ORXDRQ1.DLL 1001 10552"), 1);
  SendMessageA(frame_->handle(), WM_COMMAND, 9503, 0);
  EXPECT_EQ(log.back(), "show 9503 ORXDRQ1.DLL");
  SendMessageA(frame_->handle(), WM_COMMAND, 1141, 0);
  EXPECT_EQ(log.back(), "showHelpIndex");
  unsetenv("HELP");
  fs::remove_all(help);
}

TEST_F(MonitorWindows, HtmlHelpMenuLeavesOutMissingPages) {
  HelpManager::setHtmlHelp(true);
  HelpManager::setPageMissing(9505, true);
  makeFrame();
  IMenuBar &menu = *frame_->menuBar();
  EXPECT_FALSE(menu.hasItem(9505));
  EXPECT_TRUE(menu.hasItem(9501));
  EXPECT_TRUE(menu.hasItem(9508));
  EXPECT_TRUE(menu.hasItem(9510));
  EXPECT_FALSE(menu.hasItem(1141));
  frame_.reset();
  resetHelpBinding();
  HelpManager::resetAnswers();
  makeFrame();
  EXPECT_TRUE(frame_->menuBar()->hasItem(1141));
  EXPECT_FALSE(frame_->menuBar()->hasItem(9501));
}

TEST(CentreDialog, PositionsAndClamps) {
  struct Case {
    ISize frame, screen;
    IPoint origin;
    long left, bottom, right, top;
    IPoint expected;
  };
  const Case cases[] = {
      {ISize(200, 100), ISize(1024, 768), IPoint(0, 0), 0, 0, 1024, 768, IPoint(412, 334)},
      {ISize(201, 101), ISize(1024, 768), IPoint(0, 0), 0, 0, 1024, 768, IPoint(411, 333)},
      {ISize(200, 100), ISize(1024, 768), IPoint(50, 20), 50, 20, 1074, 788, IPoint(462, 354)},
      // Wider and taller than the desktop: the right and top rules win.
      {ISize(1200, 900), ISize(1024, 768), IPoint(0, 0), 0, 0, 1024, 768, IPoint(-186, -142)},
      // Left of the desktop: 10 pixels in.
      {ISize(200, 100), ISize(1024, 768), IPoint(-600, -500), 0, 0, 1024, 768, IPoint(10, 10)},
      // Past the right and top edges: 10 pixels in from them.
      {ISize(200, 100), ISize(1024, 768), IPoint(600, 500), 0, 0, 1024, 768, IPoint(814, 658)},
  };
  for (const Case &c : cases) {
    const IPoint at =
        centreDialogPosition(c.frame, c.screen, c.origin, c.left, c.bottom, c.right, c.top);
    EXPECT_EQ(at.x(), c.expected.x()) << c.frame.width() << " " << c.origin.x();
    EXPECT_EQ(at.y(), c.expected.y()) << c.frame.height() << " " << c.origin.y();
  }
}

int CALLBACK closeProductInformation(const ORX_MODAL_INFO *info, void *context) {
  *static_cast<std::string *>(context) = OrxDumpWindowTree(info->window);
  // The close button ends the dialog.
  SendMessageA(info->window, WM_COMMAND, 16010, 0);
  return ORX_MODAL_PENDING;
}

TEST_F(MonitorWindows, ProductInformationDialogShowsItsTexts) {
  makeFrame();
  std::string dump;
  OrxSetModalScript(closeProductInformation, &dump);
  SendMessageA(frame_->handle(), WM_COMMAND, 1144, 0);
  for (unsigned id : {16443u, 16445u, 16446u, 16447u, 16449u, 16450u, 11330u}) {
    char text[256];
    loadText(id, text);
    EXPECT_NE(dump.find(std::string("text=\"") + text + "\""), std::string::npos) << id << "\n"
                                                                                  << dump;
  }
  EXPECT_TRUE(productInformationCalls().empty());
  setProductInformationHTM(true);
  SendMessageA(frame_->handle(), WM_COMMAND, 9510, 0);
  ASSERT_EQ(productInformationCalls().size(), 1u);
  EXPECT_EQ(productInformationCalls()[0], "showHTMProductInformation 0 1000");
}

} // namespace
