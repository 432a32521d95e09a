// The dereference request through the session's dispatcher: a pointer node
// of a monitor becomes a new monitor of what it points to, made at the first
// monitor's place over a scripted table and evaluator.
#include "answered_requests.hpp"
#include "change_item_fakes.hpp"
#include "codec/epdc_constants.hpp"
#include "epdc_request_builder.hpp"
#include "eval/evaluated_expression.hpp"
#include "model/monitors/epdc_monitor.hpp"
#include "model/monitors/epdc_monitor_table.hpp"
#include "model/program/epdc_program.hpp"
#include "model/threads/epdc_thread.hpp"
#include "model_fixture.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A node that answers the expression of what it points to.
class Pointer_Node : public Item_Node {
public:
  // The base node gets the fixed value text "0x10"; the tests compare only the pointee text, never
  // this value.
  Pointer_Node(uint32_t identifier, const char *name, const char *pointee)
      : Item_Node(identifier, name, "0x10"), pointee_(pointee) {}
  // Writes the pointee text into the caller's string and hands the same string back. Dereferencing
  // depends on this override: the plain Item_Node child that tree() adds does not have it and
  // counts as pointing nowhere.
  IString &pointee_expression(IString &result) override { return result = pointee_; }

private:
  IString pointee_;
};

// The evaluator's tree of a pointee: one node, evaluations counted.
class Pointee_Expression : public Evaluated_Expression {
public:
  // The root is a plain Item_Node with identifier 1, not a Pointer_Node, so a monitor made over
  // this tree can be found and asked for node 1 but cannot be dereferenced again.
  explicit Pointee_Expression(const IString &text)
      : text_(text), root_(std::make_unique<Item_Node>(1, "*p", "5")) {}
  const IString &expression_text() override { return text_; }
  Value_Tree_Node *root() override { return root_.get(); }
  // Keeps the thread of each call, so a test can check both how often the tree was evaluated and
  // in which debuggee thread.
  void evaluate(Thread *thread) override { evaluated_in.push_back(thread); }
  uint32_t change_test(uint32_t) override { return 0; }
  void stop_tracking() override {}
  void resume_tracking() override {}
  uint32_t result_address_possible(Thread *) override { return 0; }
  uint32_t result_address(Thread *, Unsigned_Bits &) override { return 1; }
  std::vector<Thread *> evaluated_in;

private:
  IString text_;
  std::unique_ptr<Item_Node> root_;
};

// What the table was asked to resolve.
struct Resolution {
  // The arguments are copied at the time of the call, because the resolver receives the location
  // and the entry by reference and they may change afterwards.
  EPDC_Location location;
  uint32_t thread = 0;
  std::string text;
  uint32_t entry = 0;
};

// Expression monitors of the test and the threads' local ones; contexts are
// made or refused as scripted; identifiers come from one counter.
class Deref_Monitor_Table : public Fake_Monitor_Table {
public:
  using Fake_Monitor_Table::Fake_Monitor_Table;
  // Searches the table's own monitors first and then the thread's local list, so 4 is found in the
  // first loop and 5 in the second. A null thread skips the second loop.
  EPDC_Monitor *find_monitor(uint32_t identifier) override {
    for (const auto &monitor : monitors)
      if (monitor->identifier() == identifier)
        return monitor.get();
    if (thread != nullptr)
      for (const auto &monitor : thread->local_monitors())
        if (monitor->identifier() == identifier)
          return monitor.get();
    return nullptr;
  }
  void note_change(EPDC_Monitor *monitor) override { noted.push_back(monitor->identifier()); }
  // The request is recorded before it is answered, so refused additions show up in `added` too.
  // Success only advances the counter; no monitor is built, and `monitors` stays as SetUp filled
  // it.
  uint32_t add_expression_monitor(const Monitor_Request &request, IString &error_text) override {
    added.push_back(request);
    if (add_answer != 0) {
      error_text = refusal;
      return add_answer;
    }
    ++counter;
    return 0;
  }
  // Records the call, then refuses if either `refuse` is set or a refusal text is present. Two
  // switches are needed because a refusal without text has to be scripted as well. On success the
  // return code and error text are left untouched and the caller owns the tree.
  std::unique_ptr<Evaluated_Expression>
  resolve_location(uint32_t &return_code, EPDC_Location &location, uint32_t thread_identifier,
                   const IString &text, uint32_t &entry, IString &error_text,
                   Expression_Place *) override {
    resolved.push_back({location, thread_identifier, text.str(), entry});
    if (!refusal.isEmpty() || refuse) {
      return_code = EPDC_RC_AMBIGUOUS;
      error_text = refusal;
      return nullptr;
    }
    auto made = std::make_unique<Pointee_Expression>(text);
    // A bare pointer to a tree the caller now owns; it may be read only while the monitor that
    // took the tree is alive.
    last_made = made.get();
    return made;
  }
  // Reading the next identifier does not use it up; only skip_identifiers() moves the counter. A
  // new local monitor therefore takes 20 and leaves the counter at 21.
  uint32_t next_monitor_identifier() override { return counter; }
  void skip_identifiers(uint32_t count) override { counter += count; }

  std::vector<std::unique_ptr<EPDC_Monitor>> monitors;
  EPDC_Thread *thread = nullptr;
  std::vector<uint32_t> noted;
  std::vector<Monitor_Request> added;
  std::vector<Resolution> resolved;
  uint32_t add_answer = 0;
  bool refuse = false;
  IString refusal;
  uint32_t counter = 20;
  Pointee_Expression *last_made = nullptr;
};

class Monitor_Deref_Test : public ::testing::Test, public Answered_Requests {
protected:
  void SetUp() override {
    // The factories are filled before the session and its model are made, since the model takes
    // its threads and its monitor table from them.
    model_fakes() = Model_Fake_Factories();
    model_fakes().log = &log;
    model_fakes().thread_maker = [](EPDC_Model *m, Program_Thread *c, uint32_t id) {
      return std::make_unique<EPDC_Thread>(c, id, m);
    };
    model_fakes().monitor_table_maker = [this](EPDC_Model *) {
      auto made = std::make_unique<Deref_Monitor_Table>(&log);
      table = made.get();
      return made;
    };
    session = std::make_unique<Wire_Session>(&root, &queue);
    model = session->create_model();
    // Called for its effect: `table` is assigned inside the maker above, so it has to have run
    // before the assertion.
    model->monitor_table();
    ASSERT_NE(table, nullptr);
    model->program()->thread_created(&controller);
    thread = model->program()->find_thread(1);
    ASSERT_NE(thread, nullptr);
    // Without this link find_monitor() could not reach the thread's local monitors, and identifier
    // 5 would be unknown.
    table->thread = thread;
    // Monitor 4 of kind 1 and the local monitor 5, each with a pointer root
    // and a child that is no pointer.
    table->monitors.push_back(
        std::make_unique<EPDC_Monitor>(tree("p", "*p"), thread, nullptr, place, 4, 1, 7));
    // The entry words 33 and 44 differ so that a test can tell which monitor's entry was handed
    // on.
    table->monitors.back()->set_entry_word(33);
    thread->append_local_monitor(
        std::make_unique<EPDC_Monitor>(tree("q", "*q"), &symbol, thread, nullptr, place, 5, 9));
    thread->local_monitors().back()->set_entry_word(44);
  }
  // The replies are checked while the fixture is still whole, and the session goes before the
  // queue it was built on is flushed. The factories are reset last because the table maker holds a
  // pointer to this fixture.
  void TearDown() override {
    check_replies("monitor_deref_request_");
    session.reset();
    queue.flush();
    model_fakes() = Model_Fake_Factories();
  }
  // Node 1 is the pointer root and node 2 its plain child, so deref(5, 1) can succeed while
  // deref(5, 2) finds nothing to follow.
  static std::unique_ptr<Value_Tree> tree(const char *name, const char *pointee) {
    auto root_node = std::make_unique<Pointer_Node>(1, name, pointee);
    root_node->add(std::make_unique<Item_Node>(2, "n", "3"));
    return std::make_unique<Item_Tree>(name, std::move(root_node));
  }
  std::vector<uint8_t> deref(uint16_t monitor_id, uint32_t node_id) {
    return answer(*session,
                  EPDC_Request_Builder(EPDC_MONDEREF).u16(monitor_id).u32(node_id).done());
  }
  // The reply's message text, or "" when it has none.
  static std::string message_of(const std::vector<uint8_t> &reply) {
    // The word at offset 12 is the message's offset within the reply, and zero means there is no
    // message.
    const uint32_t at = epdc_word(reply, 12);
    return at == 0 ? std::string() : epdc_text_at(reply, at);
  }

  Call_Log log;
  // The queue, the host and the root each take the address of the member before them, so this
  // order of declaration has to stay.
  Request_Queue queue;
  Engine_Host_Services host{&queue};
  Test_Root root{&host};
  std::unique_ptr<Test_Session> session;
  EPDC_Model *model = nullptr;
  Deref_Monitor_Table *table = nullptr;
  Item_Thread debuggee_thread{"1"};
  Item_Program_Thread controller{&debuggee_thread};
  EPDC_Thread *thread = nullptr;
  // Only its address matters: the new local monitor must carry the same symbol pointer as the
  // first one.
  int symbol = 0;
  const EPDC_Location place{1, 6, 2, 17};
};

TEST_F(Monitor_Deref_Test, RefusalsAnswer130WithTheEvaluatorsText) {
  // `resolutions` tells how far a request got: 0 means it was refused before the evaluator was
  // asked, 1 means the evaluator itself refused.
  const struct {
    uint16_t monitor;
    uint32_t node;
    bool refuse;
    const char *refusal;
    size_t resolutions;
  } rows[] = {
      {9, 1, false, "", 0},              // no monitor
      {5, 7, false, "", 0},              // no node
      {5, 2, false, "", 0},              // a node that points nowhere
      {5, 1, true, "", 1},               // no tree, no text
      {5, 1, false, "not a pointer", 1}, // no tree, the evaluator's text
  };
  for (const auto &row : rows) {
    table->resolved.clear();
    table->refuse = row.refuse;
    table->refusal = IString(row.refusal);
    std::vector<uint8_t> reply = deref(row.monitor, row.node);
    EXPECT_EQ(epdc_word(reply, 4), EPDC_RC_REFUSED) << row.monitor << "/" << row.node;
    EXPECT_EQ(message_of(reply), row.refusal);
    // A bare reply has 24 bytes; a message adds a two-byte length and its characters, so "not a
    // pointer" gives 24 + 2 + 13 = 39.
    EXPECT_EQ(reply.size(), row.refusal[0] == 0 ? 24u : 24u + 2 + std::string(row.refusal).size());
    EXPECT_EQ(table->resolved.size(), row.resolutions);
  }
  // Five refusals must leave no trace: one local monitor, the counter still at 20, and nothing
  // noted or added.
  EXPECT_EQ(thread->local_monitors().size(), 1u);
  EXPECT_EQ(table->counter, 20u);
  EXPECT_TRUE(table->noted.empty());
  EXPECT_TRUE(table->added.empty());
}

TEST_F(Monitor_Deref_Test, LocalMonitorGoesOnTheThreadsListWithTheNextIdentifier) {
  std::vector<uint8_t> reply = deref(5, 1);
  EXPECT_EQ(epdc_word(reply, 4), 0u);
  EXPECT_EQ(reply.size(), 24u);
  ASSERT_EQ(table->resolved.size(), 1u);
  const Resolution &asked = table->resolved.front();
  EXPECT_EQ(asked.text, "*q");
  EXPECT_EQ(asked.thread, 1u);
  // The place, thread and entry word are those of monitor 5, so the pointee is looked up in the
  // scope where the pointer was shown.
  EXPECT_EQ(asked.entry, 44u);
  EXPECT_EQ(asked.location.view_kind, place.view_kind);
  EXPECT_EQ(asked.location.part, place.part);
  EXPECT_EQ(asked.location.file, place.file);
  EXPECT_EQ(asked.location.line, place.line);
  ASSERT_EQ(thread->local_monitors().size(), 2u);
  const EPDC_Monitor &made = *thread->local_monitors().back();
  EXPECT_EQ(made.identifier(), 20u);
  EXPECT_EQ(table->counter, 21u);
  EXPECT_EQ(made.state(), 0x5880);
  EXPECT_EQ(made.type(), 3);
  EXPECT_EQ(made.thread(), thread);
  EXPECT_EQ(made.symbol(), &symbol);
  EXPECT_EQ(made.context_word(), 9u);
  EXPECT_EQ(made.entry_word(), 44u);
  EXPECT_EQ(made.expression().str(), "*q");
  EXPECT_EQ(made.location().line, place.line);
  EXPECT_EQ(table->noted, std::vector<uint32_t>{20});
  ASSERT_NE(table->last_made, nullptr);
  // Evaluated exactly once, and in the debuggee's own thread object, not in the model's
  // EPDC_Thread.
  EXPECT_EQ(table->last_made->evaluated_in, std::vector<Thread *>{&debuggee_thread});
  EXPECT_TRUE(table->added.empty()) << "a local monitor is not the table's";
  // The new monitor is found and dereferenced in turn.
  EXPECT_EQ(epdc_word(deref(20, 1), 4), EPDC_RC_REFUSED) << "its node points nowhere";
}

TEST_F(Monitor_Deref_Test, OtherKindsAreAddedToTheTableAtTheFirstMonitorsPlace) {
  const struct {
    EPDC_Return_Code answer;
    const char *refusal;
    EPDC_Return_Code code;
  } rows[] = {{EPDC_RC_OK, "", EPDC_RC_OK},
              {EPDC_RC_AMBIGUOUS, "ambiguous", EPDC_RC_REFUSED},
              {EPDC_RC_BAD_VIEW, "", EPDC_RC_REFUSED}};
  for (const auto &row : rows) {
    table->added.clear();
    table->add_answer = row.answer;
    table->refusal = IString(row.refusal);
    std::vector<uint8_t> reply = deref(4, 1);
    // The table's own code is not passed on: both the ambiguous answer and the bad view reach the
    // client as EPDC_RC_REFUSED, and only the text, where there is one, is kept.
    EXPECT_EQ(epdc_word(reply, 4), row.code) << row.answer;
    EXPECT_EQ(message_of(reply), row.refusal);
    ASSERT_EQ(table->added.size(), 1u);
    const Monitor_Request &asked = table->added.front();
    EXPECT_EQ(asked.kind, 1);
    EXPECT_EQ(asked.flags, 0x80) << "enabled, at a place given by identifiers";
    EXPECT_EQ(asked.thread, 1u);
    EXPECT_EQ(asked.entry, 33u);
    EXPECT_EQ(asked.expression.str(), "*p");
    EXPECT_EQ(asked.location.part, place.part);
    EXPECT_EQ(asked.location.line, place.line);
  }
  EXPECT_EQ(table->counter, 21u) << "one monitor made";
  // A kind 1 monitor goes through add_expression_monitor() alone; this path neither calls
  // resolve_location() nor touches the thread's local list.
  EXPECT_TRUE(table->resolved.empty());
  EXPECT_EQ(thread->local_monitors().size(), 1u);
}

TEST_F(Monitor_Deref_Test, ShortRequestReadsZerosAndFindsNoMonitor) {
  // The request stops after identifier 5, which does name a monitor, and the node identifier is
  // absent. It must be refused before the evaluator is asked, and must not fall back to the root
  // node.
  std::vector<uint8_t> reply = answer(*session, EPDC_Request_Builder(EPDC_MONDEREF).u16(5).done());
  EXPECT_EQ(epdc_word(reply, 4), EPDC_RC_REFUSED);
  EXPECT_EQ(reply.size(), 24u);
  EXPECT_TRUE(table->resolved.empty());
}

} // namespace
