/*
 * Checks how monitors and stacks are turned into the bytes of change packets, and how a monitor
 * reacts to updates, enabling and subtree calls. The packet tests build fake trees or stacks, add
 * them to a change list, get the packet as a byte vector and follow the offsets stored in it,
 * which count from the start of the packet. A lone item starts at byte 20, while two items put a
 * table of offsets there first. Texts take a two-byte length plus their characters, which is where
 * the sums with "+ 2" come from. The model tests need no list and look at return values, state
 * bits and what the fake tree recorded.
 */
#include "change_item_fakes.hpp"
#include "evaluator_manager_stub.hpp"
#include "model/changes/monitor_change_list.hpp"
#include "model/changes/stack_change_list.hpp"
#include "model/monitors/epdc_monitor.hpp"
#include "model_fakes.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// The program's representation codes; nodes are sent with one-based positions in this list, so
// code 3 goes out as 3 and code 8 as 2.
class Item_Representations : public Stub_Evaluator_Manager {
public:
  Item_Representations() { representations = {1, 8, 3, 5}; }
};

// The tree is handed over to the monitor, so the counter behind destroyed goes up when the monitor
// dies. The thread is only pointed to and has to outlive the monitor.
std::unique_ptr<EPDC_Monitor> make_monitor(std::unique_ptr<Item_Node> root, EPDC_Thread *thread,
                                           int *destroyed = nullptr) {
  auto tree = std::make_unique<Item_Tree>("a.b", std::move(root), destroyed);
  return std::make_unique<EPDC_Monitor>(std::move(tree), thread, 12, 1, EPDC_Location{1, 3, 2, 40},
                                        "MOD", "PART", "f.c");
}

// ---- monitors

TEST(Monitor_Items, DeletedMonitorIsSnapshotAndDestroyed) {
  Item_Session session;
  Item_EPDC_Thread thread("1", 5);
  int destroyed = 0;
  auto monitor = make_monitor(std::make_unique<Item_Node>(1, "a", "1"), &thread, &destroyed);
  monitor->set_state(EPDC_Monitor::deleted);
  Monitor_Change_List list(&session, nullptr);
  // Noted live by an update first, then deleted in the same request.
  list.add(monitor.get());
  list.add(monitor.get());
  // The monitor is gone when this call returns, yet the packet is built afterwards, so its record
  // has to be captured before the destruction. It also takes the place of the live entry noted
  // above, which leaves one item rather than two.
  list.add_deleted(std::move(monitor));
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(list.item_count(), 1u);
  Bytes p = one_packet(list, "monitor_deleted");
  // A deleted monitor is just its 46-byte fixed record, with no tree and no texts behind it.
  ASSERT_EQ(p.size(), 20u + 46);
  EXPECT_EQ(be16(&p[20]), 12);
  EXPECT_EQ(be32(&p[38]), 5u);
  EXPECT_EQ(be16(&p[44]), 0x8000);
  EXPECT_EQ(be16(&p[48]), 1);
}

TEST(Monitor_Items, RootWithTwoChildrenLinksTheRecords) {
  Item_Session session;
  Item_Representations representations;
  Item_EPDC_Thread thread("1", 5);
  auto root = std::make_unique<Item_Node>(100, "s", "{...}", 2);
  // This word shows up two bytes into the root's kind part, at r + 42.
  root->type_.words[0] = 0xAB;
  Item_Node *first = root->add(std::make_unique<Item_Node>(101, "x", "17"));
  first->type_.representations = {1, 3, 9};
  first->representation_ = 3;
  Item_Node *second = root->add(std::make_unique<Item_Node>(102, "y", "2.5", 0));
  second->type_.representations = {8};
  second->representation_ = 1; // not among its type's codes
  auto monitor = make_monitor(std::move(root), &thread);
  monitor->set_state(0x5880);
  Monitor_Change_List list(&session, &representations);
  list.add(monitor.get());
  Bytes p = one_packet(list, "monitor_tree");
  uint32_t i = 20;
  EXPECT_EQ(text_at(p, be32(&p[i + 14])), "a.b");
  EXPECT_EQ(text_at(p, be32(&p[i + 34])), "MOD");
  uint32_t r = be32(&p[i + 2]);
  // The root has 40 common bytes, 14 for its kind and 3 for the name "s", so the first child
  // starts at r + 57. Its value "{...}" takes no room in this kind.
  uint32_t a = r + 40 + 14 + 2 + 1;
  // The first child has 40 common bytes, 20 for its kind, 6 for three representation codes, 3 for
  // "x" and 4 for "17", so the second starts at a + 73.
  uint32_t b = a + 40 + 20 + 6 + 3 + 4;
  EXPECT_EQ(be32(&p[r]), 100u);
  // The half-word at 4 is the depth: 0 for the root and 1 for both children below.
  EXPECT_EQ(be16(&p[r + 4]), 0);
  EXPECT_EQ(be16(&p[r + 8]), 2);
  // Links are packet offsets, and 0 means there is no such node: 12 holds the parent, 16 the first
  // child, 20 the last child, 24 the previous sibling and 28 the next one.
  EXPECT_EQ(be32(&p[r + 12]), 0u);
  EXPECT_EQ(be32(&p[r + 16]), a);
  EXPECT_EQ(be32(&p[r + 20]), b);
  EXPECT_EQ(be32(&p[r + 36]), r + 40);
  EXPECT_EQ(be32(&p[r + 42]), 0xABu);
  for (uint32_t child : {a, b}) {
    EXPECT_EQ(be16(&p[child + 4]), 1);
    EXPECT_EQ(be32(&p[child + 12]), r);
  }
  EXPECT_EQ(be32(&p[a + 28]), b);
  EXPECT_EQ(be32(&p[b + 24]), a);
  EXPECT_EQ(be32(&p[a + 24]), 0u);
  EXPECT_EQ(be32(&p[b + 28]), 0u);
  // x: current representation 3 is second in its list; codes 1, 3, 9 are
  // positions 1, 3 and 0 of the program's list.
  EXPECT_EQ(be16(&p[a + 40 + 16]), 2);
  EXPECT_EQ(be16(&p[a + 40 + 18]), 3);
  EXPECT_EQ(be16(&p[a + 40 + 20]), 1);
  EXPECT_EQ(be16(&p[a + 40 + 22]), 3);
  EXPECT_EQ(be16(&p[a + 40 + 24]), 0);
  EXPECT_EQ(text_at(p, be32(&p[a + 44])), "x");
  EXPECT_EQ(text_at(p, be32(&p[a + 52])), "17");
  // Code 1 is missing from the type's list {8}, so the current position is sent as 0 instead of
  // failing.
  EXPECT_EQ(be16(&p[b + 40 + 16]), 0);
  // The state started as 0x5880, and 0x5880 & 0x3040 leaves 0x1000: sending the monitor drops the
  // one-time bits.
  EXPECT_EQ(monitor->state(), 0x1000) << "only 0x3040 kept";
}

TEST(Monitor_Items, NodeSizesByKind) {
  // name "nm" (2 bytes), value "vvv" (3 bytes), two representation codes
  struct Case {
    uint8_t kind;
    // Bytes after the 40 common ones: a fixed size, then whatever variable data that kind carries.
    // The value's 5 bytes count only for kinds 0 and 1, and kind 7 adds nothing at all.
    uint32_t part;
  } cases[] = {{0, 20 + 4 + 4 + 5}, {1, 26 + 4 + 4 + 5}, {2, 14 + 4},
               {3, 36 + 4 + 4},     {4, 17 + 4},         {7, 0}};
  for (const Case &c : cases) {
    Item_Session session;
    Item_EPDC_Thread thread("1", 5);
    auto root = std::make_unique<Item_Node>(1, "nm", "vvv", c.kind);
    root->type_.representations = {1, 8};
    auto monitor = make_monitor(std::move(root), &thread);
    Monitor_Change_List list(&session, nullptr);
    list.add(monitor.get());
    // The monitor's own four texts, "a.b", "MOD", "PART" and "f.c": four two-byte lengths and 13
    // characters make 21.
    uint32_t texts = 4 * 2 + 3 + 3 + 4 + 3;
    // For kind 0 this gives 46 + 12 + 21 + 40 + 33 = 152.
    EXPECT_EQ(list.item_size(0), 46 + 12 + texts + 40 + c.part) << int(c.kind);
    Bytes p = one_packet(list, "monitor_kind_" + std::to_string(c.kind));
    uint32_t r = be32(&p[22]);
    // The offset of the kind part is filled in even for kind 7, where that part is empty.
    EXPECT_EQ(be32(&p[r + 36]), r + 40);
  }
}

// ---- monitor model

TEST(Monitor_Model, UpdateTable) {
  struct Case {
    uint16_t state;
    // What the fake tree reports for its three sorts of change; under state 0x1000 they answer
    // 0x800, 0x80 and 0x400 in that order, and together 0xC80.
    uint32_t changes[3];
    // State 0 skips the evaluation, so the changes waiting in the tree go unseen. With 0x0040 the
    // tree is evaluated but its changes are not answered, and 0x0840 answers 0x800 although
    // nothing changed.
    int evaluations;
    uint16_t answer;
  } cases[] = {
      {0x0000, {1, 1, 1}, 0, 0},     {0x0040, {1, 1, 1}, 1, 0},    {0x0840, {0, 0, 0}, 1, 0x800},
      {0x1000, {1, 0, 0}, 1, 0x800}, {0x1000, {0, 1, 0}, 1, 0x80}, {0x1000, {0, 0, 1}, 1, 0x400},
      {0x1000, {1, 1, 1}, 1, 0xC80}, {0x1000, {0, 0, 0}, 1, 0},
  };
  for (const Case &c : cases) {
    auto root = std::make_unique<Item_Node>(1, "a", "1");
    auto tree = std::make_unique<Item_Tree>("a", std::move(root));
    // The monitor owns the tree from here on; this pointer is good only while the monitor lives.
    Item_Tree *t = tree.get();
    std::copy(std::begin(c.changes), std::end(c.changes), t->changes);
    EPDC_Monitor monitor(std::move(tree), nullptr, 1, 1, EPDC_Location{}, "", "", "");
    monitor.set_state(c.state);
    EXPECT_EQ(monitor.update(), c.answer) << std::hex << c.state;
    EXPECT_EQ(t->evaluations, c.evaluations) << std::hex << c.state;
  }
}

TEST(Monitor_Model, EnableDisableAndSubtrees) {
  auto root = std::make_unique<Item_Node>(1, "r", "");
  Item_Node *a = root->add(std::make_unique<Item_Node>(2, "a", ""));
  Item_Node *a1 = a->add(std::make_unique<Item_Node>(4, "a1", ""));
  root->add(std::make_unique<Item_Node>(3, "b", ""));
  auto tree = std::make_unique<Item_Tree>("r", std::move(root));
  Item_Tree *t = tree.get();
  EPDC_Monitor monitor(std::move(tree), nullptr, 1, 1, EPDC_Location{}, "", "", "");
  monitor.disable();
  EXPECT_EQ(monitor.state(), 0x200);
  EXPECT_FALSE(t->tracking);
  monitor.set_state(0);
  t->changes[0] = 1;
  EXPECT_EQ(monitor.enable(), 0x800);
  // The state was cleared just before, so enabling itself set 0x1000, 0x800 and 0x200; the 0x800
  // is also the return value.
  EXPECT_EQ(monitor.state(), 0x1A00);
  EXPECT_TRUE(t->tracking);
  // Pre-order: r, a, a1, b.
  std::vector<uint32_t> order;
  int depth = 0;
  for (Value_Tree_Node *n = t->root(); n != nullptr; n = next_node(n, depth))
    order.push_back(n->identifier());
  EXPECT_EQ(order, (std::vector<uint32_t>{1, 2, 4, 3}));
  EXPECT_EQ(monitor.find_node(4), a1);
  monitor.set_state(0);
  // No node has identifier 99, so the call has no effect and the state stays 0.
  monitor.expand_subtree(99, 1, 3);
  EXPECT_EQ(monitor.state(), 0);
  // The node is looked up by identifier 2, and the range 2, 5 reaches it as "2 4". Only a
  // successful call sets 0x400.
  monitor.expand_subtree(2, 2, 5);
  EXPECT_EQ(monitor.state(), 0x400);
  EXPECT_EQ(a->calls, (std::vector<std::string>{"expand 2 4"}));
}

// ---- stacks

std::vector<uint32_t> local_columns() { return {0, 1, 2, 3, 4, 5, 6, 7}; }

TEST(Stack_Items, OneEntryHasNoOffsetTable) {
  Item_Session session;
  Item_EPDC_Thread thread("1", 3);
  Item_Stack stack(&thread, 1);
  Stack_Change_List list(&session, local_columns());
  list.add(&stack, 1, Stack_Change::refreshed);
  Bytes p = one_packet(list, "stack_one");
  EXPECT_EQ(be32(&p[20]), 3u);
  EXPECT_EQ(be32(&p[24]), 1u);
  EXPECT_EQ(be32(&p[28]), 1u);
  EXPECT_EQ(be16(&p[36]), 1);
  // With a single entry its record follows the 16-byte stack header directly, at 36, and the first
  // text comes right after the record's 54 bytes.
  EXPECT_EQ(be32(&p[38]), 36u + 54);
  EXPECT_EQ(text_at(p, 36 + 54), "c0:0");
  // Column texts have four-byte offsets from byte 2 of the record, so column 9 sits at 2 + 4 * 9 =
  // 38. It is sent although the list was given columns 0 to 7 only.
  EXPECT_EQ(text_at(p, be32(&p[36 + 38])), "c9:0");
}

TEST(Stack_Items, FiveEntriesTwoChanged) {
  Item_Session session;
  Item_EPDC_Thread thread("1", 3);
  Item_Stack stack(&thread, 5);
  Fake_Part part(6, nullptr, nullptr);
  // Only entry 1 gets a part, so its record is the one whose views are followed below.
  stack.parts[1] = &part;
  Stack_Change_List list(&session, local_columns());
  list.add(&stack, 2, Stack_Change::refreshed);
  Bytes p = one_packet(list, "stack_five");
  EXPECT_EQ(be32(&p[24]), 5u);
  // Entries are numbered from the outermost, so the innermost of five is 5. Two changed entries
  // are 4 and 5, and the lowest changed number is 5 - 2 + 1 = 4.
  EXPECT_EQ(be32(&p[28]), 4u);
  EXPECT_EQ(be32(&p[32]), 4u);
  uint32_t first = be32(&p[36]), second = be32(&p[40]);
  // Five four-byte offsets come before the first record.
  EXPECT_EQ(first, 36u + 20);
  EXPECT_EQ(be16(&p[first]), 4); // entry 1 (number 4) first
  EXPECT_EQ(text_at(p, be32(&p[first + 2])), "c0:1");
  uint32_t views = be32(&p[first + 50]);
  EXPECT_EQ(be16(&p[views]), 6);
  EXPECT_EQ(be16(&p[views + 2]), 1);
  EXPECT_EQ(be16(&p[views + 14]), 2);
  EXPECT_EQ(be32(&p[views + 16]), 1u);
  EXPECT_EQ(be16(&p[views + 26]), 3);
  EXPECT_EQ(be32(&p[views + 28]), 0u);
  EXPECT_EQ(be16(&p[second]), 5);
  // Unchanged entries still have a slot in the table, each leading to 54 zero bytes.
  for (uint32_t k = 2; k < 5; ++k) {
    uint32_t zero = be32(&p[36 + 4 * k]);
    for (uint32_t b = 0; b < 54; ++b)
      ASSERT_EQ(p[zero + b], 0) << k;
  }
  // The table's last slot, at 36 + 4 * 4, leads to the record that ends the packet.
  EXPECT_EQ(be32(&p[52]) + 54, p.size());
}

TEST(Stack_Items, ClosedStackIsFreedAtTheClearAndEmptyStackIsSixteenBytes) {
  Item_Session session;
  Item_EPDC_Thread thread("1", 3);
  Item_Stack closed(&thread, 3), empty(&thread, 0);
  Stack_Change_List list(&session, local_columns());
  list.add(&closed, 0, Stack_Change::closed);
  list.add(&empty, 0, Stack_Change::refreshed);
  // The closed stack still sends its header, three offsets and three 54-byte records: 16 + 12 +
  // 162 = 190 bytes.
  EXPECT_EQ(list.item_size(0), 16u + 12 + 3 * 54);
  EXPECT_EQ(list.item_size(1), 16u);
  auto packets = make_packet_bytes(list);
  ASSERT_EQ(packets.size(), 1u);
  EXPECT_EQ(run_item_checker(packets, "stack_closed"), 0);
  const Bytes &p = packets[0];
  uint32_t c = be32(&p[24]); // item 1 is written first
  EXPECT_EQ(be32(&p[c]), 3u);
  EXPECT_EQ(be32(&p[c + 4]), 3u);
  EXPECT_EQ(be32(&p[c + 8]), 1u);
  EXPECT_EQ(be32(&p[c + 12]), 1u);
  // Building the packet must leave the entries alone; they are released only when the list is
  // cleared, and only for the stack noted as closed.
  EXPECT_EQ(closed.freed, 0);
  list.clear();
  EXPECT_EQ(closed.freed, 1);
  EXPECT_EQ(empty.freed, 0);
  EXPECT_EQ(closed.entry_count(), 0u);
  EXPECT_EQ(list.item_count(), 0u);
}

} // namespace
