// Symbol nodes: lazily read children, walks, attach refusals and freeing.
#include "readers/record_holder.hpp"
#include "readers/symbol_node.hpp"
#include "symbol_fakes.hpp"

#include <gtest/gtest.h>

#include <map>

namespace {

Reader_Symbol_Node *leaf(Debug_Reader *owner, uint32_t position) {
  return std::make_unique<Reader_Symbol_Node>(8, owner, position).release();
}

uint32_t position_of(Symbol_Node *node) {
  return static_cast<Reader_Symbol_Node *>(node)->position();
}

// Tree read on demand: 1 {10 {100, 101}, 11}, 2, 3 {30}.
class Tree_Test : public ::testing::Test {
protected:
  void SetUp() override {
    reader.children = [this](Reader_Symbol_Node *parent, uint32_t position) {
      auto found = shape.find(position);
      if (found == shape.end())
        return static_cast<Reader_Symbol_Node *>(nullptr);
      Reader_Symbol_Node *first = nullptr;
      Reader_Symbol_Node *last = nullptr;
      for (uint32_t child : found->second) {
        Reader_Symbol_Node *node = leaf(&reader, child);
        if (first == nullptr) {
          first = node;
          Reader_Symbol_Node::attach_first_child(parent, node);
        } else {
          Reader_Symbol_Node::attach_next_sibling(last, node);
        }
        last = node;
      }
      return first;
    };
    for (uint32_t p : {1u, 2u, 3u}) {
      Reader_Symbol_Node *node = leaf(&reader, p);
      if (root == nullptr)
        root = node;
      else
        Reader_Symbol_Node::attach_next_sibling(last, node);
      last = node;
    }
  }
  void TearDown() override { Reader_Symbol_Node::free_tree(root); }

  Scripted_Reader reader;
  std::map<uint32_t, std::vector<uint32_t>> shape{{1, {10, 11}}, {10, {100, 101}}, {3, {30}}};
  Reader_Symbol_Node *root = nullptr;
  Reader_Symbol_Node *last = nullptr;
};

TEST_F(Tree_Test, PreOrderWalkReadsEveryLevelOnce) {
  std::vector<uint32_t> walked;
  for (Symbol_Node *node = root; node != nullptr; node = node->next_in_walk())
    walked.push_back(position_of(node));
  EXPECT_EQ(walked, (std::vector<uint32_t>{1, 10, 100, 101, 11, 2, 3, 30}));
  int reads = reader.child_reads;
  Symbol_Node *ten = root->first_child();
  EXPECT_EQ(position_of(ten), 10u);
  EXPECT_EQ(ten->parent(), root);
  EXPECT_EQ(reader.child_reads, reads) << "children are kept once read";
  // From a leaf whose parent has a next sibling, the walk goes there.
  Symbol_Node *hundred_one = ten->first_child()->next_sibling();
  EXPECT_EQ(position_of(hundred_one->next_in_walk()), 11u);
  EXPECT_EQ(hundred_one->previous_sibling(), ten->first_child());
  EXPECT_EQ(hundred_one->parent(), ten);
  // The last node of the tree ends the walk.
  Symbol_Node *thirty = root->next_sibling()->next_sibling()->first_child();
  EXPECT_EQ(thirty->next_in_walk(), nullptr);
}

TEST_F(Tree_Test, LeavesWithoutChildrenAskAgain) {
  Symbol_Node *two = root->next_sibling();
  int reads = reader.child_reads;
  EXPECT_EQ(two->first_child(), nullptr);
  EXPECT_EQ(two->first_child(), nullptr);
  EXPECT_EQ(reader.child_reads, reads + 2);
}

TEST_F(Tree_Test, FreeingFromANonRootFreesNothing) {
  root->first_child(); // read a level so there is something below
  auto *ten = static_cast<Reader_Symbol_Node *>(root->first_child());
  Reader_Symbol_Node::free_tree(ten); // has a parent
  Reader_Symbol_Node::free_chain(
      static_cast<Reader_Symbol_Node *>(ten->next_sibling())); // has a previous
  Reader_Symbol_Node::free_tree(static_cast<Reader_Symbol_Node *>(root->next_sibling()));
  EXPECT_EQ(position_of(ten->next_sibling()), 11u) << "still alive (ASan would report otherwise)";
  EXPECT_EQ(position_of(root->next_sibling()), 2u);
  // TearDown frees everything from the root; the leak checker confirms it.
}

TEST(Symbol_Node_Test, AttachRefusals) {
  Reader_Symbol_Node *a = leaf(nullptr, 1);
  Reader_Symbol_Node *b = leaf(nullptr, 2);
  Reader_Symbol_Node *c = leaf(nullptr, 3);
  Reader_Symbol_Node *d = leaf(nullptr, 4);
  Reader_Symbol_Node::attach_first_child(a, b);
  Reader_Symbol_Node::attach_first_child(a, c); // a already has a first child
  EXPECT_EQ(a->first_child(), b);
  EXPECT_EQ(c->parent(), nullptr);
  Reader_Symbol_Node::attach_first_child(c, b); // b already has a parent
  EXPECT_EQ(c->first_child(), nullptr);
  Reader_Symbol_Node::attach_next_sibling(b, c);
  EXPECT_EQ(c->parent(), a) << "a sibling takes the node's parent";
  Reader_Symbol_Node::attach_next_sibling(b, d); // b already has a next
  EXPECT_EQ(d->previous_sibling(), nullptr);
  Reader_Symbol_Node::attach_next_sibling(d, c); // c already has a previous
  EXPECT_EQ(d->next_sibling(), nullptr);
  Reader_Symbol_Node::attach_next_sibling(d, b); // b has a parent
  EXPECT_EQ(d->next_sibling(), nullptr);
  // A node without owner never has children.
  EXPECT_EQ(d->first_child(), nullptr);
  EXPECT_EQ(d->next_in_walk(), nullptr);
  Reader_Symbol_Node::free_tree(a);
  Reader_Symbol_Node::free_tree(d);
}

TEST(Symbol_Node_Test, RecordsStartZeroed) {
  Reader_Symbol_Node node(64, nullptr, 7);
  auto *bytes = static_cast<const uint8_t *>(node.record());
  for (int i = 0; i < 64; ++i)
    ASSERT_EQ(bytes[i], 0) << i;
  Type_Record_Holder holder(32);
  bytes = static_cast<const uint8_t *>(holder.record());
  for (int i = 0; i < 32; ++i)
    ASSERT_EQ(bytes[i], 0) << i;
}

TEST(Symbol_Node_Test, PublicChainWalksFlat) {
  Public_Symbol_Record first_record;
  first_record.name = "a";
  Public_Symbol_Record second_record;
  second_record.name = "b";
  auto *first = std::make_unique<Public_Symbol_Node>(first_record).release();
  auto *second = std::make_unique<Public_Symbol_Node>(second_record).release();
  Public_Symbol_Node::link(first, second);
  EXPECT_EQ(first->next_in_walk(), second);
  EXPECT_EQ(second->previous_sibling(), first);
  EXPECT_EQ(first->first_child(), nullptr);
  EXPECT_EQ(second->parent(), nullptr);
  EXPECT_EQ(second->next_sibling(), nullptr);
  EXPECT_STREQ(static_cast<Public_Symbol_Record *>(second->record())->name, "b");
  Public_Symbol_Node::free_chain(first);
}

TEST(Type_Table_Test, LoaderAsksTheOwner) {
  Scripted_Reader reader;
  Reader_Type_Table table(&reader);
  reader.types = [&](uint32_t index) -> Type_Record_Holder * {
    if (index != 0x1001)
      return nullptr;
    auto holder = std::make_unique<Type_Record_Holder>(16);
    Type_Record_Holder *raw = holder.get();
    table.set(std::move(holder), index);
    return raw;
  };
  EXPECT_EQ(table.peek(0x1001), nullptr) << "peek never loads";
  EXPECT_EQ(reader.type_reads, 0);
  CUL_Sparse_Entry *entry = table.get(0x1001);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(table.get(0x1001), entry);
  EXPECT_EQ(reader.type_reads, 1);
  EXPECT_EQ(table.get(0x1002), nullptr);
  EXPECT_EQ(table.get(0x1002), nullptr);
  EXPECT_EQ(reader.type_reads, 2) << "a failed load is remembered";
}

} // namespace
