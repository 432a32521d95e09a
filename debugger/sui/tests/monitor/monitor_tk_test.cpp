// The monitor binding on the fake toolkit: what each request sends and
// waits for, the ambiguous-context choice of an open, and the fatal
// message of a refused call.
#include "ambiguous_answer.hpp"
#include "bindings/monitor_tk.hpp"
#include "model/model_fixture.hpp"
#include "recording_session_services.hpp"

#include <ilistctl.hpp>
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Some node of the toolkit's tree: the fake only passes it on.
const tk_tree_node *const someNode = reinterpret_cast<const tk_tree_node *>(0x1000);

// Each test gets its own binding. It is built after the base set-up because it takes its services
// from control_, and tests that need other services build a second binding of their own.
class MonitorBinding : public ModelTest {
protected:
  void SetUp() override {
    ModelTest::SetUp();
    tk_ = std::make_unique<MonitorTK>(control_->services());
  }
  void TearDown() override {
    // The answers that tests register are locals of the test body and are gone by now, so the
    // pointer is dropped before the base teardown runs.
    OrxSetModalScript(nullptr, nullptr);
    // A test that provoked a fatal message has asked the message loop to end. Without this the
    // request would still stand when the next test starts.
    forgetProgramEnd();
    ModelTest::TearDown();
  }
  // The newest box is the one that counts. With no box shown the result is an empty string, so a
  // search for a location fails in the expectation instead of calling back() on an empty list.
  std::string lastBoxText() const {
    const auto list = boxes();
    return list.empty() ? std::string() : std::string(list.back().text);
  }
  std::unique_ptr<MonitorTK> tk_;
};

// The values can be traced into the recorded call: thread 12 arrives as word4, the location {2,
// 30, 1, 4} as part, line, view and word7, and the names M, P and F as text1 to text3. Changing a
// value here means changing the texts expected below.
MonitorTK::OpenRequest totalRequest(IWindow *owner) {
  MonitorTK::OpenRequest request;
  request.expression = "total";
  request.thread = 12;
  request.location = {2, 30, 1, 4};
  request.type = MONTYPE_POPUP;
  request.owner = owner;
  request.byNames = 1;
  request.moduleName = "M";
  request.partName = "P";
  request.fileName = "F";
  return request;
}

const std::string kAmbiguous = ambiguousScript("dba_mon_open");

TEST_F(MonitorBinding, AnAmbiguousOpenCancelledOpensNothing) {
  ASSERT_TRUE(tkfake::loadScript(kAmbiguous));
  // The dialog reports back through this object: shown counts its appearances and names collects
  // the contexts it offered. The script keeps the object's address, so it has to live until the
  // open returns.
  DialogAnswer cancel{2, 1, 0, {}};
  OrxSetModalScript(DialogAnswer::run, &cancel);
  EXPECT_EQ(tk_->openMonitor(totalRequest(nullptr)), 0);
  EXPECT_EQ(cancel.shown, 1);
  EXPECT_EQ(cancel.names, (std::vector<std::string>{"first", "second"}));
  // One open is the first attempt, the one that turned out ambiguous. A second would mean that
  // cancelling had been taken as a choice.
  EXPECT_EQ(callCount("dba_mon_open("), 1u);
  EXPECT_EQ(callCount("dbd_context_ambiguous(handle=0, token=52, part=2"), 1u);
}

TEST_F(MonitorBinding, AnAmbiguousOpenConfirmedOpensAgainInTheChosenContextWithoutNames) {
  ASSERT_TRUE(tkfake::loadScript(kAmbiguous));
  DialogAnswer ok{16010, 1, 0, {}};
  OrxSetModalScript(DialogAnswer::run, &ok);
  EXPECT_EQ(tk_->openMonitor(totalRequest(nullptr)), 1);
  // Both opens are matched with all their arguments, so each is counted on its own. Expression,
  // thread and location are repeated unchanged. The second differs in word9, which goes from 0 to
  // 78, in flag11, which goes from 1 to 0, and in the three names, which are emptied.
  EXPECT_EQ(callCount("dba_mon_open(handle=0, token=10, expression=\"total\", word4=12, part=2, "
                      "line=30, view=1, word7=4, byte8=0, word9=0, flag10=2, flag11=1, "
                      "text1=\"M\", text2=\"P\", text3=\"F\")"),
            1u);
  EXPECT_EQ(callCount("dba_mon_open(handle=0, token=10, expression=\"total\", word4=12, part=2, "
                      "line=30, view=1, word7=4, byte8=0, word9=78, flag10=2, flag11=0, "
                      "text1=\"\", text2=\"\", text3=\"\")"),
            1u)
      << ::testing::PrintToString(tkfake::calls());
}

TEST_F(MonitorBinding, AnOpenWithoutAnOwnerNeverShowsTheEnginesMessage) {
  ASSERT_TRUE(tkfake::loadScript("call dba_mon_open done=30\n"));
  // The message is planted while the reply is processed, so there is a text that could be shown
  // when the open fails. The hook captures this test and sits in shared settings, which is why it
  // is taken out again straight after the call.
  fakes::settings().onProcessReply = [this] { control_->setRequestMessage("no such name"); };
  EXPECT_EQ(tk_->openMonitor(totalRequest(nullptr)), 0);
  fakes::settings().onProcessReply = {};
  // Neither the engine's text nor a fatal message may appear. A reply of done=30 is an ordinary
  // failure that returns 0, unlike the rc=1 in the refusal test below, which is fatal.
  EXPECT_TRUE(boxes().empty());
}

TEST_F(MonitorBinding, RequestsSendTheirTokensAndArguments) {
  // One request and the exact call it must leave in the log, token and arguments included.
  struct Case {
    std::function<void(MonitorTK &)> call;
    const char *sent;
  };
  // The enable flag is sent inverted: setEnabled(5, false) gives flag=1 and setEnabled(5, true)
  // gives flag=0. Calls that take a node pointer send the id the engine reports for it, here 41,
  // not the pointer.
  const std::vector<Case> cases = {
      {[](MonitorTK &tk) { tk.closeMonitor(5); }, "dba_mon_close(handle=0, token=11, monitor=5)"},
      {[](MonitorTK &tk) { tk.setEnabled(5, false); },
       "dba_mon_set_enable(handle=0, token=13, monitor=5, flag=1)"},
      {[](MonitorTK &tk) { tk.setEnabled(5, true); },
       "dba_mon_set_enable(handle=0, token=13, monitor=5, flag=0)"},
      {[](MonitorTK &tk) { tk.openLocals(12); },
       "dba_mon_open_local_var(handle=0, token=37, thread=12, entry=0)"},
      {[](MonitorTK &tk) { tk.closeLocals(12); },
       "dba_mon_close_local_var(handle=0, token=38, thread=12, entry=0)"},
      {[](MonitorTK &tk) { tk.dereference(5, someNode); },
       "dba_mon_deref(handle=0, token=18, monitor=5, node=41, text=null, flag=0)"},
      {[](MonitorTK &tk) { tk.setValue(5, someNode, 3, "17"); },
       "dba_mon_set_value(handle=0, token=12, monitor=5, node=41, word=3, value=\"17\")"},
      // The place in the allowed list, never the number.
      {[](MonitorTK &tk) {
         // 6 stands first in {6, 9} and places count from one, so 1 is sent.
         tk.setNodeRepresentation(5, someNode, {6, 9}, 6);
       },
       "dba_mon_set_node_rep_type(handle=0, token=44, monitor=5, node=41, representation=1)"},
      {[](MonitorTK &tk) {
         // 9 stands second, so 2 is sent.
         tk.setNodeRepresentation(5, someNode, {6, 9}, 9);
       },
       "dba_mon_set_node_rep_type(handle=0, token=44, monitor=5, node=41, representation=2)"},
      {[](MonitorTK &tk) { tk.fetchItems(5, 41, 8, 10); },
       "dba_mon_get_subtree_items(handle=0, token=42, monitor=5, node=41, first=8, count=10)"},
      {[](MonitorTK &tk) { tk.dropItems(5, 41, 1, 3); },
       "dba_mon_delete_subtree_items(handle=0, token=43, monitor=5, node=41, first=1, count=3)"},
  };
  // An "answer" line serves every call of its name, so one line gives 41 to all the node requests.
  // The zeros for the changed monitors say that nothing changed, which ends a walk at its first
  // step.
  ASSERT_TRUE(tkfake::loadScript("answer dbs_tree_node_id_unused 0\n"
                                 "answer dbs_mon_get_tree_node_id 0 41\n"
                                 "answer dbs_mon_get_next_changed 0 0 0\n"));
  // The log is not cleared between cases. The expected texts all differ in name or arguments, so a
  // count of one can only come from the case's own call.
  for (const Case &c : cases) {
    c.call(*tk_);
    EXPECT_EQ(callCount(c.sent), 1u) << c.sent << "\n" << ::testing::PrintToString(tkfake::calls());
  }
  EXPECT_TRUE(boxes().empty());
}

TEST_F(MonitorBinding, ARepresentationTheNodeDoesNotAllowIsFatalAndSendsNothing) {
  ASSERT_TRUE(tkfake::loadScript("answer dbs_mon_get_tree_node_id 0 41\n"));
  // 7 is not in {6, 9}, so there is no place to send. The binding stops with its fatal message
  // before the request goes out.
  tk_->setNodeRepresentation(5, someNode, {6, 9}, 7);
  EXPECT_EQ(callCount("dba_mon_set_node_rep_type"), 0u);
  EXPECT_NE(lastBoxText().find("M3.18"), std::string::npos);
  // No node: nothing at all.
  tk_->setNodeRepresentation(5, nullptr, {6}, 6);
  // The one query belongs to the refused call above, which had asked for the node's id. The null
  // node added none, so it is turned away before the engine is asked anything.
  EXPECT_EQ(callCount("dbs_mon_get_tree_node_id"), 1u);
}

TEST_F(MonitorBinding, TheChangedMonitorWalkEndsWithZeroAndNoFlags) {
  // "once" lines are used up in order: the first call gets monitor 4 with flags 2048, the second
  // gets the zeros that end the walk.
  ASSERT_TRUE(tkfake::loadScript("once dbs_mon_get_next_changed 0 4 2048\n"
                                 "once dbs_mon_get_next_changed 0 0 0\n"));
  uint16_t next = 0, flags = 0;
  tk_->nextChanged(0, next, flags);
  EXPECT_EQ(next, 4);
  EXPECT_EQ(flags, 2048);
  // The walk goes on from the monitor just returned. The old 4 and 2048 are still in the
  // variables, so the zeros below show that the last step writes both outputs too.
  tk_->nextChanged(4, next, flags);
  EXPECT_EQ(next, 0);
  EXPECT_EQ(flags, 0);
  EXPECT_EQ(callCount("dbs_mon_get_next_changed(handle=0, monitor=4)"), 1u);
}

TEST_F(MonitorBinding, RefusedCallsAreFatalUnderTheirOwnLocation) {
  struct Case {
    const char *script;
    std::function<void(MonitorTK &)> call;
    const char *location;
  };
  // The locations end in a space so that "M3.1 " cannot be found inside "M3.13" or "M3.132".
  const std::vector<Case> cases = {
      {"call dba_mon_close rc=1\n", [](MonitorTK &tk) { tk.closeMonitor(5); }, "M3.1 "},
      {"call dba_mon_open_local_var done=9\n", [](MonitorTK &tk) { tk.openLocals(1); }, "M3.3 "},
      {"once dbs_mon_get_next_changed 3\n",
       [](MonitorTK &tk) {
         uint16_t n, f;
         tk.nextChanged(0, n, f);
       },
       "M3.6 "},
      {"once dbs_mon_get_type_flags 3\n", [](MonitorTK &tk) { tk.monitorType(5); }, "M3.7 "},
      {"once dbs_mon_get_expression 3\n", [](MonitorTK &tk) { tk.expression(5); }, "M3.13 "},
      {"once dbs_mon_get_partName 3\n", [](MonitorTK &tk) { tk.partName(5); }, "M3.132 "},
      {"call dba_mon_open rc=1\n", [](MonitorTK &tk) { tk.openMonitor(totalRequest(nullptr)); },
       "M3.33 "},
  };
  for (const Case &c : cases) {
    // Boxes of the previous case are dropped first, so a case that shows none fails instead of
    // matching an old text.
    OrxResetMessageBoxes();
    ASSERT_TRUE(tkfake::loadScript(c.script));
    c.call(*tk_);
    // The added space lets a location match even when it is the last thing in the text.
    EXPECT_NE((lastBoxText() + " ").find(c.location), std::string::npos)
        << c.location << " in " << lastBoxText();
    // The fatal message asked the loop to end: the next case starts afresh.
    forgetProgramEnd();
    drain();
  }
}

} // namespace

namespace {

TEST_F(MonitorBinding, TheNodeQueriesReadTheCachedTree) {
  // After the name and value come the current representation, the number of children and the
  // allowed representations: "a" has 2 current, no children and 1, 2 and 6 allowed.
  ASSERT_TRUE(tkfake::loadScript("monnode 100 5 0 4 \"rec\" \"\" 0 2\n"
                                 "monnode 101 5 100 3 \"a\" \"1\" 2 0 1 2 6\n"
                                 "monnode 102 5 100 8 \"p\" \"0x10\" 1 0\n"));
  tk_tree_node *root = tk_->root(5);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(tk_->nodeKind(root), 4);
  EXPECT_EQ(tk_->nodeId(root), 100u);
  EXPECT_EQ(tk_->itemCount(root), 2u);
  EXPECT_EQ(tk_->childCount(root), 2);
  // Items and children count from one: 1 is "a", 2 is "p", and 3, past the last, gives null.
  tk_tree_node *a = tk_->nthItem(root, 1);
  EXPECT_EQ(tk_->nodeName(a), "a");
  uint32_t representation = 0;
  EXPECT_EQ(tk_->valueAndRepresentation(a, representation), "1");
  EXPECT_EQ(representation, 2u);
  const MonitorTK::RepresentationInfo info = tk_->representationInfo(5, a);
  EXPECT_EQ(info.allowed, (std::vector<uint32_t>{1, 2, 6}));
  EXPECT_EQ(info.current, 2u);
  EXPECT_EQ(tk_->nodeKind(tk_->nthChild(root, 2)), 8);
  EXPECT_EQ(tk_->nthItem(root, 3), nullptr);
  // A new value for the same node, in place.
  ASSERT_TRUE(tkfake::loadScript("monnode 101 5 100 3 \"a\" \"7\" 2 0 1 2 6\n"));
  // The pointer taken before the reload is used again on purpose. An update must change the node
  // where it stands, since callers hold on to it, and the child count below shows that no second
  // node 101 was added.
  EXPECT_EQ(tk_->valueAndRepresentation(a, representation), "7");
  EXPECT_EQ(tk_->childCount(root), 2);
  EXPECT_TRUE(boxes().empty());
}

TEST_F(MonitorBinding, TheRequestsGoThroughTheServicesItIsMadeWith) {
  // Declared before the binding, which goes on using it: the reply code set after construction
  // still takes effect. It must therefore outlive the binding.
  RecordingSessionServices services;
  services.handle = 4;
  MonitorTK binding(services);
  services.replyCode = 7;
  // The reply code is handed back to the caller as it came, and the handle in the logged call is
  // the 4 of these services, not the control's 0.
  EXPECT_EQ(binding.closeMonitor(5), 7);
  EXPECT_EQ(callCount("dba_mon_close(handle=4, token=11, monitor=5)"), 1u);
  EXPECT_EQ(services.calls(), std::vector<std::string>{"waitForEngineReply(11,apply,message)"});
  // A subtree's items are fetched and dropped without the changes being applied.
  services.clearCalls();
  services.replyCode = 0;
  ASSERT_TRUE(tkfake::loadScript("answer dbs_mon_get_next_changed 0 0 0\n"));
  binding.fetchItems(5, 100, 1, 2);
  binding.dropItems(5, 100, 1, 2);
  EXPECT_EQ(services.calls(),
            (std::vector<std::string>{
                "waitForEngineReply(" + std::to_string(MonitorTK::fetchToken) + ",keep,message)",
                "waitForEngineReply(" + std::to_string(MonitorTK::dropToken) + ",keep,message)"}));
  EXPECT_TRUE(boxes().empty());
}

} // namespace
