// A monitor's rows in a real monitor container, from the fake toolkit's
// scripted tree: markers and indentation, paging by NUMBEROFELEMENTS,
// values, anchors, keys and the value edited in place.
#include "dialogs/dialog_manager.hpp"
#include "menu_script.hpp"
#include "model/debuggee_process.hpp"
#include "model/model_fixture.hpp"
#include "monitor/monitor_test_support.hpp"
#include "monitors/monitor_container.hpp"
#include "monitors/monitor_items.hpp"
#include "monitors/monitor_model.hpp"
#include "neighbour_fakes.hpp"

#include <icnrhdr.hpp>
#include <iframe.hpp>
#include <windows.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// A frame that holds a monitor container, as the monitor windows do.
class TestMonitorWindow : public IFrameWindow, public MonitorWindowSite {
public:
  // The container gets this window twice, as its parent and as its MonitorWindowSite. The frame
  // keeps a plain pointer to it as client, while the unique_ptr member owns it.
  explicit TestMonitorWindow(SessionServices &services) : IFrameWindow(ISize(600, 400)) {
    container = std::make_unique<MonitorContainer>(*this, this, services, false, false, 40.0F);
    setClient(container.get());
  }
  // The frame lets go of its client before the container is destroyed. In the opposite order it
  // would hold a pointer to a deleted window while its own base destructor runs.
  ~TestMonitorWindow() override {
    setClient(nullptr);
    container.reset();
  }
  int windowKind() const override { return kind; }
  MonitorViewListener &monitorContainer() override { return *container; }
  void deleteAllMonitors() override { container->deleteAllMonitors(); }
  std::unique_ptr<MonitorContainer> container;
  // Returned by windowKind(). The pop-up menu tests write it directly to make the same container
  // behave as a program, locals or popup window.
  int kind = programKind;
};

// Offers one window, for program monitors, and answers null for the view, popup and locals kinds.
// Every monitor of a test therefore lands in the same container, which is what lets the tests
// compare the order of rows across monitors.
class OneWindow : public MonitorWindowKinds {
public:
  // The window is made at the first call, from the calling process's services. Later calls return
  // that same window, whatever process they name.
  MonitorWindowSite *programMonitor(DebuggeeProcess &process, const ProfileRecord *) override {
    if (!window)
      window = std::make_unique<TestMonitorWindow>(process.services());
    return window.get();
  }
  MonitorWindowSite *viewMonitor(ProgramViewWindow &, const ProfileRecord *) override {
    return nullptr;
  }
  MonitorWindowSite *newPopup(PopupMonitorRegistry *, MonitorModel &,
                              const ProfileRecord *) override {
    return nullptr;
  }
  MonitorWindowSite *localsMonitor(DebuggeeThread &) override { return nullptr; }
  // Does nothing on purpose of ownership: the window belongs to the member below, so pointers that
  // a test took from it stay valid until TearDown resets it.
  void destroyWindow(MonitorWindowSite &) override {}
  std::unique_ptr<TestMonitorWindow> window;
};
// Not an owner. The factory in SetUp hands the object itself to its caller and leaves this pointer
// behind so that tests can reach the window. TearDown clears it again.
OneWindow *monitorRowsTheKinds = nullptr;

class MonitorRows : public ModelTest {
protected:
  void SetUp() override {
    ModelTest::SetUp();
    installMonitorModels();
    // Both variables are removed before readElementLimit(), so a value from the shell that runs
    // the tests cannot change how many rows an array shows.
    unsetenv("ORX_NUMBEROFELEMENTS");
    unsetenv("NUMBEROFELEMENTS");
    readElementLimit();
    // The factory has to be in place before a monitor asks for its window. It stores the raw
    // pointer before the unique_ptr is returned, because afterwards the object belongs to the
    // caller.
    setMonitorWindowKindsFactory([] {
      auto kinds = std::make_unique<OneWindow>();
      monitorRowsTheKinds = kinds.get();
      return kinds;
    });
    ASSERT_TRUE(tkfake::loadScript(std::string(kProcessScript) +
                                   "answer dbs_mon_get_next_changed 0 0 0\n"
                                   "answer dbs_mon_get_context 0 12 0\n"
                                   "answer dbs_mon_get_expression 0 \"x\"\n"
                                   "answer dbs_mon_get_moduleName 0 \"MOD\"\n"
                                   "answer dbs_mon_get_partName 0 \"PART\"\n"
                                   "answer dbs_mon_get_fileName 0 \"f.c\"\n"));
    // release() gives up the ownership, so the fixture keeps a plain pointer and does not delete
    // the process itself.
    process_ = std::make_unique<DebuggeeProcess>(*application_, 3).release();
    model_ = monitorModelOf(*process_);
  }
  void TearDown() override {
    // The window goes first, since its container was built with the services of a process that
    // belongs to the application reset next. The null check covers a test in which the factory did
    // not run.
    if (monitorRowsTheKinds != nullptr)
      monitorRowsTheKinds->window.reset();
    application_.reset();
    monitorRowsTheKinds = nullptr;
    setMonitorWindowKindsFactory({});
    // The array limit test leaves NUMBEROFELEMENTS set to "3". Removing it and reading the limit
    // again keeps that value from reaching the next test in this program.
    unsetenv("NUMBEROFELEMENTS");
    readElementLimit();
    setMonitorTreeFactory(nullptr);
    ModelTest::TearDown();
  }
  // Reports monitor ID new (type 0) in one reply.
  void added(unsigned id) {
    // The "once" lines are used up in order: the first names the monitor with the flag 16384, the
    // second gives 0 and ends the list of changes. After that the standing answers apply again. A
    // failed ASSERT here leaves this helper but not the test that called it.
    ASSERT_TRUE(tkfake::loadScript("once dbs_mon_get_next_changed 0 " + std::to_string(id) +
                                   " 16384\nonce dbs_mon_get_next_changed 0 0 0\n"
                                   "once dbs_mon_get_type_flags 0 0\n"));
    model_->applyChanges();
  }
  // Like added(), but with the change flags the caller picks, such as MONCHG_VALUES or
  // MONCHG_DELETED. Whatever the reply should bring, such as a new node text, must be loaded
  // before the call, because applyChanges() reads it at once.
  void changed(unsigned id, unsigned flags) {
    ASSERT_TRUE(tkfake::loadScript("once dbs_mon_get_next_changed 0 " + std::to_string(id) + " " +
                                   std::to_string(flags) +
                                   "\nonce dbs_mon_get_next_changed 0 0 0\n"
                                   "once dbs_mon_get_type_flags 0 0\n"));
    model_->applyChanges();
  }
  // Follows the window pointer unchecked, so a test may call it only once a monitor has been added
  // and programMonitor() has made the window.
  MonitorContainer &container() { return *monitorRowsTheKinds->window->container; }
  // The name and value texts of the rows, top to bottom.
  std::vector<std::string> shown() {
    // One string per row, name text and value text joined by "|". The name text includes
    // indentation and marker, and values shorter than ten characters come padded to ten: "7" is
    // seen as "7" and nine blanks. Expected strings must carry those blanks.
    std::vector<std::string> lines;
    for (IContainerObject *row : container().rows()) {
      MonitorItem *item = MonitorItem::ofRow(row);
      lines.push_back(item->nameText() + "|" + item->valueText());
    }
    return lines;
  }
  // An array node ID of N scalar elements under PARENT (first at ID + 1).
  static std::string array(unsigned monitor, unsigned id, unsigned parent, unsigned n,
                           const char *name = "a") {
    // A node line holds node ID, monitor, parent (0 for a root), type, name, value, number of
    // representations and number of children. If there are representations, their numbers may
    // follow at the end. The types used in these tests are 3 for a scalar, 4 for a structure, 5
    // for an array and 8 for a pointer.
    std::string script = "monnode " + std::to_string(id) + " " + std::to_string(monitor) + " " +
                         std::to_string(parent) + " 5 \"" + name + "\" \"\" 0 " +
                         std::to_string(n) + "\n";
    // Elements take the IDs from ID + 1 to ID + N, and element i has the value 10 * i. For
    // example, array(5, 1, 0, 2) makes node 1 with the children 2, "[1]" with "10", and 3, "[2]"
    // with "20". A second tree in the same script needs IDs outside that range.
    for (unsigned i = 1; i <= n; ++i)
      script += "monnode " + std::to_string(id + i) + " " + std::to_string(monitor) + " " +
                std::to_string(id) + " 3 \"[" + std::to_string(i) + "]\" \"" +
                std::to_string(i * 10) + "\" 1 0\n";
    return script;
  }
  DebuggeeProcess *process_ = nullptr;
  MonitorModel *model_ = nullptr;
};

TEST_F(MonitorRows, ARootStructureIsShownExpandedWithMarkersAndIndentation) {
  // The tree is rec with the children inner and next, and inner with the child deep. The nodes are
  // listed depth first, which is also the order of the rows.
  ASSERT_TRUE(tkfake::loadScript("monnode 1 5 0 4 \"rec\" \"\" 0 2\n"
                                 "monnode 2 5 1 4 \"inner\" \"\" 0 1\n"
                                 "monnode 3 5 2 3 \"deep\" \"7\" 1 0\n"
                                 "monnode 4 5 1 8 \"next\" \"0x0040100C\" 1 0\n"));
  added(5);
  // Each level indents by two blanks, and the marker takes two more: "- " for expanded, "> " for a
  // pointer. A scalar below the root has blanks in place of the marker, so deep at level 2 starts
  // after 4 + 2 = 6 blanks.
  EXPECT_EQ(shown(), (std::vector<std::string>{"- rec|", "  - inner|", "      deep|7         ",
                                               "  > next|0x0040100C"}));
  // Exactly the new monitor's top row is selected, and it has the cursor.
  ASSERT_EQ(container().selectedObjects().size(), 1u);
  EXPECT_EQ(container().selectedObjects()[0], container().rows()[0]);
  EXPECT_EQ(container().cursoredObject(), container().rows()[0]);
  // The top row's location column names the context.
  const std::string location = container().rows()[0]->fieldText(MonitorContainer::locationField);
  EXPECT_NE(location.find("MOD"), std::string::npos);
  EXPECT_NE(location.find("12(x)"), std::string::npos) << location;
  EXPECT_TRUE(boxes().empty());
}

TEST_F(MonitorRows, TheLocationNamesTheModuleAsItsFileIsOnDisk) {
  const std::filesystem::path folder =
      std::filesystem::path(std::getenv("ORX_TEST_TMPDIR")) / "monitor_module_on_disk";
  // Leftovers of an earlier run are removed, so the folder holds just the one file made below.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  // The mixed case of the name matters: the engine's upper case form can only be turned back into
  // "Inventory" by looking at the disk.
  std::ofstream(folder / "Inventory") << "x";
  // The engine's form: upper case, backslashes (doubled in the script's text).
  std::string engineForm;
  // A path such as "/t/Inventory" goes into the script as "\\T\\INVENTORY", which the script reads
  // as single backslashes. The cast to unsigned char is needed because toupper() is undefined for
  // negative char values.
  for (const char c : (folder / "Inventory").string())
    engineForm += c == '/' ? std::string("\\\\")
                           : std::string(1, static_cast<char>(
                                                std::toupper(static_cast<unsigned char>(c))));
  // This answer takes the place of "MOD" from SetUp, so it has to be loaded before the monitor is
  // added and its location text is built.
  ASSERT_TRUE(tkfake::loadScript("answer dbs_mon_get_moduleName 0 \"" + engineForm + "\"\n"
                                 "monnode 1 5 0 3 \"x\" \"7\" 1 0\n"));
  added(5);
  const std::string location = container().rows()[0]->fieldText(MonitorContainer::locationField);
  // The blank after the path makes the match end at the file name, so a longer name that merely
  // starts with it would not pass.
  EXPECT_NE(location.find((folder / "Inventory").string() + " "), std::string::npos) << location;
}

TEST_F(MonitorRows, NumberOfElementsLimitsAnExpandedArray) {
  struct Case {
    const char *value;
    size_t rows; // with the root row
  };
  // Unset, zero, negative, non-numeric and too large values all fall back to the default limit,
  // which is above ten, so the root and its ten elements give 11 rows. The value "3" gives the
  // root and three elements, 4 rows.
  const Case cases[] = {{nullptr, 11}, {"0", 11},           {"-5", 11},
                        {"x", 11},     {"99999999999", 11}, {"3", 4}};
  for (const Case &c : cases) {
    if (c.value != nullptr)
      setenv("NUMBEROFELEMENTS", c.value, 1);
    else
      unsetenv("NUMBEROFELEMENTS");
    // The limit is taken from the environment by this call, so it has to follow each change of the
    // variable and come before the array is expanded.
    readElementLimit();
    // Each round starts over with an empty script and a new connection. That drops the answers
    // loaded by SetUp as well, which is why they are loaded again below.
    tkfake::reset();
    connect();
    ASSERT_TRUE(tkfake::loadScript(array(5, 1, 0, 10) + "answer dbs_mon_get_next_changed 0 0 0\n"
                                                        "answer dbs_mon_get_context 0 12 0\n"
                                                        "answer dbs_mon_get_expression 0 \"a\"\n"
                                                        "answer dbs_mon_get_moduleName 0 \"\"\n"
                                                        "answer dbs_mon_get_partName 0 \"\"\n"
                                                        "answer dbs_mon_get_fileName 0 \"\"\n"));
    added(5);
    EXPECT_EQ(container().rows().size(), c.rows) << (c.value ? c.value : "unset");
    // Deleting the monitor empties the container, so the next round's row count starts from zero
    // and monitor 5 can be added as new again.
    changed(5, MONCHG_DELETED);
    EXPECT_TRUE(container().rows().empty());
  }
  // The request asks for the shown range only.
  EXPECT_EQ(callCount("dba_mon_get_subtree_items(handle=0, token=42, monitor=5, node=1, "
                      "first=1, count=3)"),
            1u);
}

TEST_F(MonitorRows, ExpandingFromALaterElementShowsTheRestAndAStructureOf60ShowsMore) {
  ASSERT_TRUE(tkfake::loadScript(array(5, 1, 0, 10)));
  added(5);
  MonitorItem &root = container().firstMonitor()->root();
  root.collapse();
  EXPECT_EQ(shown(), (std::vector<std::string>{"+ a|"}));
  // Elements count from 1. With ten elements and a start at 8 the rows are 8, 9 and 10, so three
  // are shown although the limit would allow more. Nothing follows the tenth, hence no further
  // elements are reported. The call also expands the row that was collapsed before.
  root.showElements(root.currentNode(), 8);
  EXPECT_EQ(root.shownCount(), 3);
  EXPECT_EQ(shown(), (std::vector<std::string>{"- a|", "    [8]|80        ", "    [9]|90        ",
                                               "    [10]|100       "}));
  EXPECT_FALSE(root.hasMoreElementsThanShown());
  // The members use the node IDs 101 to 160, away from the array's 1 to 11. With the default limit
  // of 50 the last ten of the 60 members stay hidden, so the structure reports more than it shows.
  std::string big = "monnode 100 6 0 4 \"s\" \"\" 0 60\n";
  for (unsigned i = 1; i <= 60; ++i)
    big += "monnode " + std::to_string(100 + i) + " 6 100 3 \"m" + std::to_string(i) +
           "\" \"1\" 1 0\n";
  ASSERT_TRUE(tkfake::loadScript(big));
  added(6);
  MonitorItem &structure = container().nextMonitor(container().firstMonitor())->root();
  EXPECT_EQ(structure.shownCount(), 50);
  EXPECT_TRUE(structure.hasMoreElementsThanShown());
}

TEST_F(MonitorRows, AnArrayOfStructuresShowsEachElementExpanded) {
  ASSERT_TRUE(tkfake::loadScript("monnode 1 5 0 5 \"a\" \"\" 0 2\n"
                                 "monnode 2 5 1 4 \"[1]\" \"\" 0 1\n"
                                 "monnode 3 5 2 3 \"x\" \"1\" 1 0\n"
                                 "monnode 4 5 1 4 \"[2]\" \"\" 0 1\n"
                                 "monnode 5 5 4 3 \"x\" \"2\" 1 0\n"));
  added(5);
  // The elements are structures at level 1 and come expanded without a request from the test.
  // Their members are at level 2 and so start after six blanks.
  EXPECT_EQ(shown(), (std::vector<std::string>{"- a|", "  - [1]|", "      x|1         ", "  - [2]|",
                                               "      x|2         "}));
}

TEST_F(MonitorRows, AMonitorWithAnAnchorGoesAfterTheAnchorsShownRows) {
  ASSERT_TRUE(tkfake::loadScript(array(5, 1, 0, 2, "first") + array(6, 10, 0, 1, "last") +
                                 "monnode 20 7 0 3 \"mid\" \"5\" 1 0\n"));
  added(5);
  added(6);
  // Names monitor 5 as the anchor for the next monitor. It must come before the reply that brings
  // monitor 7, as the place is needed when that reply is applied.
  model_->prepareInPlace(monitorRowsTheKinds->window.get(), model_->findEntry(5), true);
  // Written out instead of calling added(), since the type flags here are 1 and added() always
  // answers 0.
  ASSERT_TRUE(tkfake::loadScript("once dbs_mon_get_next_changed 0 7 16384\n"
                                 "once dbs_mon_get_next_changed 0 0 0\n"
                                 "once dbs_mon_get_type_flags 0 1\n"));
  model_->applyChanges();
  // mid stands between the last shown element of first and the row of last. It follows the whole
  // block of rows of its anchor, not just the anchor's top row, and does not go to the end as
  // monitor 6 did.
  EXPECT_EQ(shown(),
            (std::vector<std::string>{"- first|", "    [1]|10        ", "    [2]|20        ",
                                      "mid|5         ", "- last|", "    [1]|10        "}));
  EXPECT_EQ(container().nextMonitor(container().firstMonitor())->expression(), "x");
  ASSERT_EQ(container().selectedObjects().size(), 1u);
  EXPECT_EQ(MonitorItem::ofRow(container().selectedObjects()[0])->nameText(), "mid");
}

TEST_F(MonitorRows, NewValuesAndATreeChangeComeWithTheReply) {
  ASSERT_TRUE(tkfake::loadScript("monnode 1 5 0 3 \"total\" \"1\" 1 0\n"));
  added(5);
  // Loading node 1 again replaces its text. The new value has twelve characters, more than the ten
  // that short values are padded to, and must appear uncut.
  ASSERT_TRUE(tkfake::loadScript("monnode 1 5 0 3 \"total\" \"123456789012\" 1 0\n"));
  changed(5, MONCHG_VALUES);
  EXPECT_EQ(shown(), (std::vector<std::string>{"total|123456789012"}));
  // The node became a pointer: the monitor is built again.
  ASSERT_TRUE(tkfake::loadScript("monnode 1 5 0 8 \"total\" \"0x10\" 1 0\n"));
  changed(5, MONCHG_VALUES);
  EXPECT_EQ(shown(), (std::vector<std::string>{"> total|0x10      "}));
}

TEST_F(MonitorRows, RepresentationsWrapAndOnlyOneIsNoChoice) {
  // Node 1 lists three representations, 2, 6 and 9. Node 2 lists a single one.
  ASSERT_TRUE(tkfake::loadScript("monnode 1 5 0 3 \"v\" \"1\" 3 0 2 6 9\n"
                                 "monnode 2 6 0 3 \"w\" \"1\" 1 0 1\n"
                                 "answer dbs_mon_get_next_changed 0 0 0\n"));
  added(5);
  added(6);
  MonitorItem &v = container().firstMonitor()->root();
  EXPECT_EQ(v.representations(), (std::vector<uint32_t>{2, 6, 9}));
  v.nextRepresentation();
  // The request carries 1, which is not among 2, 6 and 9, so what is sent is not the
  // representation's own number from the list.
  EXPECT_EQ(callCount("dba_mon_set_node_rep_type(handle=0, token=44, monitor=5, node=1, "
                      "representation=1)"),
            1u);
  MonitorItem &w = container().nextMonitor(container().firstMonitor())->root();
  // A single representation leaves nothing to choose, so the list is empty and
  // nextRepresentation() sends nothing. The count without arguments covers both monitors and stays
  // at the one request made for v.
  EXPECT_TRUE(w.representations().empty());
  w.nextRepresentation();
  EXPECT_EQ(callCount("dba_mon_set_node_rep_type"), 1u);
}

TEST_F(MonitorRows, KeysActOnTheCursorRowOrPassOn) {
  ASSERT_TRUE(tkfake::loadScript("monnode 1 5 0 4 \"rec\" \"\" 0 1\n"
                                 "monnode 2 5 1 3 \"x\" \"1\" 1 0\n"));
  added(5);
  MonitorItem &root = container().firstMonitor()->root();
  // "+" on an expanded row passes on; "-" collapses.
  SendMessageA(container().handle(), WM_CHAR, '+', 0);
  EXPECT_TRUE(root.isExpanded());
  SendMessageA(container().handle(), WM_CHAR, '-', 0);
  EXPECT_FALSE(root.isExpanded());
  SendMessageA(container().handle(), WM_CHAR, '+', 0);
  EXPECT_TRUE(root.isExpanded());
  // A pending request refuses with a beep.
  control_->requestPending = 1;
  // The beep count is a running total, so it is read beforehand and the check is made on the
  // difference. The pending flag is cleared straight after the key, to keep it from refusing later
  // requests.
  const DWORD beeps = OrxMessageBeepCount();
  SendMessageA(container().handle(), WM_CHAR, '-', 0);
  control_->requestPending = 0;
  EXPECT_TRUE(root.isExpanded());
  EXPECT_EQ(OrxMessageBeepCount(), beeps + 1);
}

TEST_F(MonitorRows, AValueEditedInPlaceIsSentOnlyWhenChanged) {
  ASSERT_TRUE(tkfake::loadScript("monnode 1 5 0 3 \"total\" \"1\" 1 0\n"));
  added(5);
  MonitorItem &root = container().firstMonitor()->root();
  // Opens the edit field on the value. Enter with the text still "1" closes it and sends nothing,
  // so the field must be opened a second time for the changed value.
  root.activate();
  ASSERT_NE(container().editWindow(), nullptr);
  monitortest::press(container().editWindow()->handle(), VK_RETURN);
  EXPECT_EQ(callCount("dba_mon_set_value"), 0u);
  root.activate();
  ASSERT_NE(container().editWindow(), nullptr);
  container().editWindow()->setText("42");
  monitortest::press(container().editWindow()->handle(), VK_RETURN);
  EXPECT_EQ(callCount("dba_mon_set_value(handle=0, token=12, monitor=5, node=1, word=1, "
                      "value=\"42\")"),
            1u)
      << ::testing::PrintToString(tkfake::calls());
}

TEST_F(MonitorRows, SeparatorsFollowTheShownOptionalColumns) {
  ASSERT_TRUE(tkfake::loadScript("monnode 1 5 0 3 \"v\" \"1\" 1 0\n"));
  added(5);
  MonitorContainer &c = container();
  EXPECT_FALSE(c.valueColumn().hasVerticalSeparator());
  // The value column needs a separator as soon as an optional column stands to its right. With
  // both shown, the status column lies between value and location and needs one as well.
  c.showLocationColumn(true);
  EXPECT_TRUE(c.valueColumn().hasVerticalSeparator());
  c.showStatusColumn(true);
  EXPECT_TRUE(c.statusColumn().hasVerticalSeparator());
  // Hiding 3 while 4 is shown keeps the value column's separator.
  c.showStatusColumn(false);
  EXPECT_TRUE(c.valueColumn().hasVerticalSeparator());
  // Hiding 4 with 3 hidden takes it away.
  c.showLocationColumn(false);
  EXPECT_FALSE(c.valueColumn().hasVerticalSeparator());
}

TEST_F(MonitorRows, TheFirstLayoutPutsTheSplitBarAtThePercentOfTheWidth) {
  // A container no frame has laid out yet: width 0.
  TestMonitorWindow site(process_->services());
  // Declared after site, so it is destroyed before its parent window. It is not the client of that
  // frame, which is why its width is still 0 until the test moves it.
  MonitorContainer c(site, &site, process_->services(), false, false, 40.0F);
  ASSERT_EQ(c.size().width(), 0);
  c.moveSizeTo(IRectangle(IPoint(0, 0), IPoint(500, 100)));
  // 40 percent of the new width: 500 * 0.4 = 200. The percentage itself is unchanged by the
  // layout.
  EXPECT_EQ(c.splitBarPosition(), 200);
  EXPECT_FLOAT_EQ(c.splitPercentage(), 40.0F);
  // An empty container wants no split at all.
  EXPECT_EQ(c.preferredSize().splitPosition, 0);
}

TEST_F(MonitorRows, DeleteAllEndsEvenWhenTheEngineKeepsAMonitor) {
  ASSERT_TRUE(
      tkfake::loadScript("monnode 1 5 0 3 \"a\" \"1\" 1 0\nmonnode 2 6 0 3 \"b\" \"2\" 1 0\n"));
  added(5);
  added(6);
  // The replies report nothing deleted.
  container().deleteAllMonitors();
  // One close request for each monitor, though both are still in the container afterwards. A loop
  // that closed the first monitor until none was left would never end here, so deletion has to
  // step on past a monitor that stays.
  EXPECT_EQ(callCount("dba_mon_close(handle=0, token=11, monitor=5)"), 1u);
  EXPECT_EQ(callCount("dba_mon_close(handle=0, token=11, monitor=6)"), 1u);
  EXPECT_EQ(container().monitorCount(), 2u);
}

TEST_F(MonitorRows, DeleteAllAnsweredNoClosesNothing) {
  ASSERT_TRUE(tkfake::loadScript("monnode 1 5 0 3 \"a\" \"1\" 1 0\n"));
  added(5);
  fakes::RecordingSessionWindow session;
  control_->setSessionWindow(&session);
  // Drops whatever was recorded earlier, so the comparison below sees just the calls made around
  // the question.
  fakes::calls().clear();
  OrxScriptMessageBoxAnswer(IDNO);
  container().deleteAllMonitorsConfirmed();
  EXPECT_EQ(callCount("dba_mon_close"), 0u);
  // The status area showed the busy text while asking and is reset.
  EXPECT_EQ(fakes::calls(),
            (std::vector<std::string>{"showBusyMessage(17124,0)", "showReadyMessage()"}));
  // session is a local object and control_ lives longer, so the pointer is taken back before the
  // test ends.
  control_->setSessionWindow(nullptr);
  OrxScriptMessageBoxAnswer(IDYES);
  container().deleteAllMonitorsConfirmed();
  EXPECT_EQ(callCount("dba_mon_close(handle=0, token=11, monitor=5)"), 1u);
}

TEST_F(MonitorRows, ARefreshTokenMustMatchTheOneHeld) {
  RefreshToken token;
  const uint32_t held = token.acquire();
  EXPECT_NE(held, 0u);
  // While the token is held, acquire() gives 0, which stands for "not obtained". For that reason 0
  // is no valid number to release either.
  EXPECT_EQ(token.acquire(), 0u);
  EXPECT_FALSE(token.release(0));
  EXPECT_TRUE(token.isHeld());
  // A wrong number brings up a message box and leaves the token held, so the number from acquire()
  // still releases it further down.
  EXPECT_FALSE(token.release(held + 1));
  ASSERT_FALSE(boxes().empty());
  EXPECT_NE(std::string(boxes().back().text).find("S1.1"), std::string::npos);
  forgetProgramEnd();
  drain();
  EXPECT_TRUE(token.release(held));
  EXPECT_FALSE(token.isHeld());
}

TEST_F(MonitorRows, ARefreshTokenNeverHandsOutZero) {
  // The start value is the last number handed out: the first acquire() adds one and gives
  // 0xFFFFFFFF. One more would be 0, which already means failure, so the count goes on with 1. The
  // release in between is needed, since a held token would give 0 for another reason.
  RefreshToken token(0xFFFFFFFEu);
  const uint32_t first = token.acquire();
  EXPECT_EQ(first, 0xFFFFFFFFu);
  token.release(first);
  // The count wraps past 0.
  EXPECT_EQ(token.acquire(), 1u);
}

TEST_F(MonitorRows, TheCellEditorCommitsKeepsAndMovesAsTheKeysSay) {
  ASSERT_TRUE(tkfake::loadScript("monnode 1 5 0 4 \"rec\" \"\" 0 2\n"
                                 "monnode 2 5 1 3 \"x\" \"1\" 1 0\n"
                                 "monnode 3 5 1 3 \"y\" \"2\" 1 0\n"
                                 "answer dbs_mon_get_tree_node_id 0 3\n"));
  added(5);
  MonitorContainer &c = container();
  // The second child of rec, node 3. It is the last row with a value, which the Tab step below
  // depends on.
  MonitorItem &y = *c.firstMonitor()->root().children()[1];
  // Enter unchanged: closed, nothing sent.
  y.activate();
  ASSERT_NE(c.editWindow(), nullptr);
  monitortest::press(c.editWindow()->handle(), VK_RETURN);
  EXPECT_EQ(c.editWindow(), nullptr);
  // Enter while a request is pending: a beep, the field stays.
  y.activate();
  c.editWindow()->setText("7");
  control_->requestPending = 1;
  DWORD beeps = OrxMessageBeepCount();
  monitortest::press(c.editWindow()->handle(), VK_RETURN);
  control_->requestPending = 0;
  EXPECT_EQ(OrxMessageBeepCount(), beeps + 1);
  ASSERT_NE(c.editWindow(), nullptr);
  EXPECT_EQ(c.editWindow()->text(), "7");
  EXPECT_EQ(callCount("dba_mon_set_value"), 0u);
  // Tab on the last value row: sent, a beep, and editing opens there again.
  beeps = OrxMessageBeepCount();
  // Tab commits like Enter and would then move on to the next value row. As y is the last one, the
  // container beeps and opens the field on y again instead.
  monitortest::press(c.editWindow()->handle(), VK_TAB);
  EXPECT_EQ(callCount("dba_mon_set_value(handle=0, token=12, monitor=5, node=3, word=1, "
                      "value=\"7\")"),
            1u);
  EXPECT_EQ(OrxMessageBeepCount(), beeps + 1);
  ASSERT_NE(c.editWindow(), nullptr);
  EXPECT_EQ(c.editObject(), y.row());
  // The focus taken by another window (a click there): closed without a
  // request, the focus stays there.
  IFrameWindow other(ISize(100, 100));
  other.show();
  SetFocus(other.handle());
  // Handles what the change of focus has posted before the checks. The total of one
  // dba_mon_set_value is still the request from Tab, so losing the focus discards the edit.
  monitortest::pump();
  EXPECT_EQ(c.editWindow(), nullptr);
  EXPECT_EQ(GetFocus(), other.handle());
  EXPECT_EQ(callCount("dba_mon_set_value"), 1u);
}

TEST_F(MonitorRows, ActionsOnADisabledMonitorBeepAndColumnsThreeAndFourDoNothing) {
  ASSERT_TRUE(tkfake::loadScript("monnode 1 5 0 8 \"p\" \"0x10\" 1 0\n"
                                 "answer dbs_mon_get_tree_node_id 0 1\n"));
  added(5);
  MonitorItem &p = container().firstMonitor()->root();
  // The monitor is still enabled here, so it is the column numbers that make these calls do
  // nothing: no field opens and no request goes out.
  p.activateColumn(3);
  p.activateColumn(4);
  EXPECT_EQ(container().editWindow(), nullptr);
  EXPECT_EQ(callCount("dba_mon_deref"), 0u);
  // Column 1 of a pointer dereferences it.
  p.activateColumn(1);
  EXPECT_EQ(callCount("dba_mon_deref(handle=0, token=18, monitor=5, node=1"), 1u);
  // Disabled: Enter and double clicks only beep.
  ASSERT_TRUE(tkfake::loadScript("once dbs_mon_get_enable 0 0\n"));
  changed(5, MONCHG_ENABLEMENT);
  EXPECT_EQ(p.statusText(), monitorText(TEXT_MONITOR_DISABLED));
  const DWORD beeps = OrxMessageBeepCount();
  p.activate();
  p.activateColumn(2);
  // One beep for activate() and one for activateColumn(2). Without the disabling, each would act
  // on the value.
  EXPECT_EQ(OrxMessageBeepCount(), beeps + 2);
  EXPECT_EQ(container().editWindow(), nullptr);
}

// COUNT clicks (a press and a release each) of BUTTON at X, Y in the
// container, then what they posted.
void clickAt(MonitorContainer &c, long x, long y, UINT button, int count) {
  // Even entries are presses and odd ones releases, so a count of 2 gives down, up, down, up at
  // one point, which arrives as a double click.
  std::vector<ORX_INPUT> clicks(static_cast<size_t>(2 * count));
  for (size_t i = 0; i < clicks.size(); ++i) {
    clicks[i].type = i % 2 == 0 ? ORX_INPUT_BUTTON_DOWN : ORX_INPUT_BUTTON_UP;
    clicks[i].window = c.handle();
    clicks[i].x = x;
    clicks[i].y = y;
    clicks[i].button = button;
  }
  OrxSendInput(static_cast<UINT>(clicks.size()), clicks.data());
  monitortest::pump();
}

// A point just inside COLUMN's cell of ROW, halfway down.
IPoint insideCell(MonitorContainer &c, IContainerObject *row, IContainerColumn &column) {
  // Two units in from the left edge keeps the point off the border. A cell from (10, 20) to (110,
  // 40) gives (12, 30). The container must have been laid out, or the cell has no extent to click
  // in.
  const IRectangle cell = c.cellRect(row, &column);
  return IPoint(cell.minPoint().x() + 2, (cell.minPoint().y() + cell.maxPoint().y()) / 2);
}

TEST_F(MonitorRows, ADoubleClickInTheNameColumnOfAPointerDereferencesIt) {
  ASSERT_TRUE(tkfake::loadScript("monnode 1 5 0 8 \"p\" \"0x10\" 1 0\n"
                                 "answer dbs_mon_get_tree_node_id 0 1\n"));
  added(5);
  MonitorContainer &c = container();
  // Showing the window lays out the container, so that the cells have places the clicks can hit.
  // The width check below makes a missing layout fail there and not as a lost click.
  monitorRowsTheKinds->window->show();
  const IRectangle cell = c.cellRect(c.rows()[0], &c.nameColumn());
  ASSERT_GT(cell.maxPoint().x(), cell.minPoint().x());
  const IPoint name = insideCell(c, c.rows()[0], c.nameColumn());
  clickAt(c, name.x(), name.y(), ORX_BUTTON_LEFT, 2);
  EXPECT_EQ(callCount("dba_mon_deref(handle=0, token=18, monitor=5, node=1"), 1u);
  // In the value column the same double click edits the value instead.
  const IPoint value = insideCell(c, c.rows()[0], c.valueColumn());
  clickAt(c, value.x(), value.y(), ORX_BUTTON_LEFT, 2);
  EXPECT_NE(c.editWindow(), nullptr);
  EXPECT_EQ(callCount("dba_mon_deref"), 1u);
}

TEST_F(MonitorRows, ADoubleClickOverNoRowNeverReachesTheContainer) {
  ASSERT_TRUE(tkfake::loadScript("monnode 1 5 0 4 \"rec\" \"\" 0 1\n"
                                 "monnode 2 5 1 3 \"m\" \"2\" 1 0\n"));
  added(5);
  MonitorContainer &c = container();
  monitorRowsTheKinds->window->show();
  // Sees the container's Enter events before the container's own handlers.
  class EnterRecorder : public ICnrHandler {
  public:
    int enters = 0;

  protected:
    // Counts the event and returns false, so that it is passed on and the container still acts on
    // it.
    bool enter(ICnrEvent &) override {
      ++enters;
      return false;
    }
  } recorder;
  recorder.handleEventsFor(&c);
  const size_t rowsBefore = c.rows().size();
  // Makes sure that the point near the bottom edge lies below the last row. Otherwise the double
  // click would hit a row and the test would prove nothing.
  ASSERT_EQ(c.objectAt(IPoint(5, c.size().height() - 3)), nullptr);
  clickAt(c, 5, c.size().height() - 3, ORX_BUTTON_LEFT, 2);
  EXPECT_EQ(recorder.enters, 0);
  // The Enter key afterwards is a key, not the click's column action.
  c.setCursor(c.rows()[0]);
  // Enter on the expanded root collapses it, so the number of rows changes. The double click on
  // its name further down expands it again, which brings the count back to rowsBefore.
  monitortest::press(c.handle(), VK_RETURN);
  EXPECT_EQ(recorder.enters, 1);
  EXPECT_NE(c.rows().size(), rowsBefore);
  // Over a row the double click arrives.
  const IPoint name = insideCell(c, c.rows()[0], c.nameColumn());
  clickAt(c, name.x(), name.y(), ORX_BUTTON_LEFT, 2);
  EXPECT_EQ(recorder.enters, 2);
  EXPECT_EQ(c.rows().size(), rowsBefore);
  // The recorder is local and the container outlives it, so it has to be detached before it goes
  // out of scope.
  recorder.stopHandlingEventsFor(&c);
}

// A right click at the middle of ROW's name cell, or at the container's
// bottom edge without a row; the menus shown are recorded.
std::vector<std::vector<unsigned long>> rightClick(MonitorContainer &c, IContainerObject *row) {
  // Returns one list of item IDs for each menu that was shown, so an empty result means that none
  // appeared. The script hook points at the local menus object and is therefore removed before the
  // function returns.
  MenuScript menus;
  OrxSetModalScript(MenuScript::answer, &menus);
  const IPoint at =
      row != nullptr ? insideCell(c, row, c.nameColumn()) : IPoint(5, c.size().height() - 3);
  clickAt(c, at.x(), at.y(), ORX_BUTTON_RIGHT, 1);
  OrxSetModalScript(nullptr, nullptr);
  return menus.shown;
}

TEST_F(MonitorRows, ThePopUpMenuOffersWhatTheRowsAndTheWindowAllow) {
  ASSERT_TRUE(tkfake::loadScript("monnode 1 5 0 3 \"x\" \"1\" 1 0\n"
                                 "monnode 2 6 0 8 \"p\" \"0x10\" 1 0\n"
                                 "monnode 3 7 0 4 \"rec\" \"\" 0 1\n"
                                 "monnode 4 7 3 3 \"m\" \"2\" 1 0\n"));
  added(5);
  added(6);
  added(7);
  MonitorContainer &c = container();
  monitorRowsTheKinds->window->show();
  using P = MonitorContainer::PopupItem;
  struct Case {
    const char *name;
    int kind;
    unsigned row; // index into the rows
    std::vector<unsigned long> items;
  };
  // The rows are x, p, rec and m, numbered 0 to 3, as rec is shown expanded. Editing and
  // representation need a value, dereferencing a pointer, and deleting and disabling a monitor's
  // top row. So rec offers no edit, and its member m offers no delete.
  const std::vector<Case> cases = {
      {"a scalar monitor",
       MonitorWindowSite::programKind,
       0,
       {P::editItem, P::deleteItem, P::disableItem, P::representationItem}},
      {"a pointer monitor",
       MonitorWindowSite::programKind,
       1,
       {P::editItem, P::dereferenceItem, P::deleteItem, P::disableItem, P::representationItem}},
      {"a structure monitor", MonitorWindowSite::programKind, 2, {P::deleteItem, P::disableItem}},
      {"a member row", MonitorWindowSite::programKind, 3, {P::editItem, P::representationItem}},
      {"the locals offer no disabling",
       MonitorWindowSite::localsKind,
       0,
       {P::editItem, P::deleteItem, P::representationItem}},
      {"a popup adds the font",
       MonitorWindowSite::popupKind,
       2,
       {P::deleteItem, P::disableItem, P::fontItem}}};
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    monitorRowsTheKinds->window->kind = k.kind;
    // The row is not selected: the menu acts on it alone.
    const auto menus = rightClick(c, c.rows()[k.row]);
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0], k.items);
    ASSERT_EQ(c.selectedRecords().size(), 1u);
    EXPECT_EQ(c.selectedRecords()[0]->row(), c.rows()[k.row]);
  }
  monitorRowsTheKinds->window->kind = MonitorWindowSite::programKind;
}

TEST_F(MonitorRows, ThePopUpMenuOverTheSelectionActsOnAllOfItAndOverNoRowShowsNone) {
  ASSERT_TRUE(tkfake::loadScript("monnode 1 5 0 3 \"x\" \"1\" 1 0\n"
                                 "monnode 2 6 0 3 \"y\" \"2\" 1 0\n"));
  added(5);
  added(6);
  MonitorContainer &c = container();
  monitorRowsTheKinds->window->show();
  c.selectAll();
  // The row clicked is part of the selection, so the selection stays as it is and the menu covers
  // both monitors. A click over no row clears it instead, as the checks below show.
  const auto menus = rightClick(c, c.rows()[1]);
  ASSERT_EQ(menus.size(), 1u);
  using P = MonitorContainer::PopupItem;
  // Two records: no edit, one set of monitors for delete and disable.
  EXPECT_EQ(menus[0],
            (std::vector<unsigned long>{P::deleteItem, P::disableItem, P::representationItem}));
  EXPECT_EQ(c.selectedRecords().size(), 2u);
  EXPECT_EQ(c.selectedMonitors().size(), 2u);
  EXPECT_TRUE(rightClick(c, nullptr).empty());
  EXPECT_TRUE(c.selectedRecords().empty());
  // While a request is outstanding only a beep.
  control_->requestPending = 1;
  const DWORD beeps = OrxMessageBeepCount();
  EXPECT_TRUE(rightClick(c, c.rows()[0]).empty());
  control_->requestPending = 0;
  EXPECT_EQ(OrxMessageBeepCount(), beeps + 1);
}

TEST_F(MonitorRows, TheElementRangePagesToTheChosenFirstElement) {
  ASSERT_TRUE(tkfake::loadScript(array(5, 1, 0, 60)));
  added(5);
  MonitorItem &root = container().firstMonitor()->root();
  ASSERT_EQ(root.shownCount(), 50);
  EXPECT_TRUE(root.hasMoreElementsThanShown());
  control_->dialogManager_ = fakes::makeDialogManager(control_->services());
  // Cancelled: nothing changes.
  fakes::settings().numberEntryAnswer = 0;
  // The answer 0 stands for a cancelled dialog. The call carries 60, the size of the array, so the
  // elements not among the 50 shown can be chosen too.
  root.showElementRange();
  EXPECT_TRUE(fakes::called("openNumberEntryDialog(1,1,60,1)"));
  EXPECT_EQ(root.firstElement(), 1);
  EXPECT_EQ(root.shownCount(), 50);
  fakes::settings().numberEntryAnswer = 55;
  root.showElementRange();
  // Starting at 55, the elements up to 60 are six rows, and with the root seven. The limit of 50
  // does not matter here, since the array ends first.
  EXPECT_EQ(root.firstElement(), 55);
  const std::vector<std::string> rows = shown();
  ASSERT_EQ(rows.size(), 7u);
  EXPECT_EQ(rows[1], "    [55]|550       ");
  EXPECT_EQ(rows[6], "    [60]|600       ");
  // The settings are shared by the fakes, so the answer is put back for the tests that follow.
  fakes::settings().numberEntryAnswer = 0;
  control_->dialogManager_.reset();
}

TEST_F(MonitorRows, ARevealedMonitorIsScrolledIntoViewWithItsTopRow) {
  std::string script;
  // Forty scalar monitors, 5 to 44, each with a node of the same number, are enough rows to
  // overfill the window. The array for monitor 45 uses the nodes 100 to 103.
  for (unsigned id = 5; id < 45; ++id)
    script += "monnode " + std::to_string(id) + " " + std::to_string(id) + " 0 3 \"v" +
              std::to_string(id) + "\" \"1\" 1 0\n";
  ASSERT_TRUE(tkfake::loadScript(script + array(45, 100, 0, 3, "shown")));
  for (unsigned id = 5; id < 45; ++id)
    added(id);
  MonitorContainer &c = container();
  monitorRowsTheKinds->window->show();
  // Scrolls far past the top, where the offset stops at 0. From there the new monitor at the end
  // is out of view, so a later offset above 0 can only come from revealing it.
  c.scrollVertically(-100000);
  ASSERT_EQ(c.scrollOffset(), 0);
  // Monitor 44 is the last one, so the monitor anchored to it becomes the new last entry, which
  // the loop below walks to.
  model_->prepareInPlace(monitorRowsTheKinds->window.get(), model_->findEntry(44), true);
  ASSERT_TRUE(tkfake::loadScript("once dbs_mon_get_next_changed 0 45 16384\n"
                                 "once dbs_mon_get_next_changed 0 0 0\n"
                                 "once dbs_mon_get_type_flags 0 1\n"));
  model_->applyChanges();
  MonitorContainerEntry *last = c.firstMonitor();
  while (c.nextMonitor(last) != nullptr)
    last = c.nextMonitor(last);
  const IRectangle visible = c.visibleRect();
  const IRectangle top = c.objectRect(last->root().row());
  const IRectangle bottom = c.objectRect(last->root().lastDescendant()->row());
  EXPECT_GT(c.scrollOffset(), 0);
  // Both ends are checked: the top row may not lie above the visible area and the last element may
  // not lie below it. Scrolling just the top row into view would leave the elements under the
  // lower edge.
  EXPECT_GE(top.minPoint().y(), visible.minPoint().y());
  EXPECT_LE(bottom.maxPoint().y(), visible.maxPoint().y());
}

} // namespace
