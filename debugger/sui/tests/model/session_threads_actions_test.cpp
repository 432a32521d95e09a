// What the user does on the threads tree: the process rows' switch and
// detach commands, the rows' pop-up menus and default actions.
#include "capability_script.hpp"
#include "control/control_object.hpp"
#include "menu_script.hpp"
#include "model_fixture.hpp"
#include "services/event_records.hpp"
#include "services/ui_events.hpp"
#include "session/session_threads_container.hpp"

#include <iframe.hpp>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Triggers the threads tree's commands, default actions and pop-up menus and checks what comes
// out. Switch and detach commands arrive as events posted to the control object, and posted and
// postedDetach take them from its message queue. Menus are recorded by a MenuScript that stands in
// for the user while it is installed. Capability words decide which menu items remain, so they are
// loaded before a menu is shown.
class ThreadsActions : public ModelTest {
protected:
  void SetUp() override {
    ModelTest::SetUp();
    tree_ = std::make_unique<SessionThreadsContainer>(&frame_, &frame_, "Threads", true,
                                                      control_->services());
  }
  void load(const std::map<std::string, uint32_t> &words, const std::string &more = "") {
    ASSERT_TRUE(
        tkfake::loadScript(capabilityWords(words) + "answer dbs_get_process_id 0 3\n" + more));
  }
  // State 0 is the current process; with state 1 the process can be switched to. Once a row for ID
  // exists, ensureProcessRow returns it as it is, and STATE has no effect.
  ProcessRow *addProcess(uint32_t id, int state) {
    EXPECT_TRUE(tkfake::loadScript("once dbs_process_activelist_info 0 7 " + std::to_string(state) +
                                   " \"P" + std::to_string(id) + "\"\n"));
    return tree_->ensureProcessRow(id);
  }
  // The event of NUMBER posted to the control object: its two parameters.
  bool posted(unsigned number, unsigned long &first, unsigned long &second) {
    MSG m;
    // NUMBER is both ends of the filter, so other events stay in the queue. PM_REMOVE takes the
    // event out, so a second call finds only a newer one. Without an event both outputs keep their
    // values.
    if (!PeekMessageA(&m, control_->handle(), number, number, PM_REMOVE))
      return false;
    first = m.wParam;
    second = static_cast<unsigned long>(m.lParam);
    return true;
  }
  std::unique_ptr<DetachRecord> postedDetach() {
    unsigned long first = 0, second = 0;
    if (!posted(UIEV_DETACH_PROCESS, first, second))
      return nullptr;
    EXPECT_EQ(second, 0u);
    // The event's first parameter is the address of a record on the heap that its receiver has to
    // delete. The unique_ptr takes over that duty.
    return std::unique_ptr<DetachRecord>(reinterpret_cast<DetachRecord *>(first));
  }

  IFrameWindow frame_{ISize(300, 200)};
  std::unique_ptr<SessionThreadsContainer> tree_;
};

TEST_F(ThreadsActions, DetachCommandsCarryTheActionAndWhetherOthersRemain) {
  ProcessRow *first = addProcess(3, 0);
  struct Case {
    unsigned long command;
    uint8_t action;
  };
  // Commands 1842, 1843 and 1844 carry the actions 1, 0 and 2, so the action cannot be worked out
  // from the command's order.
  for (const Case c : {Case{1842, 1}, Case{1843, 0}, Case{1844, 2}}) {
    SCOPED_TRACE(c.command);
    tree_->setCursor(first);
    EXPECT_TRUE(tree_->runCommand(c.command));
    std::unique_ptr<DetachRecord> record = postedDetach();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->processId, 3u);
    EXPECT_EQ(record->action, c.action);
    EXPECT_EQ(record->othersRemain, 0) << "the only process";
  }
  ProcessRow *second = addProcess(9, 1);
  // This call is given its row, so the cursor need not be moved from process 3. Process 3 still
  // has a row, which is why othersRemain becomes 1.
  tree_->processRowCommand(*second, 1843);
  std::unique_ptr<DetachRecord> record = postedDetach();
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->processId, 9u);
  EXPECT_EQ(record->othersRemain, 1);
}

TEST_F(ThreadsActions, SwitchAndDetachNeedACursoredProcessRowAndNoOutstandingRequest) {
  ProcessRow *process = addProcess(12, 1);
  unsigned long first = 0, second = 0;
  // The command counts as handled even though there is no row to act on, so only the missing event
  // shows that nothing happened.
  EXPECT_TRUE(tree_->runCommand(1841));
  EXPECT_FALSE(posted(UIEV_SWITCH_PROCESS, first, second)) << "no row cursored";
  tree_->setCursor(process);
  control_->requestPending = 1;
  const DWORD beeps = OrxMessageBeepCount();
  EXPECT_TRUE(tree_->runCommand(1841));
  tree_->openSelectedRow();
  // One beep comes from the command and one from the default action.
  EXPECT_EQ(OrxMessageBeepCount(), beeps + 2);
  EXPECT_FALSE(posted(UIEV_SWITCH_PROCESS, first, second));
  control_->requestPending = 0;
  EXPECT_TRUE(tree_->runCommand(1841));
  ASSERT_TRUE(posted(UIEV_SWITCH_PROCESS, first, second));
  EXPECT_EQ(first, 12u);
  // The process row's default action switches too.
  tree_->openSelectedRow();
  ASSERT_TRUE(posted(UIEV_SWITCH_PROCESS, first, second));
  EXPECT_EQ(first, 12u);
  EXPECT_EQ(second, 0u);
  EXPECT_FALSE(tree_->runCommand(1105)) << "not a command of the tree's menus";
}

TEST_F(ThreadsActions, TheMenusLeaveOutWhatTheEngineAndTheRowDoNotOffer) {
  struct Case {
    const char *what;
    std::map<std::string, uint32_t> words;
    int state;
    std::vector<unsigned long> items;
  };
  // With all four bits set, only the row's state decides: the current process offers 1842 and not
  // 1841, any other the reverse. Without them only 1845 is left.
  const uint32_t allFileOptions = (1u << 23) | (1u << 24) | (1u << 25) | (1u << 27);
  const Case cases[] = {
      {"the current process with every option",
       {{"cms_fct_file_options", allFileOptions}},
       0,
       {1842, 1843, 1844, 1845}},
      {"another process can be switched to",
       {{"cms_fct_file_options", allFileOptions}},
       1,
       {1841, 1843, 1844, 1845}},
      {"no detach options, no attach", {}, 1, {1845}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    load(c.words);
    // The row of the previous case has to go first, or ensureProcessRow would return it with its
    // old state.
    IContainerObject *old = tree_->findProcessRow(5);
    if (old != nullptr)
      tree_->removeObject(old);
    ProcessRow *row = addProcess(5, c.state);
    // addProcess has loaded a script of its own, so the capability words are loaded again before
    // the menu asks for them.
    load(c.words);
    MenuScript menus;
    OrxSetModalScript(&MenuScript::answer, &menus);
    tree_->showRowMenu(row, IPoint(5, 5));
    // Taken out before the checks, because menus lives only for this round of the loop. An
    // assertion that fails below would otherwise leave its address installed.
    OrxSetModalScript(nullptr, nullptr);
    ASSERT_EQ(menus.shown.size(), 1u);
    EXPECT_EQ(menus.shown[0], c.items);
    EXPECT_EQ(tree_->cursoredObject(), row);
  }
}

TEST_F(ThreadsActions, TheThreadMenuOffersFreezeOrThawByTheThreadsEnablement) {
  const std::map<std::string, uint32_t> freeze{{"cms_fct_run_options", 1u << 31}};
  load(freeze, "once dbs_thrd_get_next_changed 0 5 2\n"
               "once dbs_thrd_get_next_changed 0 0 0\n"
               "once dbs_thrd_get_info 0 1 0 0 12\n");
  addProcess(3, 0);
  // The first value of the thread's information is its enablement. With 1 the thread is frozen,
  // and the menu offers 1803 rather than 1802.
  load(freeze, "once dbs_thrd_get_next_changed 0 5 2\n"
               "once dbs_thrd_get_next_changed 0 0 0\n"
               "once dbs_thrd_get_info 0 1 0 0 12\n");
  tree_->updateThreads();
  ThreadRow *thread = tree_->findThreadRow(5, 3);
  ASSERT_NE(thread, nullptr);
  load(freeze);
  MenuScript menus;
  OrxSetModalScript(&MenuScript::answer, &menus);
  tree_->showRowMenu(thread, IPoint(5, 5));
  // A state row has no menu.
  tree_->showRowMenu(static_cast<ThreadsContainerRow *>(tree_->childObjects(thread).front()),
                     IPoint(5, 5));
  OrxSetModalScript(nullptr, nullptr);
  // Two menus were asked for, but only the thread row's was shown.
  ASSERT_EQ(menus.shown.size(), 1u);
  EXPECT_EQ(menus.shown[0], (std::vector<unsigned long>{1803})) << "a frozen thread thaws";
  EXPECT_EQ(tree_->selectedThreadId(), 5u);
}

} // namespace
