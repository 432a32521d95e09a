// Monitors: their requests, the monitor change packets and the value trees
// they carry, written here with the engine's layout.
#include "tk_mutation.hpp"
#include "tk_private.hpp"
#include "tk_test_support.hpp"
#include "tk_tree_writer.hpp"

#include <functional>

using namespace tk_test;

namespace {

// The bit that announces monitor changes, used both in a reply's change word and in the toolkit's
// changed_info_work.
constexpr uint32_t changed_monitors = 0x10000000;

struct MonitorsStarted : Session {
  MonitorsStarted() {
    open();
    initialize({"Source", "Disassembly", "Mixed"});
  }
};

// ---- Requests -------------------------------------------------------------

TEST(TkMonRequests, ExactBytes) {
  MonitorsStarted s;
  const uint32_t node = 9;
  // Fields are packed without padding: a 16-bit monitor id at offset 8 puts the 32-bit node id at
  // 10. For the value "7" the text offset is 0x12 = 18, where the length 00 01 and the byte 37
  // follow, so the total is 18 + 2 + 1 = 21 = 0x15. An empty value has offset 0 and ends at 18.
  // Enabling and disabling differ only in the code, 4 or 5. The text and number passed to
  // dba_mon_deref do not appear in its request.
  const struct {
    std::function<uint16_t(uint16_t)> call;
    uint32_t code;
    const char *bytes;
  } cases[] = {
      {[](uint16_t t) { return dba_mon_set_enable(0, t, 3, 1); }, 4,
       "00 00 00 04 00 00 00 0A 00 03"},
      {[](uint16_t t) { return dba_mon_set_enable(0, t, 3, 0); }, 5,
       "00 00 00 05 00 00 00 0A 00 03"},
      {[](uint16_t t) { return dba_mon_close(0, t, 3); }, 6, "00 00 00 06 00 00 00 0A 00 03"},
      {[&](uint16_t t) { return dba_mon_set_value(0, t, 3, &node, 4, ""); }, 7,
       "00 00 00 07 00 00 00 12 00 03 00 00 00 09 00 00 00 00"},
      {[&](uint16_t t) { return dba_mon_set_value(0, t, 3, &node, 4, "7"); }, 7,
       "00 00 00 07 00 00 00 15 00 03 00 00 00 09 00 00 00 12 00 01 37"},
      {[](uint16_t t) { return dba_mon_deref(0, t, 3, 9, "x", 1); }, 9,
       "00 00 00 09 00 00 00 0E 00 03 00 00 00 09"},
      {[](uint16_t t) { return dba_mon_get_subtree_items(0, t, 3, 9, 2, 5); }, 37,
       "00 00 00 25 00 00 00 16 00 03 00 00 00 09 00 00 00 02 00 00 00 05"},
      {[](uint16_t t) { return dba_mon_delete_subtree_items(0, t, 3, 9, 2, 5); }, 38,
       "00 00 00 26 00 00 00 16 00 03 00 00 00 09 00 00 00 02 00 00 00 05"},
      {[](uint16_t t) { return dba_mon_set_node_rep_type(0, t, 3, 9, 6); }, 39,
       "00 00 00 27 00 00 00 10 00 03 00 00 00 09 00 06"},
      {[](uint16_t t) { return dba_mon_open_local_var(0, t, 7, 2); }, 40,
       "00 00 00 28 00 00 00 0E 00 00 00 07 00 02"},
      {[](uint16_t t) { return dba_mon_close_local_var(0, t, 7, 2); }, 41,
       "00 00 00 29 00 00 00 0E 00 00 00 07 00 02"},
  };
  uint16_t token = 10;
  for (const auto &c : cases) {
    // The reply must repeat the request's code, so each case carries the code as a number beside
    // its bytes.
    s.fake.push(reply(c.code, 0, 0));
    ASSERT_EQ(c.call(token), 0);
    ASSERT_EQ(s.complete(token), 0);
    EXPECT_EQ(hex(s.fake.last_request()), c.bytes) << "request " << c.code;
    ++token;
  }
}

TEST(TkMonRequests, OpenChecksTheViewOnlyWithAPart) {
  MonitorsStarted s;
  const uint32_t before = s.fake.request_count();
  // View 4 is refused with 205 while part 2 is given, before anything is sent, so no reply is
  // queued for this call. The same view passes below with part 0, where it is sent unchecked.
  EXPECT_EQ(dba_mon_open(0, 1, "x", 0, 2, 9, 4, 0, 0, 0, 1, 0, nullptr, nullptr, nullptr), 205);
  EXPECT_EQ(s.fake.request_count(), before);
  EXPECT_EQ(s.fake.queued(), 0u);
  s.fake.push(reply(3, 0, 0));
  ASSERT_EQ(dba_mon_open(0, 2, "x", 1, 0, 9, 4, 5, 3, 6, 0, 1, nullptr, "", nullptr), 0);
  ASSERT_EQ(s.complete(2), 0);
  const Bytes r = s.fake.last_request();
  EXPECT_EQ(get_u32(r, 0), 3u);
  EXPECT_EQ(r[8], 0xC0);
  EXPECT_EQ(r[44] << 8 | r[45], 0) << "part";
  EXPECT_EQ(r[46] << 8 | r[47], 4) << "view";
  EXPECT_EQ(get_u32(r, 48), 10u) << "the line plus 1, once";
  EXPECT_EQ(get_u32(r, 52), 5u);
  s.fake.push(reply(3, 0, 0));
  ASSERT_EQ(dba_mon_open(0, 3, "y", 0, 2, 0, 3, 0, 0, 0, 1, 0, nullptr, nullptr, nullptr), 0);
  ASSERT_EQ(s.complete(3), 0);
  // Lines count from 0 in the interface and from 1 on the wire: 9 went out as 10 above, and 0 goes
  // out as 1 here.
  EXPECT_EQ(get_u32(s.fake.last_request(), 48), 1u);
}

// ---- Packets and trees ----------------------------------------------------

Value_Writer scalar(std::string name, std::string value, std::vector<uint16_t> reps = {1, 2}) {
  // The writer runs later, when monitor_packet reaches the node, so the lambda must capture its
  // arguments by value. A scalar is kind 3 with name, type and value texts, then the current
  // representation, the number of representations and the list. The current one is simply the
  // first of the list, or 0 when the list is empty.
  return [=](Tree_Writer &w) {
    w.p.u16(3).u16(0);
    w.text(name);
    w.text("int");
    w.text(value);
    w.p.u16(reps.empty() ? 0 : reps[0]).u16(uint16_t(reps.size()));
    for (uint16_t r : reps)
      w.p.u16(r);
  };
}
Value_Writer structure(std::string name, uint32_t count) {
  // The count is what the record claims and is not derived from the child nodes; whoever builds
  // the tree has to keep the two in step.
  return [=](Tree_Writer &w) {
    w.p.u16(4).u32(count);
    w.text(name);
    w.text("struct s");
  };
}
Value_Writer array(std::string name) {
  return [=](Tree_Writer &w) {
    // The 10 comes back both as the item count and as the extent of dimension 1. The value text is
    // absent, and the last three numbers are the current representation 2, a count of 1 and the
    // list {2}.
    w.p.u16(5).u16(0).u32(10).u32(1).u32(0).u32(0);
    w.text(name);
    w.text("int[10]");
    w.text(std::nullopt);
    w.p.u16(2).u16(1).u16(2);
  };
}
Value_Writer pointer(std::string name) {
  return [=](Tree_Writer &w) {
    // A pointer has two texts after its type. The first is absent here, and the last, "0x1000", is
    // what dbs_mon_get_value returns. The closing numbers read: current 3, then 2 choices, 3 and
    // 4.
    w.p.u16(8).u16(0).u16(0x77);
    w.text(name);
    w.text("char *");
    w.text(std::nullopt);
    w.text("0x1000");
    w.p.u16(3).u16(2).u16(3).u16(4);
  };
}
Value_Writer class_node(std::string name) {
  return [=](Tree_Writer &w) {
    // The attribute is a single byte, so every field after it lies one byte off the layout of the
    // other kinds.
    w.p.u16(11).u8(0x40).u16(0).u32(2);
    w.text(name);
    w.text("C");
  };
}

struct Monitor_Item {
  uint16_t id;
  // The bits the tests use: 0x4000 files a new monitor, 0x8000 deletes one, 0x1000 means enabled
  // and is not reported as a change. 0x0100 and 0x0200 are change flags that are passed on. For
  // example, 0x1200 is reported as 0x0200.
  uint16_t state;
  uint32_t thread = 0;
  std::string expression = "e";
  // Without a tree the item's tree offset stays 0.
  std::optional<Tree_Node> tree = std::nullopt;
  bool with_context = false;
};

// A change packet of ITEMS, of a change of TOTAL items (these alone when 0).
Bytes monitor_packet(const std::vector<Monitor_Item> &items, uint32_t total = 0) {
  Packet p;
  const uint32_t n = uint32_t(items.size());
  // The five header words take 20 bytes: the length at 8, patched at the end, the total of the
  // whole change at 12 and the number of items in this packet at 16. A total larger than the item
  // count says that the change goes on in further packets.
  p.u32(0).u32(4).u32(0).u32(total != 0 ? total : n).u32(n);
  std::vector<uint32_t> bases;
  // A table of item offsets exists only for two or more items; a single item follows the header
  // directly at 20. With two items the table takes 8 bytes, so they start at 28 and 28 + 46 = 74.
  const uint32_t first = 20 + (n > 1 ? 4 * n : 0);
  for (uint32_t i = 0; i < n; ++i) {
    bases.push_back(first + 46 * i);
    if (n > 1)
      p.u32(bases.back());
  }
  Tree_Writer w{p};
  for (const Monitor_Item &m : items) {
    // The two zero words, at +2 and +6 of the item, are the places for the tree and context
    // offsets. An item takes exactly 46 bytes, each text counting as a 4-byte reference. A field
    // added here must also change the 46 above, or the offset table will point into the wrong
    // bytes.
    p.u16(m.id).u32(0).u32(0);
    w.text("12");
    w.text(m.expression);
    p.u32(m.thread).u16(0x22).u16(m.state).u16(0x26).u16(0x1F5).u32(0x30);
    w.text("MOD");
    w.text("PART");
    w.text("f.c");
  }
  // Contexts and trees are written in a second pass because the fixed items must lie next to each
  // other, 46 bytes apart. Each offset is patched into its item just when the position becomes
  // known.
  for (uint32_t i = 0; i < n; ++i) {
    if (items[i].with_context) {
      p.set_u32(bases[i] + 6, p.size());
      p.u16(3).u16(1).u32(10).u32(0);
    }
    if (items[i].tree)
      p.set_u32(bases[i] + 2, w.node(*items[i].tree, 0));
  }
  w.finish();
  // The length covers the texts as well, so it is set only after finish().
  p.set_u32(8, p.size());
  return p.bytes;
}

// A close request whose reply announces monitor changes, with PACKETS.
void deliver_monitors(Session &s, uint16_t token, const std::vector<Bytes> &packets) {
  // The close request is only a vehicle: the monitor it names need not exist, and the list changes
  // through the packets alone. The ASSERTs leave this helper, not the calling test.
  s.fake.push(reply(6, 0, changed_monitors));
  for (const Bytes &p : packets)
    s.fake.push(p);
  ASSERT_EQ(dba_mon_close(0, token, 1), 0);
  ASSERT_EQ(s.complete(token), 0);
}

using MonitorChanges = std::vector<std::pair<uint16_t, uint16_t>>;

// The first call, from id 0, is the one that decodes the queued packets, so its return code is the
// one handed out through RC. Errors in later calls just end the loop.
MonitorChanges monitorChanges(uint16_t *rc = nullptr) {
  MonitorChanges out;
  uint16_t id = 0, flags = 0;
  // The limit keeps a list whose links form a ring from hanging the test.
  for (int guard = 0; guard < 50; ++guard) {
    const uint16_t r = dbs_mon_get_next_changed(0, id, &id, &flags);
    if (rc != nullptr && guard == 0)
      *rc = r;
    if (r != 0 || id == 0)
      break;
    out.emplace_back(id, flags);
  }
  return out;
}

Tree_Node sample_tree() {
  // The numbers of a node are its id, its 0-based index among its siblings and its declared child
  // count. The count need not match the nodes present: the array claims 10 and has none. "s" holds
  // "a" and "p", so the tree has three levels.
  return {1,
          0,
          3,
          structure("root", 3),
          {{2, 0, 0, scalar("i", "42")},
           {3, 1, 2, structure("s", 2), {{4, 0, 10, array("a")}, {5, 1, 1, pointer("p")}}},
           {6, 2, 2, class_node("c")}}};
}

std::string name_of(const tk_tree_node *node) {
  const char *name = nullptr;
  EXPECT_EQ(dbs_mon_get_node_name(0, node, &name), 0);
  return name != nullptr ? name : "(null)";
}

TEST(TkMonTree, OneItemWithItsTreeAndContext) {
  MonitorsStarted s;
  deliver_monitors(s, 1, {monitor_packet({{9, 0x5000, 7, "a+b", sample_tree(), true}})});
  EXPECT_EQ(monitorChanges(), (MonitorChanges{{9, 0x4000}})) << "0x1000 is enabled, not reported";
  uint8_t byte = 0;
  ASSERT_EQ(dbs_mon_get_enable(0, 9, &byte), 0);
  EXPECT_EQ(byte, 1);
  ASSERT_EQ(dbs_mon_get_type_flags(0, 9, &byte), 0);
  // The item carries 0x1F5; only its low byte fits the result.
  EXPECT_EQ(byte, 0xF5);
  const char *text = nullptr;
  ASSERT_EQ(dbs_mon_get_expression(0, 9, &text), 0);
  EXPECT_STREQ(text, "a+b");
  ASSERT_EQ(dbs_mon_get_moduleName(0, 9, &text), 0);
  EXPECT_STREQ(text, "MOD");
  ASSERT_EQ(dbs_mon_get_partName(0, 9, &text), 0);
  EXPECT_STREQ(text, "PART");
  ASSERT_EQ(dbs_mon_get_fileName(0, 9, &text), 0);
  EXPECT_STREQ(text, "f.c");
  ASSERT_EQ(dbs_mon_get_stmt_num(0, 9, &text), 0);
  EXPECT_STREQ(text, "12");
  uint32_t thread = 0, word = 0;
  tk_location *where = nullptr;
  ASSERT_EQ(dbs_mon_get_context(0, 9, &thread, &where, &word), 0);
  EXPECT_EQ(thread, 7u);
  EXPECT_EQ(word, 0x30u);
  ASSERT_NE(where, nullptr);
  EXPECT_EQ(where->part, 3);
  EXPECT_EQ(where->view, 1);
  EXPECT_EQ(where->line, 9u);
  EXPECT_EQ(dbs_mon_get_expression(0, 8, &text), 209);
  EXPECT_EQ(dbs_mon_get_enable(1, 9, &byte), 125);

  tk_tree_node *root = nullptr;
  ASSERT_EQ(dbs_mon_get_root(0, 9, &root), 0);
  ASSERT_NE(root, nullptr);
  // The third argument of dbs_mon_get_next_node picks the direction: 0 parent, 1 next sibling, 2
  // previous sibling, 3 first child, 4 last child. Anything tried beyond that, here 5, answers
  // 214. A missing neighbour is not an error: the call returns 0 and sets the node to null, so
  // callers must test the pointer and not just the code.
  tk_tree_node *n = nullptr;
  ASSERT_EQ(dbs_mon_get_next_node(0, root, 0, &n), 0);
  EXPECT_EQ(n, nullptr);
  tk_tree_node *first = nullptr, *last = nullptr, *middle = nullptr;
  ASSERT_EQ(dbs_mon_get_next_node(0, root, 3, &first), 0);
  ASSERT_EQ(dbs_mon_get_next_node(0, root, 4, &last), 0);
  ASSERT_EQ(dbs_mon_get_next_node(0, first, 1, &middle), 0);
  EXPECT_EQ(name_of(first), "i");
  EXPECT_EQ(name_of(middle), "s");
  EXPECT_EQ(name_of(last), "c");
  ASSERT_EQ(dbs_mon_get_next_node(0, last, 2, &n), 0);
  EXPECT_EQ(n, middle);
  ASSERT_EQ(dbs_mon_get_next_node(0, middle, 0, &n), 0);
  EXPECT_EQ(n, root);
  ASSERT_EQ(dbs_mon_get_next_node(0, first, 2, &n), 0);
  EXPECT_EQ(n, nullptr);
  ASSERT_EQ(dbs_mon_get_next_node(0, last, 1, &n), 0);
  EXPECT_EQ(n, nullptr);
  EXPECT_EQ(dbs_mon_get_next_node(0, root, 5, &n), 214);
  tk_tree_node *arr = nullptr, *ptr = nullptr;
  ASSERT_EQ(dbs_mon_get_next_node(0, middle, 3, &arr), 0);
  ASSERT_EQ(dbs_mon_get_next_node(0, middle, 4, &ptr), 0);
  ASSERT_EQ(dbs_mon_get_next_node(0, arr, 1, &n), 0);
  EXPECT_EQ(n, ptr);
  ASSERT_EQ(dbs_mon_get_next_node(0, ptr, 0, &n), 0);
  EXPECT_EQ(n, middle);
  ASSERT_EQ(dbs_mon_get_next_node(0, ptr, 3, &n), 0);
  EXPECT_EQ(n, nullptr);

  // The accessors of each kind.
  uint32_t id = 0;
  ASSERT_EQ(dbs_mon_get_tree_node_id(0, ptr, &id), 0);
  EXPECT_EQ(id, 5u);
  // Each accessor refuses the wrong kind with its own code: 211 for no value, 210 for not a class,
  // 212 for not an array. The item count never fails: it is 0 for the scalar and the pointer, even
  // though the pointer's node declares one child.
  const struct {
    tk_tree_node *node;
    uint8_t kind;
    uint16_t value_rc, count_rc, class_rc, dims_rc;
    uint32_t count;
  } kinds[] = {
      {first, 3, 0, 0, 210, 212, 0}, {middle, 4, 211, 0, 210, 212, 2}, {arr, 5, 211, 0, 210, 0, 10},
      {ptr, 8, 0, 0, 210, 212, 0},   {last, 11, 211, 0, 0, 212, 2},
  };
  for (const auto &k : kinds) {
    uint8_t kind = 0;
    ASSERT_EQ(dbs_mon_get_node_kind(0, k.node, &kind), 0);
    EXPECT_EQ(kind, k.kind);
    EXPECT_EQ(dbs_mon_get_value(0, k.node, &text), k.value_rc) << int(k.kind);
    // Preset to 99 so that an expected 0 proves the call wrote it.
    uint32_t count = 99;
    EXPECT_EQ(dbs_mon_get_item_count(0, k.node, &count), k.count_rc) << int(k.kind);
    EXPECT_EQ(count, k.count) << int(k.kind);
    EXPECT_EQ(dbs_mon_get_class_attr(0, k.node, &byte), k.class_rc) << int(k.kind);
    uint32_t dims = 0;
    EXPECT_EQ(dbs_mon_get_array_dims(0, k.node, &dims), k.dims_rc) << int(k.kind);
  }
  uint32_t rep = 0;
  ASSERT_EQ(dbs_mon_get_value_and_rep(0, first, &text, &rep), 0);
  EXPECT_STREQ(text, "42");
  EXPECT_EQ(rep, 1u);
  ASSERT_EQ(dbs_mon_get_value(0, ptr, &text), 0);
  EXPECT_STREQ(text, "0x1000");
  ASSERT_EQ(dbs_mon_get_class_attr(0, last, &byte), 0);
  EXPECT_EQ(byte, 0x40);
  uint32_t value = 0;
  // Dimensions are numbered from 1. A number past the last one answers 213, while a node that is
  // no array answers 212 whatever the number.
  ASSERT_EQ(dbs_mon_get_dim_extent(0, arr, 1, &value), 0);
  EXPECT_EQ(value, 10u);
  ASSERT_EQ(dbs_mon_get_dim_lbound(0, arr, 1, &value), 0);
  EXPECT_EQ(value, 1u);
  EXPECT_EQ(dbs_mon_get_dim_extent(0, arr, 2, &value), 213);
  EXPECT_EQ(dbs_mon_get_dim_lbound(0, ptr, 1, &value), 212);
  const uint16_t *reps = nullptr;
  uint16_t rep_count = 0, current = 0;
  ASSERT_EQ(dbs_mon_get_rep_type_info(0, 9, ptr, &reps, &rep_count, &text, &current), 0);
  ASSERT_EQ(rep_count, 2);
  EXPECT_EQ(reps[0], 3);
  EXPECT_EQ(reps[1], 4);
  EXPECT_STREQ(text, "char *");
  EXPECT_EQ(current, 3);
  EXPECT_EQ(dbs_mon_get_rep_type_info(0, 9, middle, &reps, &rep_count, &text, &current), 211);
  // A node of no tree of the monitor leaves the outputs alone.
  tk_tree_node stranger{};
  rep_count = 77;
  // The call returns 0 although the node was not found, so a caller cannot tell from the code that
  // the outputs were left unset. The 77 makes that visible.
  ASSERT_EQ(dbs_mon_get_rep_type_info(0, 9, &stranger, &reps, &rep_count, &text, &current), 0);
  EXPECT_EQ(rep_count, 77);
  uint8_t kind = 9;
  ASSERT_EQ(dbs_mon_get_node_kind(0, &stranger, &kind), 0);
  EXPECT_EQ(kind, 0) << "a node without a value record";
  EXPECT_EQ(dbs_mon_get_value(0, &stranger, &text), 99);
}

TEST(TkMonTree, NthChildAndNthItem) {
  MonitorsStarted s;
  deliver_monitors(s, 1, {monitor_packet({{9, 0x5000, 0, "e", sample_tree()}})});
  ASSERT_EQ(monitorChanges().size(), 1u);
  tk_tree_node *root = nullptr;
  ASSERT_EQ(dbs_mon_get_root(0, 9, &root), 0);
  int32_t count = 0;
  ASSERT_EQ(dbs_mon_get_child_count(0, root, &count), 0);
  EXPECT_EQ(count, 3);
  // Children are numbered from 1, so both 0 and 4 are out of range for a root with three.
  const struct {
    uint16_t n;
    uint16_t rc;
    const char *name;
  } cases[] = {{1, 0, "i"}, {2, 0, "s"}, {3, 0, "c"}, {0, 215, nullptr}, {4, 215, nullptr}};
  for (const auto &c : cases) {
    tk_tree_node *child = nullptr;
    ASSERT_EQ(dbs_mon_get_nth_child(0, root, c.n, &child), c.rc) << c.n;
    if (c.name != nullptr) {
      EXPECT_EQ(name_of(child), c.name);
    }
  }
  tk_tree_node *child = nullptr;
  // Items go by the node's own 0-based index, unlike the children above: item 2 is "c", which is
  // child 3. An index that no child has answers 208.
  ASSERT_EQ(dbs_mon_get_nth_item(0, root, 2, &child), 0);
  EXPECT_EQ(name_of(child), "c");
  EXPECT_EQ(dbs_mon_get_nth_item(0, root, 7, &child), 208);
  // Fewer children present than the count: the walk stops at the end.
  tk_tree_node *arr = nullptr, *ptr = nullptr;
  ASSERT_EQ(dbs_mon_get_nth_child(0, root, 2, &child), 0);
  ASSERT_EQ(dbs_mon_get_nth_child(0, child, 1, &arr), 0);
  ASSERT_EQ(dbs_mon_get_nth_child(0, arr, 1, &ptr), 215) << "10 items, none present";
}

TEST(TkMonTree, ALongValueIsCut) {
  MonitorsStarted s;
  const std::string long_value(5000, 'v');
  deliver_monitors(
      s, 1, {monitor_packet({{9, 0x5000, 0, "e", Tree_Node{1, 0, 0, scalar("x", long_value)}}})});
  ASSERT_EQ(monitorChanges().size(), 1u);
  tk_tree_node *root = nullptr;
  ASSERT_EQ(dbs_mon_get_root(0, 9, &root), 0);
  const char *text = nullptr;
  ASSERT_EQ(dbs_mon_get_value(0, root, &text), 0);
  // 4095 characters are kept, which with the terminating zero makes 4096; the rest is dropped
  // without an error.
  EXPECT_EQ(std::string(text), std::string(4095, 'v'));
}

TEST(TkMonPackets, FilingReplacingAndPurging) {
  MonitorsStarted s;
  // Into an empty list an item without bit 14 is the list.
  deliver_monitors(s, 1, {monitor_packet({{5, 0x0000}})});
  EXPECT_EQ(monitorChanges(), MonitorChanges{}) << "no change flags";
  uint8_t enabled = 9;
  ASSERT_EQ(dbs_mon_get_enable(0, 5, &enabled), 0);
  EXPECT_EQ(enabled, 0);
  // Two items through the offset table: a new one at the head, one unknown.
  deliver_monitors(s, 2, {monitor_packet({{6, 0x5000, 7}, {8, 0x1000}})});
  EXPECT_EQ(monitorChanges(), (MonitorChanges{{6, 0x4000}}));
  const char *text = nullptr;
  EXPECT_EQ(dbs_mon_get_expression(0, 8, &text), 209) << "an unknown id is discarded";
  // A changed item replaces the record in place, its tree with it.
  deliver_monitors(s, 3, {monitor_packet({{5, 0x1200, 0, "new", sample_tree()}})});
  EXPECT_EQ(monitorChanges(), (MonitorChanges{{5, 0x0200}}));
  ASSERT_EQ(dbs_mon_get_expression(0, 5, &text), 0);
  EXPECT_STREQ(text, "new");
  tk_tree_node *root = nullptr;
  ASSERT_EQ(dbs_mon_get_root(0, 5, &root), 0);
  EXPECT_NE(root, nullptr);
  uint16_t next = 0, flags = 0;
  ASSERT_EQ(dbs_mon_get_next_changed(0, 6, &next, &flags), 0);
  EXPECT_EQ(next, 5u) << "the links were kept: 6 then 5";
  // Deleted: flag bit 0 until the next decode purges it.
  deliver_monitors(s, 4, {monitor_packet({{6, 0x8000}})});
  EXPECT_EQ(monitorChanges(), (MonitorChanges{{6, 0x0001}}));
  deliver_monitors(s, 5, {monitor_packet({{5, 0x1100}})});
  EXPECT_EQ(monitorChanges(), (MonitorChanges{{5, 0x0100}})) << "6 is gone";
  EXPECT_EQ(dbs_mon_get_expression(0, 6, &text), 209);
  // The id passed in must still be in the list. After a decode has purged it, a caller cannot
  // resume from it and has to start again from 0.
  EXPECT_EQ(dbs_mon_get_next_changed(0, 6, &next, &flags), 209);
}

// The new monitors of one change go to the head of the list in the engine's order, a frame's
// locals as they are declared; those of a later change come before them.
TEST(TkMonPackets, NewMonitorsOfOneChangeKeepTheirOrder) {
  MonitorsStarted s;
  deliver_monitors(s, 1, {monitor_packet({{3, 0x5000, 7, "f"}, {4, 0x5000, 7, "round"}})});
  EXPECT_EQ(monitorChanges(), (MonitorChanges{{3, 0x4000}, {4, 0x4000}}));
  // Over two packets of one change, and past a changed monitor among them.
  deliver_monitors(s, 2,
                   {monitor_packet({{7, 0x5000, 7, "held"}, {3, 0x1200, 7, "f"}}, 4),
                    monitor_packet({{8, 0x5000, 7, "seen"}, {9, 0x5000, 7, "last"}}, 4)});
  // Both packets state a total of 4 and are decoded as one change, so 8 and 9 go behind 7 and not
  // before it. Monitor 3 keeps its old place, and 4 is missing because the flag from its first
  // change is not reported twice.
  EXPECT_EQ(monitorChanges(), (MonitorChanges{{7, 0x4000}, {8, 0x4000}, {9, 0x4000}, {3, 0x0200}}));
  uint16_t next = 0, flags = 0;
  ASSERT_EQ(dbs_mon_get_next_changed(0, 9, &next, &flags), 0);
  EXPECT_EQ(next, 3u) << "the list: 7 8 9, then 3 and 4";
}

TEST(TkMonPackets, CloseFreesMonitorsAndTrees) {
  MonitorsStarted s;
  deliver_monitors(s, 1,
                   {monitor_packet({{1, 0x5000, 7, "e", sample_tree(), true}, {2, 0x5000, 8}})});
  ASSERT_EQ(monitorChanges().size(), 2u);
  // One monitor has a tree and a context, the other has neither, so the shutdown meets both
  // shapes.
  s.stop_toolkit();
}

TEST(TkMonPackets, SeededMutationsRunClean) {
  MonitorsStarted s;
  dbp *data = toolkit_data();
  const Bytes base = monitor_packet({{9, 0x5000, 7, "a+b", sample_tree(), true}, {4, 0x1000}});
  mutations(base, 12, 10000, 43, [&](const Bytes &packet) {
    // Each mutated packet goes straight into the change queue, past the request and its reply. The
    // work bit must therefore be set by hand, or the walk from 0 would find nothing to decode. Its
    // return code is ignored, since a damaged packet may well be refused.
    queue_change(4, packet);
    data->changed_info_work |= changed_monitors;
    uint16_t id = 0, flags = 0;
    dbs_mon_get_next_changed(0, 0, &id, &flags);
    for (tk_monitor *m = data->monitor_head; m != nullptr; m = m->next)
      for (tk_tree_node *n = m->root; n != nullptr; n = next_node_preorder(n)) {
        // Reads the texts of every node that was built, so a bad pointer left behind by the decode
        // is actually followed.
        const char *text = nullptr;
        dbs_mon_get_node_name(0, n, &text);
        dbs_mon_get_value(0, n, &text);
      }
    // Drops the queued change and the monitors, so that the next mutation starts from an empty
    // list and does not depend on the one before.
    clear_changed_info(tk_context(), 16);
    expr_free(data);
  });
}

TEST(TkMonPackets, ThreadDeletionRemovesItsMonitors) {
  MonitorsStarted s;
  deliver_monitors(
      s, 1, {monitor_packet({{1, 0x5000, 7}, {2, 0x5000, 8}, {3, 0x5000, 7, "e", sample_tree()}})});
  ASSERT_EQ(monitorChanges().size(), 3u);
  tk_connection *context = nullptr;
  dbp *data = nullptr;
  ASSERT_EQ(dbpcheck(0, &context, &data), 0);
  // Called directly with thread 7. It has to unlink 1 at the head and 3 at the tail, with its
  // tree, and leave 2 of thread 8 between them.
  monitors_item_free(data, 7);
  const char *text = nullptr;
  EXPECT_EQ(dbs_mon_get_expression(0, 1, &text), 209);
  EXPECT_EQ(dbs_mon_get_expression(0, 3, &text), 209);
  EXPECT_EQ(dbs_mon_get_expression(0, 2, &text), 0);
}

TEST(TkMonPackets, ANodeLinkBackIntoTheTreeEndsTheDecode) {
  MonitorsStarted s;
  Bytes packet = monitor_packet({{9, 0x5000, 0, "e", sample_tree()}});
  // The root's first child is at 20 + 46; point that node's first child back at the root.
  const uint32_t root = get_u32(packet, 20 + 2);
  const uint32_t first = get_u32(packet, root + 16);
  for (int i = 0; i < 4; ++i)
    packet[first + 16 + i] = uint8_t(root >> (24 - 8 * i));
  deliver_monitors(s, 1, {packet});
  uint16_t rc = 0;
  monitorChanges(&rc);
  // The bad link is reported by the very first call, the one that decodes.
  EXPECT_EQ(rc, 21);
  tk_tree_node *node = nullptr;
  ASSERT_EQ(dbs_mon_get_root(0, 9, &node), 0) << "the monitor is filed with what was built";
  tk_tree_node *child = nullptr, *grandchild = nullptr;
  ASSERT_EQ(dbs_mon_get_next_node(0, node, 3, &child), 0);
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(name_of(child), "i");
  ASSERT_EQ(dbs_mon_get_next_node(0, child, 3, &grandchild), 0);
  EXPECT_EQ(grandchild, nullptr);
  // The root declares three children, but its last child is also its first: "s" and "c" were not
  // built after the bad link.
  ASSERT_EQ(dbs_mon_get_next_node(0, node, 4, &grandchild), 0);
  EXPECT_EQ(grandchild, child) << "the walk ended there";
}

} // namespace
