// Classes: the classes of a part, the class table and the class-details tree.
#include "tk_cache_fixtures.hpp"
#include "tk_mutation.hpp"
#include "tk_private.hpp"
#include "tk_tree_writer.hpp"

using namespace tk_test;

namespace {

// Builds class lists and class-details trees as reply bytes and checks what the toolkit's readers
// make of them. Work goes in two steps: a dbd_ call sends the request and its completion leaves
// the reply held, then a dbs_ info call decodes it into the class table or a tree. The other dbs_
// calls read those records, so they depend on the info call having run. Class records are shared
// between parts, and a details tree hangs on its class. The seeded tests skip the wire and hand
// mutated replies straight to the decoders.
struct Class_Item {
  uint32_t id;
  std::optional<std::string> name;
  std::vector<uint32_t> supers{};
  std::vector<uint32_t> subs{};
};

// After seven words, with the length at 20 and the item count at 24, come the items. Both id
// counts precede the two id lists, supers first, so a reader needs the first count to find where
// the subs begin.
Bytes classes_reply(const std::vector<Class_Item> &classes) {
  std::vector<Item> items;
  for (const Class_Item &c : classes) {
    Item item;
    item.fixed.u32(c.id);
    item.text(c.name);
    item.fixed.u32(uint32_t(c.supers.size())).u32(uint32_t(c.subs.size()));
    for (uint32_t id : c.supers)
      item.fixed.u32(id);
    for (uint32_t id : c.subs)
      item.fixed.u32(id);
    items.push_back(item);
  }
  Packet p;
  p.u32(203).u32(0).u32(0).u32(0).u32(0).u32(0).u32(uint32_t(items.size()));
  append_items(p, items);
  p.set_u32(20, p.size());
  return p.bytes;
}

// Leaves the toolkit initialized with two views and holding part 3, which the class requests need:
// an unknown part is answered with 204.
struct ClassesStarted : Session {
  ClassesStarted() {
    open();
    initialize({"Source", "Disassembly"});
    take_one_part(*this, 3);
  }
  // Completion succeeds before the reply is decoded; the info call does that and fills in the
  // list. The copy reads count ids from a bare pointer, so count must not exceed the number of
  // classes in the answer.
  std::vector<uint32_t> fetch(uint16_t token, uint16_t part, const Bytes &answer, int count) {
    fake.push(answer);
    uint32_t *ids = nullptr;
    EXPECT_EQ(dbd_class_get_part_classes(0, token, part, &ids), 0);
    EXPECT_EQ(complete(token), 0);
    EXPECT_EQ(dbs_class_get_part_classes_info(0, 0, part, &ids), 0);
    return ids != nullptr ? std::vector<uint32_t>(ids, ids + count) : std::vector<uint32_t>{};
  }
};

using Ids = std::vector<uint32_t>;

TEST(TkClasses, ThreeClassesAndTheirBases) {
  ClassesStarted s;
  int count = 0;
  // Before a fetch the count is refused with 234, whereas asking if the classes are there succeeds
  // and answers 0.
  EXPECT_EQ(dbs_class_get_base_class_count(0, 3, &count), 234);
  ASSERT_EQ(dbs_class_verify_class_info(0, 3, &count), 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(dbs_class_verify_class_info(0, 99, &count), 204);
  const Ids ids =
      s.fetch(2, 3, classes_reply({{7, "Base", {}, {8}}, {8, "Derived", {7}}, {9, {}}}), 3);
  // The request is 0xCB, or 203, then the length of 10, then the part number in two bytes.
  EXPECT_EQ(hex(s.fake.last_request()), "00 00 00 CB 00 00 00 0A 00 03");
  EXPECT_EQ(ids, (Ids{7, 8, 9}));
  ASSERT_EQ(dbs_class_get_class_count(0, 3, &count), 0);
  EXPECT_EQ(count, 3);
  ASSERT_EQ(dbs_class_get_base_class_count(0, 3, &count), 0);
  // Base classes are those without a super class: 7 and 9 qualify, while 8 has 7 above it.
  EXPECT_EQ(count, 2);
  uint32_t *list = nullptr;
  ASSERT_EQ(dbs_class_get_base_classes(0, 3, &list), 0);
  EXPECT_EQ(Ids(list, list + 2), (Ids{7, 9}));
  ASSERT_EQ(dbs_class_get_super_class_count(0, 8, &count), 0);
  EXPECT_EQ(count, 1);
  ASSERT_EQ(dbs_class_get_super_class(0, 8, &list), 0);
  EXPECT_EQ(list[0], 7u);
  ASSERT_EQ(dbs_class_get_subclass_count(0, 7, &count), 0);
  EXPECT_EQ(count, 1);
  ASSERT_EQ(dbs_class_get_subclass(0, 7, &list), 0);
  EXPECT_EQ(list[0], 8u);
  // Class 9 has no super class, which is a success with a null list; callers have to go by the
  // count before reading it.
  ASSERT_EQ(dbs_class_get_super_class(0, 9, &list), 0);
  EXPECT_EQ(list, nullptr);
  const char *name = nullptr;
  ASSERT_EQ(dbs_class_get_class_name(0, 7, &name), 0);
  EXPECT_STREQ(name, "Base");
  ASSERT_EQ(dbs_class_get_class_name(0, 9, &name), 0);
  EXPECT_EQ(name, nullptr);
  EXPECT_EQ(dbs_class_get_class_name(0, 10, &name), 233);
  // A fetched part answers at once.
  const uint32_t sent = s.fake.request_count();
  uint32_t *again = nullptr;
  // There is no completion to wait for here: the call itself returns the list, and the unchanged
  // request count shows that nothing was sent.
  ASSERT_EQ(dbd_class_get_part_classes(0, 3, 3, &again), 0);
  EXPECT_EQ(Ids(again, again + 3), ids);
  EXPECT_EQ(s.fake.request_count(), sent);
  EXPECT_EQ(dbd_class_get_part_classes(0, 4, 99, &again), 204);
}

TEST(TkClasses, OneClassItemAndAClassAlreadyHeld) {
  ClassesStarted s;
  // Part 4 arrives as a kind 1 change packet and has to be walked before its classes can be asked
  // for.
  ASSERT_EQ(deliver(s, 2, 0x80000000,
                    {item_packet(1, 1, {part_item(4, 0, "n.c", "n.c", "p", 1, two_views())})}),
            0);
  ASSERT_EQ(walk_parts_changed(), (std::vector<uint16_t>{4}));
  EXPECT_EQ(s.fetch(3, 3, classes_reply({{7, "First"}}), 1), (Ids{7}));
  EXPECT_EQ(s.fetch(4, 4, classes_reply({{7, "Second", {5}}, {11, "Other"}}), 2), (Ids{7, 11}));
  const char *name = nullptr;
  ASSERT_EQ(dbs_class_get_class_name(0, 7, &name), 0);
  EXPECT_STREQ(name, "First") << "the table keeps its record";
  int count = 0;
  ASSERT_EQ(dbs_class_get_base_class_count(0, 4, &count), 0);
  // Class 7 was filed from part 3 without a super class, so the 5 in the second reply is dropped.
  // 7 and 11 both count as bases; taking the 5 would have given 1.
  EXPECT_EQ(count, 2) << "the held record has no super class";
}

TEST(TkClasses, ACountPastTheReplyKeepsItHeld) {
  ClassesStarted s;
  Bytes bad = classes_reply({{7, "A"}, {8, "B"}});
  // Changes the high byte of the count, turning 2 into 0x10000002. The command still completes
  // with 0 because the reply is just stored; the info call finds the fault, answers 21 and leaves
  // the part unfetched.
  bad[24] = 0x10;
  s.fake.push(bad);
  uint32_t *ids = nullptr;
  ASSERT_EQ(dbd_class_get_part_classes(0, 2, 3, &ids), 0);
  ASSERT_EQ(s.complete(2), 0);
  EXPECT_EQ(dbs_class_get_part_classes_info(0, 0, 3, &ids), 21);
  int fetched = 1;
  ASSERT_EQ(dbs_class_verify_class_info(0, 3, &fetched), 0);
  EXPECT_EQ(fetched, 0);
}

// Class-details value records.
Value_Writer kind12(std::string name) {
  // The captures are copies because the writer runs later, when the tree is written, after the
  // parameters are gone.
  return [=](Tree_Writer &w) {
    w.p.u16(12).u8(1).u32(2);
    w.text(name);
  };
}
// A base class record. The flag means virtual when it is exactly 0x80; the tree below also has
// 0x81, which must read as not virtual.
Value_Writer kind13(uint8_t access, uint8_t flag, std::string name) {
  return [=](Tree_Writer &w) {
    w.p.u16(13).u8(access).u8(flag);
    w.text(name);
  };
}
Value_Writer kind14(uint8_t access, uint8_t scope, std::string type, std::string name) {
  return [=](Tree_Writer &w) {
    w.p.u16(14).u8(access).u8(scope);
    w.text(type);
    w.text(name);
  };
}
Value_Writer kind15(std::string name) {
  return [=](Tree_Writer &w) {
    w.p.u16(15);
    w.text(name);
  };
}
// The byte 9 sits before the type and the text "third" after the name, so a reader that gets the
// record's layout wrong picks up the wrong type or name.
Value_Writer kind16(uint8_t access, uint8_t scope, std::string type, std::string name) {
  return [=](Tree_Writer &w) {
    w.p.u16(16).u8(access).u8(scope).u8(9);
    w.text(type);
    w.text(name);
    w.text("third");
  };
}
Value_Writer kind17(std::string type, std::string name) {
  return [=](Tree_Writer &w) {
    w.p.u16(17);
    w.text(type);
    w.text(name);
    w.text(std::nullopt);
  };
}

Bytes class_details_reply(const Tree_Node &root) {
  Packet p;
  p.u32(201).u32(0).u32(0).u32(0).u32(0).u32(0).u32(0);
  Tree_Writer w{p};
  // The word at 24 takes the value node returns for the root. The total length waits until finish
  // has run, so that it covers everything written.
  p.set_u32(24, w.node(root, 0));
  w.finish();
  p.set_u32(20, p.size());
  return p.bytes;
}

// A root with six children covering kinds 13 to 17, kind 13 twice. The second number is the place
// among the siblings, 0 to 5, and the third is the child count.
Tree_Node class_tree() {
  return {1,
          0,
          6,
          kind12("C"),
          {{2, 0, 0, kind13(1, 0x80, "B1")},
           {3, 1, 0, kind13(2, 0x81, "B2")},
           {4, 2, 0, kind14(3, 4, "int", "m")},
           {5, 3, 0, kind15("x")},
           {6, 4, 0, kind16(1, 2, "void ()", "f")},
           {7, 5, 0, kind17("T", "t")}}};
}

// Relation 3 leads to the first child and 1 to the next sibling, with null at the end. The guard
// stops at 20 nodes, so siblings linked in a ring fail the size check instead of hanging the test.
std::vector<tk_tree_node *> children(tk_tree_node *root) {
  std::vector<tk_tree_node *> out;
  tk_tree_node *n = nullptr;
  EXPECT_EQ(dbs_class_get_next_node(0, root, 3, &n), 0);
  for (int guard = 0; n != nullptr && guard < 20; ++guard) {
    out.push_back(n);
    EXPECT_EQ(dbs_class_get_next_node(0, n, 1, &n), 0);
  }
  return out;
}

TEST(TkClasses, DetailsTreeAndItsAccessors) {
  ClassesStarted s;
  s.fetch(2, 3, classes_reply({{7, "C"}}), 1);
  s.fake.push(class_details_reply(class_tree()));
  ASSERT_EQ(dbd_class_get_class_details(0, 3, 7), 0);
  ASSERT_EQ(s.complete(3), 0);
  EXPECT_EQ(hex(s.fake.last_request()), "00 00 00 C9 00 00 00 0C 00 00 00 07");
  ASSERT_EQ(dbs_class_get_class_details_info(0, 0, 7), 0);
  tk_tree_node *root = nullptr;
  ASSERT_EQ(dbs_class_get_root(0, 7, &root), 0);
  ASSERT_NE(root, nullptr);
  const std::vector<tk_tree_node *> nodes = children(root);
  ASSERT_EQ(nodes.size(), 6u);
  const char *text = nullptr;
  ASSERT_EQ(dbs_class_get_node_name(0, root, &text), 0);
  EXPECT_STREQ(text, "C");
  const char *names[] = {"B1", "B2", "m", "x", "f", "t"};
  for (size_t i = 0; i < nodes.size(); ++i) {
    uint8_t kind = 0;
    ASSERT_EQ(dbs_class_get_node_kind(0, nodes[i], &kind), 0);
    // The kinds run 13, 13, 14, 15, 16, 17: index 0 gives 13, and from index 1 on it is 13 + i -
    // 1, so index 5 gives 17.
    EXPECT_EQ(kind, 13 + (i == 0 ? 0 : i - 1));
    ASSERT_EQ(dbs_class_get_node_name(0, nodes[i], &text), 0);
    EXPECT_STREQ(text, names[i]);
  }
  int is_virtual = 9;
  ASSERT_EQ(dbs_class_is_virtual(0, nodes[0], &is_virtual), 0);
  EXPECT_EQ(is_virtual, 1);
  ASSERT_EQ(dbs_class_is_virtual(0, nodes[1], &is_virtual), 0);
  EXPECT_EQ(is_virtual, 0) << "0x81 is not 0x80";
  // An accessor asked about a kind that lacks the field answers 99. This one is a member, kind 14,
  // and only kind 13 has the flag.
  EXPECT_EQ(dbs_class_is_virtual(0, nodes[2], &is_virtual), 99);
  uint8_t byte = 0;
  ASSERT_EQ(dbs_class_get_node_access(0, nodes[2], &byte), 0);
  EXPECT_EQ(byte, 3);
  ASSERT_EQ(dbs_class_get_member_scope(0, nodes[2], &byte), 0);
  EXPECT_EQ(byte, 4);
  // Kinds 14 and 16 both carry a scope, but each has its own accessor and the other one refuses
  // it.
  EXPECT_EQ(dbs_class_get_member_scope(0, nodes[4], &byte), 99);
  ASSERT_EQ(dbs_class_get_entry_scope(0, nodes[4], &byte), 0);
  EXPECT_EQ(byte, 2);
  EXPECT_EQ(dbs_class_get_node_access(0, nodes[3], &byte), 99);
  ASSERT_EQ(dbs_class_get_node_type(0, nodes[2], &text), 0);
  EXPECT_STREQ(text, "int");
  ASSERT_EQ(dbs_class_get_node_type(0, nodes[4], &text), 0);
  EXPECT_STREQ(text, "void ()");
  ASSERT_EQ(dbs_class_get_node_type(0, nodes[5], &text), 0);
  EXPECT_STREQ(text, "T");
  EXPECT_EQ(dbs_class_get_node_type(0, nodes[3], &text), 99);
  tk_tree_node *n = nullptr;
  EXPECT_EQ(dbs_class_get_next_node(0, root, 5, &n), 214);
  // Relation 0 is the parent. An unknown relation such as 5 is refused with 214.
  ASSERT_EQ(dbs_class_get_next_node(0, nodes[5], 0, &n), 0);
  EXPECT_EQ(n, root);

  // Fetched again: the tree is replaced; the free request keeps it.
  s.fake.push(class_details_reply(Tree_Node{1, 0, 0, kind15("only")}));
  ASSERT_EQ(dbd_class_get_class_details(0, 4, 7), 0);
  ASSERT_EQ(s.complete(4), 0);
  ASSERT_EQ(dbs_class_get_class_details_info(0, 0, 7), 0);
  ASSERT_EQ(dbs_class_get_root(0, 7, &root), 0);
  EXPECT_EQ(children(root).size(), 0u);
  s.fake.push(reply(202, 0, 0));
  ASSERT_EQ(dbd_class_free_class_details(0, 5, 7), 0);
  ASSERT_EQ(s.complete(5), 0);
  EXPECT_EQ(hex(s.fake.last_request()), "00 00 00 CA 00 00 00 0C 00 00 00 07");
  ASSERT_EQ(dbs_class_get_root(0, 7, &root), 0);
  EXPECT_NE(root, nullptr);
}

TEST(TkClasses, CloseFreesClassesWithTheirDetails) {
  ClassesStarted s;
  // The two classes refer to each other and 7 also owns a tree, so stopping has to release
  // records, id lists and nodes alike. The test has no check after the stop and relies on it
  // returning.
  s.fetch(2, 3, classes_reply({{7, "C", {}, {8}}, {8, "D", {7}}}), 2);
  s.fake.push(class_details_reply(class_tree()));
  ASSERT_EQ(dbd_class_get_class_details(0, 3, 7), 0);
  ASSERT_EQ(s.complete(3), 0);
  ASSERT_EQ(dbs_class_get_class_details_info(0, 0, 7), 0);
  s.stop_toolkit();
}

TEST(TkClasses, SeededMutationsRunClean) {
  ClassesStarted s;
  dbp *data = toolkit_data();
  tk_part *part = ptab_part(data, 3);
  ASSERT_NE(part, nullptr);
  mutations(classes_reply({{7, "Base", {}, {8}}, {8, "Derived", {7}}, {9, {}}}), 24, 10000, 43,
            [&](const Bytes &reply) {
              hold(reply);
              // Without this reset, a round that decoded successfully would leave the part marked
              // as fetched, and later replies would be answered from it without being decoded.
              part->classes_fetched = 0;
              uint32_t *ids = nullptr;
              dbs_class_get_part_classes_info(0, 0, 3, &ids);
            });
  mutations(class_details_reply(class_tree()), 24, 10000, 44, [&](const Bytes &reply) {
    hold(reply);
    dbs_class_get_class_details_info(0, 0, 7);
    tk_tree_node *root = nullptr;
    // A round may leave no tree to walk. Where there is one, visiting each node and asking for its
    // name touches the links and texts the decoder built.
    if (dbs_class_get_root(0, 7, &root) == 0)
      for (tk_tree_node *n = root; n != nullptr; n = next_node_preorder(n)) {
        const char *text = nullptr;
        dbs_class_get_node_name(0, n, &text);
      }
  });
}

TEST(TkClasses, DetailsOfAnUnknownClassFileANewOne) {
  ClassesStarted s;
  s.fake.push(class_details_reply(class_tree()));
  ASSERT_EQ(dbd_class_get_class_details(0, 2, 42), 0);
  ASSERT_EQ(s.complete(2), 0);
  ASSERT_EQ(dbs_class_get_class_details_info(0, 0, 42), 0);
  const char *name = "x";
  ASSERT_EQ(dbs_class_get_class_name(0, 42, &name), 0);
  // The new record has no name even though the tree's root is called "C": names come from the
  // class list, not from the details. Starting from "x" shows that null was really written.
  EXPECT_EQ(name, nullptr);
  tk_tree_node *root = nullptr;
  ASSERT_EQ(dbs_class_get_root(0, 42, &root), 0);
  EXPECT_EQ(children(root).size(), 6u);
  EXPECT_EQ(dbs_class_get_class_details_info(0, 0, 42), 99) << "nothing held any more";
}

} // namespace
