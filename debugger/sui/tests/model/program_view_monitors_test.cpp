// A program view's monitor requests: the selected text goes, with the view's
// context, to the monitor model or the storage manager of the process.
#include "model/monitor_tree.hpp"
#include "model/program_view_fixture.hpp"
#include "model/storage_window_manager.hpp"
#include "monitors/view_monitors.hpp"
#include "settings/monitor_settings.hpp"

#include <string>
#include <vector>

namespace {

// What one open operation was asked for, flattened so that the four operations share one shape. A
// pointer the operation has no argument for stays null: registry is set by the popup operation and
// view by the view operation. The context is held by value, so it can be checked after the call
// has returned.
struct Request {
  std::string kind, expression;
  MonitorContext context;
  IWindow *owner = nullptr;
  PopupMonitorRegistry *registry = nullptr;
  ProgramViewWindow *view = nullptr;
};

// Every open operation answers ANSWER and is written down.
struct Opened {
  // In call order across the tree and the storage manager, since both fakes write here. Loops
  // clear it for each case, so a reference to an element must not be kept beyond that.
  std::vector<Request> requests;
  // What monitorExpression hands back in turn: with 1 the selection is cleared, with 0 it is kept.
  int answer = 1;
};

// Stands in for the process's monitor tree and opens nothing. The factory gives the tree away as a
// unique_ptr, so the record lives outside it, and the Opened passed in must outlive the tree.
class RecordingTree : public MonitorTree {
public:
  explicit RecordingTree(Opened &opened) : opened_(opened) {}
  int openPopupMonitor(const std::string &expression, const MonitorContext &context, IWindow *owner,
                       PopupMonitorRegistry &registry) override {
    // The registry's address is kept for comparison; the fake doesn't use the registry itself.
    return note({"popup", expression, context, owner, &registry});
  }
  int openViewMonitor(const std::string &expression, const MonitorContext &context, IWindow *owner,
                      ProgramViewWindow &view) override {
    // Members are filled by position: the null takes the registry's place so that &view lands in
    // view.
    return note({"view", expression, context, owner, nullptr, &view});
  }
  int openProgramMonitor(const std::string &expression, const MonitorContext &context,
                         IWindow *owner) override {
    return note({"program", expression, context, owner, nullptr});
  }

private:
  int note(Request request) {
    // Recorded before the answer is given, so a refused request is counted as well.
    opened_.requests.push_back(std::move(request));
    return opened_.answer;
  }
  Opened &opened_;
};

// The storage counterpart of RecordingTree. openWindowFor is the one operation that records; the
// other overrides do nothing, and hasWindow denies every id.
class RecordingStorage : public StorageWindowManager {
public:
  explicit RecordingStorage(Opened &opened) : opened_(opened) {}
  int openWindowFor(const std::string &expression, const MonitorContext &context,
                    IWindow *owner) override {
    opened_.requests.push_back({"storage", expression, context, owner, nullptr});
    return opened_.answer;
  }
  bool hasWindow(uint16_t) const override { return false; }
  void destroyWindow(uint16_t) override {}
  void rememberWindowRect(const IRectangle &) override {}
  void buildWindow(uint16_t, uint32_t, void *) override {}
  void updateWindow(uint16_t, uint16_t) override {}
  void openWindow(const std::string &) override {}
  void tellChangeBit5(uint16_t, bool) override {}
  void setWindowFont(const IFont &) override {}
  void saveWindowPlacements() override {}
  void executionStarting(int, int) override {}
  void executionEnded(int, int) override {}
  void saveToProfile() override {}

private:
  Opened &opened_;
};

// Runs a stopped view against the two recording fakes. The factories must be in place before
// stop(), and opened_ belongs to the fixture so that the fakes can still write to it while the
// base class tears down.
class ViewMonitors : public ProgramViewTest {
protected:
  void SetUp() override {
    ProgramViewTest::SetUp();
    std::vector<std::string> lines;
    // Every line begins with COUNT, so positions 1 to 6 pick the same word on whichever line is
    // selected.
    for (int i = 1; i <= 20; ++i)
      lines.push_back("COUNT = COUNT + " + std::to_string(i) + ";");
    start(lines, 0, 40);
    ASSERT_TRUE(tkfake::loadScript("answer dbs_view_is_verified 0 1\nanswer dbs_why 0 0 0\n"));
    setMonitorTreeFactory(
        [this](DebuggeeProcess &) { return std::make_unique<RecordingTree>(opened_); });
    setStorageWindowManagerFactory(
        [this](DebuggeeProcess &) { return std::make_unique<RecordingStorage>(opened_); });
    view_ = stop();
    // A fatal failure here keeps the test body from running, so tests use view_ without checking
    // it.
    ASSERT_NE(view_, nullptr);
  }
  void TearDown() override {
    ProgramViewTest::TearDown();
    // The factories capture this, so they are taken out before the fixture is destroyed; one left
    // behind would refer to a dead object.
    setMonitorTreeFactory(nullptr);
    setStorageWindowManagerFactory(nullptr);
  }
  SourceTextControl &text() { return view_->page(0)->control(); }
  // "COUNT" of line 5 is selected (positions from 1, the end exclusive).
  void select() {
    // Written straight into the control, with no mouse or text measuring. Positions 1 to 6 span 6
    // - 1 = 5 characters, and a selectionLine of -1 is how the tests recognise that nothing is
    // selected.
    text().selectionLine = 5;
    text().selectionStart = 1;
    text().selectionEnd = 6;
  }
  Opened opened_;
  ProgramViewWindow *view_ = nullptr;
};

TEST_F(ViewMonitors, EachCommandMonitorsTheSelectionWithTheViewsContextAndClearsIt) {
  struct Case {
    unsigned long command;
    const char *kind;
    bool owned;
  };
  for (const Case c : {Case{2931, "popup", true}, Case{2932, "view", true},
                       Case{2933, "program", true}, Case{2934, "storage", true}}) {
    opened_.requests.clear();
    // Needed in each round, because an accepted request clears the selection.
    select();
    EXPECT_TRUE(view_->handleCommand(c.command));
    // Fatal, since front() on an empty vector is undefined.
    ASSERT_EQ(opened_.requests.size(), 1u) << c.command;
    const Request &r = opened_.requests.front();
    EXPECT_EQ(r.kind, c.kind);
    EXPECT_EQ(r.expression, "COUNT") << c.command;
    EXPECT_EQ(r.context.threadId, 1u);
    EXPECT_EQ(r.context.viewNumber, 1u);
    EXPECT_EQ(r.context.partId, 5u);
    EXPECT_EQ(r.context.fileIndex, 0u);
    // The line of the selection made by select().
    EXPECT_EQ(r.context.line, 5) << c.command;
    EXPECT_EQ(r.owner, c.owned ? static_cast<IWindow *>(view_) : nullptr) << c.command;
    // The view's own monitor is the view's.
    EXPECT_EQ(r.view, std::string(c.kind) == "view" ? view_ : nullptr) << c.command;
    EXPECT_EQ(text().selectionLine, -1) << c.command;
    EXPECT_EQ(*view_->readyFlag(), 1);
  }
}

// The refusal comes from the tree: exactly one request reaches it, its 0 is returned unchanged,
// and the selection survives, so the user can try again.
TEST_F(ViewMonitors, ARefusedRequestKeepsTheSelection) {
  opened_.answer = 0;
  select();
  EXPECT_EQ(view_->monitorExpression(ProgramViewWindow::MonitorKind::program, 0, nullptr, nullptr),
            0);
  EXPECT_EQ(text().selectionLine, 5);
  EXPECT_EQ(opened_.requests.size(), 1u);
}

// The first call names the client as owner and the second passes null, which falls back to the
// view itself. Both must carry the same registry address.
TEST_F(ViewMonitors, ThePopupRegistryIsMadeOnTheFirstPopupMonitorAndKept) {
  EXPECT_EQ(view_->popupMonitors(), nullptr);
  const std::string expression = "TOTAL";
  ASSERT_NE(view_->client(), nullptr);
  ASSERT_EQ(view_->monitorExpression(ProgramViewWindow::MonitorKind::popup, 9, &expression,
                                     view_->client()),
            1);
  PopupMonitorRegistry *made = view_->popupMonitors();
  ASSERT_NE(made, nullptr);
  view_->monitorExpression(ProgramViewWindow::MonitorKind::popup, 3, &expression, nullptr);
  ASSERT_EQ(opened_.requests.size(), 2u);
  EXPECT_EQ(view_->popupMonitors(), made);
  EXPECT_EQ(opened_.requests[0].registry, made);
  EXPECT_EQ(opened_.requests[1].registry, made);
  // A given expression is taken as it is, at the line given.
  EXPECT_EQ(opened_.requests[0].expression, "TOTAL");
  EXPECT_EQ(opened_.requests[0].context.line, 9);
  EXPECT_EQ(opened_.requests[0].owner, view_->client());
  EXPECT_EQ(opened_.requests[1].owner, view_);
}

// The settings word decides the kind of monitor. 0x84 still gives a program monitor although a low
// bit is set too, while 0x0F, which has that same low bit, gives nothing: the low four bits don't
// choose a kind.
TEST_F(ViewMonitors, ADoubleClickOnTheSelectionMonitorsItWhereTheMonitorDialogSettingsSay) {
  MonitorDialogSettings &choices = control_->settingsManager->monitorDialogSettings(true);
  struct Case {
    uint32_t word;
    const char *kind; // none: nothing is monitored
  };
  for (const Case c : {Case{0x20, "popup"}, Case{0x40, "view"}, Case{0x84, "program"},
                       Case{0x100, "storage"}, Case{0x0F, nullptr}}) {
    // Changed through the reference while the view is open; the next action already follows the
    // new word.
    choices.choices = c.word;
    opened_.requests.clear();
    select();
    text().actOnSelection();
    if (c.kind == nullptr) {
      EXPECT_TRUE(opened_.requests.empty());
      // Nothing was opened, so the selection stays, as it does after a refusal.
      EXPECT_EQ(text().selectionLine, 5);
      continue;
    }
    ASSERT_EQ(opened_.requests.size(), 1u) << c.word;
    EXPECT_EQ(opened_.requests[0].kind, c.kind);
    EXPECT_EQ(opened_.requests[0].expression, "COUNT");
    EXPECT_EQ(opened_.requests[0].context.line, 5);
    EXPECT_EQ(text().selectionLine, -1);
  }
  // Without a selection nothing is monitored.
  choices.choices = 0x20;
  opened_.requests.clear();
  // The word is 0x20, which opened a popup above, so the empty record can only be due to the
  // missing selection.
  text().clearSelection();
  text().actOnSelection();
  EXPECT_TRUE(opened_.requests.empty());
}

} // namespace
