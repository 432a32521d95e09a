// The threads tree of the session window over scripted thread change walks.
#include "capability_script.hpp"
#include "model_fixture.hpp"
#include "services/error_reporting.hpp"
#include "session/session_threads_container.hpp"

#include <iframe.hpp>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

// Feeds the threads tree scripted walks of thread changes, one Change for each reported thread,
// and compares all its rows with the expected texts. ThreadsTree::make builds a tree and keeps its
// capability answers in script_; walk puts these in front of the changes and runs updateThreads,
// so make has to come first. Process rows are added separately by addProcess, and threads go under
// the row of process 3 or, without one, to the top level. The later tests cover selection,
// freezing and the menu items left out.
struct Change {
  uint32_t id;
  // 1 is an ended thread, 2 a new one and 4 a changed one.
  int change;
  // Enablement 0 is a thawed thread and 1 a frozen one.
  int enablement, state;
  // -1 means there is no number; its row is still there, but shows no value.
  int32_t number;
};

class ThreadsTree : public ModelTest {
protected:
  std::unique_ptr<SessionThreadsContainer> make(bool sorting, bool canFreeze) {
    std::map<std::string, uint32_t> words;
    if (canFreeze)
      words["cms_fct_run_options"] = 1u << 31;
    // Bit 31 of the run options is the freeze capability. The process id answer is part of every
    // later walk, so all threads belong to process 3.
    script_ = capabilityWords(words) + "answer dbs_get_process_id 0 3\n";
    return std::make_unique<SessionThreadsContainer>(&frame_, &frame_, "Threads", sorting,
                                                     control_->services());
  }
  // The walk answers each thread's information once, in walk order.
  void walk(SessionThreadsContainer &tree, const std::vector<Change> &changes) {
    std::string script = script_;
    // Changes and information are answers to two different calls, so each has its own list in the
    // same order. Change {5, 2, 0, 0, 12} yields "once dbs_thrd_get_next_changed 0 5 2" and "once
    // dbs_thrd_get_info 0 0 0 0 12". An empty list leaves just the closing 0, a walk without
    // changes.
    for (const Change &c : changes)
      script += "once dbs_thrd_get_next_changed 0 " + std::to_string(c.id) + " " +
                std::to_string(c.change) + "\n";
    script += "once dbs_thrd_get_next_changed 0 0 0\n";
    for (const Change &c : changes)
      script += "once dbs_thrd_get_info 0 " + std::to_string(c.enablement) + " " +
                std::to_string(c.state) + " 0 " + std::to_string(c.number) + "\n";
    ASSERT_TRUE(tkfake::loadScript(script));
    tree.updateThreads();
  }
  void addProcess(SessionThreadsContainer &tree, uint32_t id, const std::string &name,
                  int state = 0) {
    ASSERT_TRUE(tkfake::loadScript("once dbs_process_activelist_info 0 7 " + std::to_string(state) +
                                   " \"" + name + "\"\n"));
    // The active list supplies only the word 7, the state and the name; the id comes from the
    // caller and is what the row is later found and sorted by.
    tree.ensureProcessRow(id);
  }
  // Every row, depth-first, indented by level, "~" before rows showing no
  // value.
  static std::vector<std::string> rows(SessionThreadsContainer &tree) {
    std::vector<std::string> out;
    std::function<void(IContainerObject *, int)> visit = [&](IContainerObject *parent, int depth) {
      // Descends into every child without asking whether the row is collapsed, so rows the user
      // would not see are compared too.
      for (IContainerObject *child : tree.childObjects(parent)) {
        out.push_back(std::string(depth * 2, ' ') + (child->showsNoValue() ? "~" : "") +
                      child->iconText());
        visit(child, depth + 1);
      }
    };
    visit(nullptr, 0);
    return out;
  }
  static std::string text(int number) { return resourceText(number); }

  IFrameWindow frame_{ISize(300, 200)};
  std::string script_;
};

std::vector<std::string> threadRows(uint32_t id, const std::string &state,
                                    const std::string &enablement, int32_t number,
                                    bool noValueState = false, bool noValueNumber = false) {
  // The texts as they stand under a process row: the thread one level in, its details two. An
  // empty ENABLEMENT leaves that row out, as for a tree without the freeze capability. A number
  // without value keeps its text, so -1 appears as "-1" after the "~" and the label.
  std::vector<std::string> out{"  " + resourceText(17110) + std::to_string(id),
                               "    " + std::string(noValueState ? "~" : "") + state};
  if (!enablement.empty())
    out.push_back("    " + enablement);
  out.push_back("    " + std::string(noValueNumber ? "~" : "") + resourceText(17109) +
                std::to_string(number));
  return out;
}

std::vector<std::string> join(std::vector<std::vector<std::string>> parts) {
  std::vector<std::string> out;
  for (auto &part : parts)
    out.insert(out.end(), part.begin(), part.end());
  return out;
}

// A missing text would be empty in the tree and in the expected rows alike, and the comparisons
// would pass without proving anything.
TEST_F(ThreadsTree, TextsAreResources) {
  // The rows below compare against these texts: they must exist.
  for (int number : {17102, 17103, 17105, 17108, 17109, 17110, 17113})
    EXPECT_FALSE(text(number).empty()) << number;
}

TEST_F(ThreadsTree, ChangeWalks) {
  // The cases use state 0 for the first text, 3 for the second and 4 for the third; only state 4
  // is marked as showing no value.
  const std::string stopped = text(17105), other = text(17108), active = text(17113);
  const std::string thawed = text(17102), frozen = text(17103);
  struct Case {
    const char *what;
    bool canFreeze;
    std::vector<Change> before, walk;
    std::vector<std::string> expected;
  };
  // In the case of a thread reported new twice, the second report carries enablement 1, state 3
  // and number 99, yet the old rows stay. Only change 4 rewrites them.
  const Case cases[] = {
      {"a new thread gets state, enablement and number rows",
       true,
       {},
       {{5, 2, 0, 0, 12}},
       join({{"PROG"}, threadRows(5, stopped, thawed, 12)})},
      {"without freeze capability no enablement row",
       false,
       {},
       {{5, 2, 1, 0, 12}},
       join({{"PROG"}, threadRows(5, stopped, "", 12)})},
      {"a thread reported new while it has a row gets no second row",
       true,
       {{5, 2, 0, 0, 12}},
       {{5, 2, 1, 3, 99}},
       join({{"PROG"}, threadRows(5, stopped, thawed, 12)})},
      {"a change updates state, enablement and number",
       true,
       {{5, 2, 0, 0, 12}},
       {{5, 4, 1, 3, 13}},
       join({{"PROG"}, threadRows(5, other, frozen, 13)})},
      {"state 4 and number -1 show no value",
       true,
       {},
       {{5, 2, 0, 4, -1}},
       join({{"PROG"}, threadRows(5, active, thawed, -1, true, true)})},
      {"a later real number clears the mark",
       true,
       {{5, 2, 0, 4, -1}},
       {{5, 4, 0, 0, 8}},
       join({{"PROG"}, threadRows(5, stopped, thawed, 8)})},
      {"an ended thread goes with its rows",
       true,
       {{5, 2, 0, 0, 1}, {6, 2, 0, 0, 2}},
       {{5, 1, 0, 0, 0}},
       join({{"PROG"}, threadRows(6, stopped, thawed, 2)})},
      {"an ended thread without a row removes nothing",
       true,
       {{6, 2, 0, 0, 2}},
       {{9, 1, 0, 0, 0}},
       join({{"PROG"}, threadRows(6, stopped, thawed, 2)})},
      {"a change for a thread without a row adds nothing", true, {}, {{9, 4, 0, 0, 0}}, {"PROG"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // A new tree for each case, so that rows of one cannot satisfy the next.
    auto tree = make(true, c.canFreeze);
    addProcess(*tree, 3, "PROG");
    walk(*tree, c.before);
    walk(*tree, c.walk);
    EXPECT_EQ(rows(*tree), c.expected);
    // Refreshing must be on again after a walk, including one that changed nothing.
    EXPECT_FALSE(tree->isRefreshOff());
  }
  EXPECT_TRUE(boxes().empty());
}

TEST_F(ThreadsTree, SortingOnOrdersNumericallyOffKeepsInsertionOrder) {
  const std::string stopped = text(17105), thawed = text(17102);
  for (bool sorting : {true, false}) {
    SCOPED_TRACE(sorting ? "sorting on" : "sorting off");
    auto tree = make(sorting, true);
    addProcess(*tree, 10, "TEN");
    addProcess(*tree, 3, "PROG");
    addProcess(*tree, 2, "TWO");
    // Reported as 10, then 2, so the two orders differ. Sorted as text, "10" would precede "2" and
    // TEN would precede TWO; the expected rows follow the ids instead. The thread numbers run
    // against the ids, so sorting by them would show as well.
    walk(*tree, {{10, 2, 0, 0, 1}, {2, 2, 0, 0, 2}});
    const std::vector<std::string> expected = sorting ? join({{"TWO"},
                                                              {"PROG"},
                                                              threadRows(2, stopped, thawed, 2),
                                                              threadRows(10, stopped, thawed, 1),
                                                              {"TEN"}})
                                                      : join({{"TEN"},
                                                              {"PROG"},
                                                              threadRows(10, stopped, thawed, 1),
                                                              threadRows(2, stopped, thawed, 2),
                                                              {"TWO"}});
    EXPECT_EQ(rows(*tree), expected);
  }
}

TEST_F(ThreadsTree, AnEndedThreadWithoutARowStillResorts) {
  auto tree = make(true, false);
  addProcess(*tree, 10, "TEN");
  addProcess(*tree, 2, "TWO");
  // Adding process rows does not sort them, even in a sorting tree: they stand in the order they
  // were added until a walk.
  ASSERT_EQ(rows(*tree), (std::vector<std::string>{"TEN", "TWO"}));
  // Thread 9 has no row to remove, so the sort is the only effect: process 2 moves ahead of
  // process 10.
  walk(*tree, {{9, 1, 0, 0, 0}});
  EXPECT_EQ(rows(*tree), (std::vector<std::string>{"TWO", "TEN"}));
}

TEST_F(ThreadsTree, RemovingTheThreadRowsKeepsTheProcessRows) {
  for (bool underProcess : {true, false}) {
    SCOPED_TRACE(underProcess ? "under the process" : "top level");
    auto tree = make(true, false);
    if (underProcess)
      addProcess(*tree, 3, "PROG");
    addProcess(*tree, 10, "TEN");
    // Without a PROG row, threads 1 and 4 stand at the top level next to TEN, where
    // removeThreadRows has to tell them from the process row.
    walk(*tree, {{1, 2, 0, 0, 1}, {4, 2, 0, 0, 2}});
    // Process 0 finds the thread wherever it stands, which suits both rounds of the loop.
    ASSERT_NE(tree->findThreadRow(4, 0), nullptr);
    tree->removeThreadRows();
    EXPECT_EQ(rows(*tree), underProcess ? (std::vector<std::string>{"PROG", "TEN"})
                                        : (std::vector<std::string>{"TEN"}));
    EXPECT_EQ(tree->findThreadRow(1, 0), nullptr);
    EXPECT_EQ(tree->findThreadRow(4, 0), nullptr);
    EXPECT_FALSE(tree->isRefreshOff());
    // The next session's threads come back with its changes.
    walk(*tree, {{1, 2, 0, 0, 5}});
    EXPECT_NE(tree->findThreadRow(1, 0), nullptr);
  }
}

TEST_F(ThreadsTree, HundredsOfThreadsComeAndGoSortedWithoutDuplicates) {
  // Under the process row and, with no row for the process, at the top.
  for (bool underProcess : {true, false}) {
    SCOPED_TRACE(underProcess ? "under the process" : "top level");
    auto tree = make(true, false);
    if (underProcess)
      addProcess(*tree, 3, "PROG");
    std::vector<uint32_t> ids;
    // The ids are the multiples of 7 from 7 to 2100, whose lengths run from one to four digits, so
    // numeric and text order differ.
    for (uint32_t id = 1; id <= 300; ++id)
      ids.push_back(id * 7);
    // The fixed seed gives the same order on each run with the same standard library, so a failure
    // can be repeated.
    std::shuffle(ids.begin(), ids.end(), std::mt19937(2));
    std::vector<Change> changes;
    for (uint32_t id : ids)
      changes.push_back({id, 2, 0, 0, static_cast<int32_t>(id)});
    walk(*tree, changes);
    // Every third ends; the others are reported new again.
    changes.clear();
    // A std::set keeps its ids in ascending order, which is the order the sorted tree must show.
    std::set<uint32_t> left;
    for (size_t i = 0; i < ids.size(); ++i) {
      // Of the 300 threads, 100 end and 200 are reported new although they have rows. A second row
      // for one of them would make the lists differ.
      changes.push_back({ids[i], i % 3 == 0 ? 1 : 2, 0, 0, static_cast<int32_t>(ids[i])});
      if (i % 3 != 0)
        left.insert(ids[i]);
    }
    walk(*tree, changes);
    std::vector<std::string> expected;
    if (underProcess)
      expected.push_back("PROG");
    const std::string indent = underProcess ? "  " : "";
    for (uint32_t id : left) {
      // Each thread has three rows, itself, its state and its number, because this tree was made
      // without the freeze capability.
      expected.push_back(indent + text(17110) + std::to_string(id));
      expected.push_back(indent + "  " + text(17105));
      expected.push_back(indent + "  " + text(17109) + std::to_string(id));
      ThreadRow *row = tree->findThreadRow(id, 0);
      ASSERT_NE(row, nullptr);
      EXPECT_EQ(row->threadId(), id);
    }
    EXPECT_EQ(rows(*tree), expected);
    // Index 0 is divisible by 3, so this thread is among those that ended.
    EXPECT_EQ(tree->findThreadRow(ids[0], 0), nullptr);
  }
}

TEST_F(ThreadsTree, ProcessRowsComeOnceFromTheActiveList) {
  auto tree = make(true, false);
  addProcess(*tree, 4, "FOUR", 2);
  ProcessRow *row = tree->findProcessRow(4);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->word(), 7u);
  EXPECT_EQ(row->state(), 2);
  // Counted after the row exists. The second ensureProcessRow must return the same row without
  // reading the active list again.
  const size_t reads = callCount("dbs_process_activelist_info(");
  EXPECT_EQ(tree->ensureProcessRow(4), row);
  EXPECT_EQ(callCount("dbs_process_activelist_info("), reads);
  EXPECT_EQ(tree->findProcessRow(5), nullptr);
}

TEST_F(ThreadsTree, Selection) {
  auto tree = make(true, true);
  addProcess(*tree, 3, "PROG");
  walk(*tree, {{5, 2, 1, 0, 1}, {6, 2, 0, 0, 2}});
  ProcessRow *process = tree->findProcessRow(3);
  ThreadRow *five = tree->findThreadRow(5, 3);
  ASSERT_NE(five, nullptr);
  // The process given need not match: 0 and 99, for which there is no process row, both lead to
  // the thread under process 3.
  EXPECT_EQ(tree->findThreadRow(6, 0), tree->findThreadRow(6, 3));
  EXPECT_EQ(tree->findThreadRow(6, 99), tree->findThreadRow(6, 3));

  EXPECT_EQ(tree->selectedThreadId(), 0u);
  tree->selectFirstRow();
  EXPECT_EQ(tree->selectedProcessRow(), process);
  EXPECT_EQ(tree->selectedThreadId(), 0u);
  // The cursor is on a process row, so no thread is selected and the first thread of the tree is
  // taken.
  EXPECT_EQ(tree->selectedOrFirstThreadId(), 5u);

  const std::vector<IContainerObject *> children = tree->childObjects(five);
  ASSERT_EQ(children.size(), 3u);
  for (IContainerObject *child : children) {
    // A cursor on a detail row counts as being on its thread. The process row above does not count
    // as selected.
    tree->setCursor(child);
    EXPECT_EQ(tree->selectedThreadRow(), five);
    EXPECT_EQ(tree->selectedProcessRow(), nullptr);
    EXPECT_EQ(tree->selectedThreadEnablement(), 1);
  }
  tree->setCursor(tree->findThreadRow(6, 3));
  EXPECT_EQ(tree->selectedThreadId(), 6u);
  EXPECT_EQ(tree->selectedThreadEnablement(), 0);
  EXPECT_TRUE(boxes().empty());
}

TEST_F(ThreadsTree, TheEnablementToggleFreezesAThawedThreadAndThawsAFrozenOne) {
  auto tree = make(true, true);
  addProcess(*tree, 3, "PROG");
  walk(*tree, {{5, 2, 0, 0, 1}, {6, 2, 1, 0, 2}});
  // The last child is the thread's number row, so this toggle starts from a detail row and the
  // next one from the thread row itself.
  tree->setCursor(tree->childObjects(tree->findThreadRow(5, 3)).back());
  tree->toggleSelectedThread();
  tree->setCursor(tree->findThreadRow(6, 3));
  tree->toggleSelectedThread();
  // The flag is the enablement wanted, the opposite of the present one: 1 freezes thread 5, 0
  // thaws thread 6.
  EXPECT_EQ(callCount("dba_thrd_set_enablement(handle=0, token=9, thread=5, flag=1)"), 1u);
  EXPECT_EQ(callCount("dba_thrd_set_enablement(handle=0, token=9, thread=6, flag=0)"), 1u);
  // The count over all calls makes sure that neither toggle sent a second request.
  EXPECT_EQ(callCount("dba_thrd_set_enablement("), 2u);
}

TEST_F(ThreadsTree, MenuItemsLeftOut) {
  using Items = std::vector<unsigned long>;
  struct Case {
    const char *what;
    std::map<std::string, uint32_t> words;
    uint8_t enablement;
    Items removed;
  };
  // These three window options together keep 1301, 1302 and 1304 in the menu; without them all
  // three are removed.
  const uint32_t windows = (1u << 29) | (1u << 30) | (1u << 31);
  const Case cases[] = {
      {"no freeze capability: neither 1802 nor 1803", {}, 0, {1802, 1803, 1302, 1301, 1304}},
      {"a thawed thread offers freezing",
       {{"cms_fct_run_options", 1u << 31}, {"cms_fct_windows_options", windows}},
       0,
       {1803}},
      {"a frozen thread offers thawing",
       {{"cms_fct_run_options", 1u << 31}, {"cms_fct_windows_options", windows}},
       1,
       {1802}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(tkfake::loadScript(capabilityWords(c.words)));
    // The lists are compared in order, so the expected items stand in the order in which they are
    // removed.
    EXPECT_EQ(SessionThreadsContainer::threadMenuRemovals(c.enablement), c.removed);
  }
  const uint32_t files = (1u << 23) | (1u << 24) | (1u << 25) | (1u << 27);
  ASSERT_TRUE(tkfake::loadScript(capabilityWords({{"cms_fct_file_options", files}})));
  // The state is the last argument. The current process, state 0, loses 1841; one in state 2 loses
  // 1842 instead.
  EXPECT_EQ(SessionThreadsContainer::processMenuRemovals(ProcessRow("P", 1, 0, 0)), Items{1841});
  EXPECT_EQ(SessionThreadsContainer::processMenuRemovals(ProcessRow("P", 1, 0, 2)), Items{1842});
  ASSERT_TRUE(tkfake::loadScript(capabilityWords()));
  EXPECT_EQ(SessionThreadsContainer::processMenuRemovals(ProcessRow("P", 1, 0, 2)),
            (Items{1841, 1844, 1842, 1843}));
}

} // namespace
