// The subtree, representation and type requests through the session's
// dispatcher over scripted value trees and a scripted evaluator manager.
#include "answered_requests.hpp"
#include "change_item_fakes.hpp"
#include "codec/epdc_constants.hpp"
#include "codec/epdc_stream.hpp"
#include "epdc/session/epdc_command.hpp"
#include "epdc/session/epdc_dispatcher.hpp"
#include "epdc/session/epdc_language_table.hpp"
#include "epdc_checker.hpp"
#include "epdc_request_builder.hpp"
#include "eval/type_rep_entry.hpp"
#include "evaluator_manager_stub.hpp"
#include "host/cul_os_services.hpp"
#include "model/monitors/epdc_monitor.hpp"
#include "model/program/epdc_model.hpp"
#include "model_fixture.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A node that takes the representations the test allows.
class Representing_Node : public Item_Node {
public:
  using Item_Node::Item_Node;
  // Each requested representation is recorded before the scripted answer goes back, so a test can
  // tell a refusal by the node (answer not 0) from a request that never reached it. The changed
  // flag follows drops_children even when the answer is a refusal.
  uint32_t change_representation(uint8_t representation, uint32_t &changed) override {
    asked.push_back(representation);
    changed = drops_children ? 1 : 0;
    return answer;
  }
  std::vector<uint8_t> asked;
  uint32_t answer = 0;
  bool drops_children = false;
};

// A table holding the test's monitors and noting their changes.
class Tree_Monitor_Table : public Fake_Monitor_Table {
public:
  using Fake_Monitor_Table::Fake_Monitor_Table;
  // Null for an unknown identifier is what the tests with monitors 5 and 9 depend on to get their
  // refusal.
  EPDC_Monitor *find_monitor(uint32_t identifier) override {
    for (const auto &monitor : monitors)
      if (monitor->identifier() == identifier)
        return monitor.get();
    return nullptr;
  }
  void note_change(EPDC_Monitor *monitor) override { noted.push_back(monitor->identifier()); }
  std::vector<std::unique_ptr<EPDC_Monitor>> monitors;
  std::vector<uint32_t> noted;
};

// Types of one language, with names and the representations list.
class Types_Manager : public Stub_Evaluator_Manager {
public:
  // The list receives borrowed pointers while entries keeps the ownership, so entries must outlive
  // the list's use. For a language other than types_language nothing is appended, which is how a
  // test gets a language without types.
  CUL_Pointer_List<Type_Rep_Entry> &types_for_language(CUL_Pointer_List<Type_Rep_Entry> &list,
                                                       uint8_t language) override {
    asked_languages.push_back(language);
    if (language == types_language)
      for (const auto &entry : entries)
        list.append(entry.get());
    return list;
  }
  void type_name(uint8_t code, IString &result) override {
    result = IString("type" + std::to_string(code));
  }
  void set_default_representation(uint8_t language, uint8_t type_code,
                                  uint8_t representation) override {
    // Kept in the order language, type code, representation; the SetTypes test compares the whole
    // triple.
    defaults.push_back({language, type_code, representation});
  }
  uint8_t types_language = 0;
  std::vector<std::unique_ptr<Type_Rep_Entry>> entries;
  std::vector<std::vector<uint8_t>> defaults;
  std::vector<uint8_t> asked_languages;
};

// Hands out its own manager as a public member, so a test can fill in the types before the request
// and read the recorded calls after it.
class Types_Host : public Engine_Host_Services {
public:
  using Engine_Host_Services::Engine_Host_Services;
  Evaluator_Manager *evaluator_manager(void *) override { return &manager; }
  Types_Manager manager;
};

class Monitor_Tree_Test : public ::testing::Test, public Answered_Requests {
protected:
  void SetUp() override {
    model_fakes() = Model_Fake_Factories();
    model_fakes().log = &log;
    // The caller gets the ownership of the table; the fixture keeps only a raw pointer, good for
    // as long as that owner lives.
    model_fakes().monitor_table_maker = [this](EPDC_Model *) {
      auto made = std::make_unique<Tree_Monitor_Table>(&log);
      table = made.get();
      return made;
    };
    session = std::make_unique<Wire_Session>(&root, &queue);
    model = session->create_model();
    // Called for its side effect: table is set only inside the maker above, so without this call
    // the pointer could still be null when the monitor is added below.
    model->monitor_table();
    ASSERT_NE(table, nullptr);
    // The raw pointer has to be taken before root_node is moved into the Item_Tree further down,
    // which leaves the unique_ptr empty.
    auto root_node = std::make_unique<Representing_Node>(1, "p", "0x10");
    node = root_node.get();
    // Requests name these by position counted from 1, so position 2 means representation 4.
    node->type_.representations = {1, 4, 9};
    child = static_cast<Representing_Node *>(
        node->add(std::make_unique<Representing_Node>(2, "*p", "5")));
    // The 4 is the monitor's identifier, the value the requests carry and the table notes.
    table->monitors.push_back(
        std::make_unique<EPDC_Monitor>(std::make_unique<Item_Tree>("p", std::move(root_node)),
                                       nullptr, nullptr, EPDC_Location(), 4, 1, 0));
    monitor = table->monitors.back().get();
  }
  // The session goes before the queue is flushed. The factories are reset last because they hold a
  // lambda that captured this fixture and a pointer to its log, both of which end with the test.
  void TearDown() override {
    check_replies("monitor_tree_requests_");
    session.reset();
    queue.flush();
    model_fakes() = Model_Fake_Factories();
  }
  std::vector<uint8_t> send(const std::vector<uint8_t> &request) {
    return answer(*session, request);
  }
  // Expand and remove requests share this layout: a 16-bit monitor identifier, then the node
  // identifier and the first and last child positions as 32-bit words.
  static std::vector<uint8_t> subtree(uint32_t code, uint16_t monitor_id, uint32_t node_id,
                                      uint32_t first, uint32_t second) {
    return EPDC_Request_Builder(code).u16(monitor_id).u32(node_id).u32(first).u32(second).done();
  }
  static std::vector<uint8_t> reptype(uint16_t monitor_id, uint32_t node_id, uint16_t number) {
    return EPDC_Request_Builder(EPDC_MONSREPTYPE).u16(monitor_id).u32(node_id).u16(number).done();
  }
  void add_type(uint8_t code, std::vector<uint8_t> representations, uint8_t default_rep) {
    host.manager.entries.push_back(
        std::make_unique<Type_Rep_Entry>(code, representations, default_rep, nullptr));
  }

  // The declaration order matters: host takes the address of queue and root that of host, and
  // members are destroyed in reverse, so the session goes before everything it was built on.
  Call_Log log;
  Request_Queue queue;
  Types_Host host{&queue};
  Test_Root root{&host};
  std::unique_ptr<Test_Session> session;
  EPDC_Model *model = nullptr;
  Tree_Monitor_Table *table = nullptr;
  EPDC_Monitor *monitor = nullptr;
  Representing_Node *node = nullptr;
  Representing_Node *child = nullptr;
};

TEST_F(Monitor_Tree_Test, SubtreeRequestsExpandOrRemoveAndNoteTheMonitor) {
  // Children 3 to 7 are asked for, both ends included. The node is called with a start and a
  // count, so it logs "expand 3 5", since 7 - 3 + 1 = 5.
  std::vector<uint8_t> reply = send(subtree(EPDC_GETSUBTREE, 4, 2, 3, 7));
  EXPECT_EQ(epdc_word(reply, 4), 0u);
  EXPECT_EQ(reply.size(), 24u);
  EXPECT_EQ(child->calls, std::vector<std::string>{"expand 3 5"});
  // Masked, because the state may hold other bits from the monitor's construction; after the reset
  // below the comparison can be exact.
  EXPECT_EQ(monitor->state() & EPDC_Monitor::third_changed, EPDC_Monitor::third_changed);
  EXPECT_EQ(table->noted, std::vector<uint32_t>{4});
  monitor->set_state(0);
  // First and last are both 1, a range of one child, hence "remove 1 1".
  send(subtree(EPDC_DELSUBTREE, 4, 1, 1, 1));
  EXPECT_EQ(node->calls, std::vector<std::string>{"remove 1 1"});
  EXPECT_EQ(monitor->state(), EPDC_Monitor::third_changed);
  // A node that is not there changes no node.
  reply = send(subtree(EPDC_GETSUBTREE, 4, 99, 1, 1));
  EXPECT_EQ(epdc_word(reply, 4), 0u);
  // The two calls are the expand and the remove from above, so the request for node 99 added none.
  EXPECT_EQ(child->calls.size() + node->calls.size(), 2u);
}

TEST_F(Monitor_Tree_Test, SubtreeOfAnUnknownMonitorAnswers130) {
  // Only monitor 4 exists. Both requests have to be refused before a node is touched or a change
  // is noted.
  for (uint32_t code : {EPDC_GETSUBTREE, EPDC_DELSUBTREE}) {
    std::vector<uint8_t> reply = send(subtree(code, 5, 1, 1, 1));
    EXPECT_EQ(epdc_word(reply, 4), EPDC_RC_REFUSED);
    EXPECT_EQ(reply.size(), 24u);
  }
  EXPECT_TRUE(table->noted.empty());
  EXPECT_TRUE(node->calls.empty());
}

TEST_F(Monitor_Tree_Test, RepresentationByPositionInTheNodesList) {
  // The node lists {1, 4, 9} and numbers count from 1: number 2 gives 4 and number 3 gives 9,
  // while 0 and 4 fall outside the list. Node 77 does not exist and has a code of its own. An
  // asked value of 0 marks the rows where the node must not be called.
  const struct {
    uint32_t node_id;
    uint16_t number;
    EPDC_Return_Code code;
    uint8_t asked;
  } rows[] = {{1, 2, EPDC_RC_OK, 4},
              {1, 3, EPDC_RC_OK, 9},
              {1, 0, EPDC_RC_REFUSED, 0},
              {1, 4, EPDC_RC_REFUSED, 0},
              {77, 1, EPDC_RC_NO_NODE, 0}};
  for (const auto &row : rows) {
    // The rows share one node, table and monitor, so what the previous row left would otherwise
    // satisfy or spoil the checks of the next.
    node->asked.clear();
    table->noted.clear();
    monitor->set_state(0);
    std::vector<uint8_t> reply = send(reptype(4, row.node_id, row.number));
    EXPECT_EQ(epdc_word(reply, 4), row.code) << row.number;
    EXPECT_EQ(reply.size(), 24u);
    if (row.asked != 0) {
      EXPECT_EQ(node->asked, std::vector<uint8_t>{row.asked});
      EXPECT_EQ(monitor->state(), EPDC_Monitor::first_changed);
      EXPECT_EQ(table->noted, std::vector<uint32_t>{4});
    } else {
      EXPECT_TRUE(node->asked.empty()) << row.number;
      EXPECT_EQ(monitor->state(), 0u);
      EXPECT_TRUE(table->noted.empty());
    }
  }
  // With an unknown monitor the answer is the refusal code, not the missing-node code, although
  // node 1 and position 1 would be valid in monitor 4.
  EXPECT_EQ(epdc_word(send(reptype(9, 1, 1)), 4), EPDC_RC_REFUSED);
}

TEST_F(Monitor_Tree_Test, RepresentationThatDropsChildrenMarksTheTreeChanged) {
  node->drops_children = true;
  send(reptype(4, 1, 1));
  // The first bit stands for the accepted representation, the third for the tree that lost its
  // children; the third is the same bit that subtree requests set.
  EXPECT_EQ(monitor->state(), EPDC_Monitor::first_changed | EPDC_Monitor::third_changed);
  // A refused representation marks nothing.
  node->answer = 1;
  monitor->set_state(0);
  table->noted.clear();
  // The position is valid, so the node is asked and itself answers 1. That comes back as
  // EPDC_RC_FAILED, distinct from the refusal of a bad position, even though drops_children is
  // still set.
  std::vector<uint8_t> reply = send(reptype(4, 1, 1));
  EXPECT_EQ(epdc_word(reply, 4), EPDC_RC_FAILED);
  EXPECT_EQ(monitor->state(), 0u);
  EXPECT_TRUE(table->noted.empty());
}

TEST_F(Monitor_Tree_Test, TypesOfALanguageWithTheirRepresentationPositions) {
  const uint32_t epdc_language = 3;
  host.manager.types_language = uint8_t(engine_language_from_epdc(epdc_language));
  // Positions in the reply count from 1 in this list, so 1, 2, 4, 8, 9 become 1 to 5, and 0 means
  // not in the list. Type 5 with {1, 9, 4} is therefore sent as {1, 5, 3}, and type 7 with {2, 3}
  // as {2, 0}.
  host.manager.representations = {1, 2, 4, 8, 9};
  add_type(5, {1, 9, 4}, 9);
  add_type(7, {2, 3}, 6); // 3 is not the manager's, 6 not the type's
  // The upper 24 bits are filled to show that only the low byte picks the language: 0xFFFFFF03 is
  // read as 3.
  std::vector<uint8_t> reply =
      send(EPDC_Request_Builder(EPDC_GET_TYPES).u32(0xFFFFFF00 | epdc_language).done());
  EXPECT_EQ(host.manager.asked_languages.back(), host.manager.types_language);
  EXPECT_EQ(epdc_word(reply, 4), 0u);
  EXPECT_EQ(epdc_word(reply, 8), 0u);
  ASSERT_EQ(epdc_word(reply, 24), 2u);
  // The default is an index from 0 into the type's own list, unlike the positions: 9 is at index 1
  // of {1, 9, 4}. A default missing from the list, such as 6, becomes 0.
  const struct {
    const char *name;
    uint32_t default_index;
    std::vector<uint32_t> positions;
  } expected[] = {{"type5", 1, {1, 5, 3}}, {"type7", 0, {2, 0}}};
  // The type count ends at byte 28 and is followed by one offset word for each type, so with two
  // types the first entry starts at 28 + 2 * 4 = 36.
  size_t at = 36;
  for (uint32_t i = 0; i < 2; ++i) {
    EXPECT_EQ(epdc_word(reply, 28 + 4 * i), at);
    EXPECT_EQ(epdc_word(reply, at), i);
    const size_t name_at = epdc_word(reply, at + 4);
    // An entry has five words, 20 bytes: index, name offset, number of representations, default
    // index and list offset. The name follows directly.
    EXPECT_EQ(name_at, at + 20);
    EXPECT_EQ(epdc_text_at(reply, name_at), expected[i].name);
    EXPECT_EQ(epdc_word(reply, at + 8), expected[i].positions.size());
    EXPECT_EQ(epdc_word(reply, at + 12), expected[i].default_index);
    const size_t list_at = epdc_word(reply, at + 16);
    // The name has a two-byte prefix and no padding, so lists may start at odd offsets: the first
    // at 56 + 2 + 5 = 63.
    EXPECT_EQ(list_at, name_at + 2 + std::string(expected[i].name).size());
    for (size_t k = 0; k < expected[i].positions.size(); ++k)
      EXPECT_EQ(epdc_word(reply, list_at + 4 * k), expected[i].positions[k]) << i << k;
    // Entries are packed: the first ends at 63 + 3 * 4 = 75, where the second starts, and that one
    // ends at 110, the size of the reply.
    at = list_at + 4 * expected[i].positions.size();
  }
  EXPECT_EQ(reply.size(), at);
}

TEST_F(Monitor_Tree_Test, OneTypeHasNoOffsetTableAndNoTypesAnswer133) {
  host.manager.types_language = uint8_t(engine_language_from_epdc(3));
  host.manager.representations = {1};
  add_type(2, {1}, 1);
  std::vector<uint8_t> reply = send(EPDC_Request_Builder(EPDC_GET_TYPES).u32(3).done());
  ASSERT_EQ(epdc_word(reply, 24), 1u);
  // With a single type the entry itself starts at 28, so this word is the type index 0 and the
  // next is the name offset, 28 + 20 = 48.
  EXPECT_EQ(epdc_word(reply, 28), 0u);
  EXPECT_EQ(epdc_word(reply, 32), 48u);
  EXPECT_EQ(epdc_text_at(reply, 48), "type2");
  // Fixed part, entry, the name "type2" with its prefix, and one position: 59 bytes.
  EXPECT_EQ(reply.size(), 28u + 20 + 7 + 4);
  reply = send(EPDC_Request_Builder(EPDC_GET_TYPES).u32(4).done());
  EXPECT_EQ(epdc_word(reply, 4), EPDC_RC_NO_TYPES);
  EXPECT_EQ(epdc_word(reply, 24), 0u);
  // Without types the reply stops after the count word.
  EXPECT_EQ(reply.size(), 28u);
}

TEST_F(Monitor_Tree_Test, SetTypesReachesTheManagerOnlyForListedIndexes) {
  const uint8_t language = uint8_t(engine_language_from_epdc(3));
  host.manager.types_language = language;
  add_type(5, {1, 9, 4}, 9);
  add_type(7, {2, 3}, 2);
  // Both arguments are indexes from 0 into the lists built above, not type codes or representation
  // numbers.
  auto set = [&](uint32_t type, uint32_t representation) {
    return send(EPDC_Request_Builder(EPDC_SET_TYPES).u32(3).u32(type).u32(representation).done());
  };
  // Type index 1 is code 7 and index 1 of its {2, 3} is representation 3, so the manager must
  // receive 7 and 3.
  std::vector<uint8_t> reply = set(1, 1);
  EXPECT_EQ(epdc_word(reply, 4), 0u);
  EXPECT_EQ(epdc_word(reply, 8), 0u);
  ASSERT_EQ(host.manager.defaults.size(), 1u);
  EXPECT_EQ(host.manager.defaults[0], (std::vector<uint8_t>{language, 7, 3}));
  // Index 2 is past the two types and fails. Index 3 is past the three representations of type 5
  // and is answered with 0, yet the manager is not called in either case, so the count stays at
  // one.
  EXPECT_EQ(epdc_word(set(2, 0), 4), EPDC_RC_FAILED);
  EXPECT_EQ(epdc_word(set(0, 3), 4), 0u);
  EXPECT_EQ(host.manager.defaults.size(), 1u);
}

TEST_F(Monitor_Tree_Test, RequestsCutShortStillAnswer) {
  for (uint32_t code :
       {EPDC_GETSUBTREE, EPDC_DELSUBTREE, EPDC_MONSREPTYPE, EPDC_GET_TYPES, EPDC_SET_TYPES}) {
    // The requests carry no fields at all. Only the echoed request code is checked, not the return
    // code.
    std::vector<uint8_t> reply = send(EPDC_Request_Builder(code).done());
    EXPECT_EQ(epdc_word(reply, 0), code);
  }
}

} // namespace
