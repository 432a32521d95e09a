// Monitor trees: groups into members, tables into elements, the evaluator's
// types and representations.
#include "cob_fixture.hpp"

namespace {

// Evaluates one record, REC, through the debugger entries and opens it as a tree, checking member
// order, offsets, element counts, formatted values and the offered representations. SetUp
// validates and evaluates the name and builds the root node; each test then descends from that
// root with member() and element(), or puts a type into a node of its own. The type information,
// the result and the root have to exist before a node is queried, and TearDown releases the first
// and last of them before the base fixture goes down.
class CobTree : public CobFixture {
protected:
  void SetUp() override {
    CobFixture::SetUp();
    six = engine.item("Ck3,2,5");
    // The table occupies 60 bytes and an element 3, which gives the 20 elements the table test
    // expects. The element type is wrapped in an alias so that opening an element also has to
    // resolve it.
    table = engine.array(engine.alias(six), 60);
    inner = engine.group({{"X", engine.item("Ca2"), 0}, {"Y", six, 2}}, 5);
    // The parts lie end to end: TAB at 0 for 60 bytes, SUB at 60 for 5, and an unnamed byte at 65,
    // making 66. A change to one size shifts the offsets the tests spell out.
    rec = engine.group({{"TAB", table, 0}, {"SUB", inner, 60}, {nullptr, engine.item("Ca1"), 65}},
                       66);
    engine.static_symbol("REC", 0x100, rec);
    ExprIntRep rep = build("REC");
    EXPECT_EQ(t.DbgValidateExpr(rep, engine.context(), &info), 2);
    EXPECT_EQ(t.DbgEvaluateExpr(rep, engine.context(), &result_, nullptr), 32);
    // The parsed expression is no longer needed once it is evaluated; the root is built from the
    // type information alone.
    t.DbgFreeExprIntRep(rep);
    EXPECT_EQ(t.DbgBuildRootNodeInfo(info, &root), 14);
  }
  void TearDown() override {
    t.DbgFreeTreeNodeInfo(root);
    t.DbgFreeTypeResultInfo(info);
    CobFixture::TearDown();
  }

  // Member N of PARENT; its name into *NAME.
  TreeNodeInfo member(TreeNodeInfo parent, uint32_t n, std::string *name = nullptr) {
    // N counts from 1. On any answer but 24 the result is null and *NAME keeps its earlier value,
    // so a caller should check the node before relying on the name.
    TreeNodeInfo node = nullptr;
    const char *text = nullptr;
    if (t.DbgQueryStructElementInfo(info, parent, n, &node, &text) != 24)
      return nullptr;
    // An unnamed member comes back with a null text; the marker keeps it distinct from a member
    // with an empty name.
    if (name != nullptr)
      *name = text == nullptr ? "<none>" : text;
    nodes.emplace_back(node);
    return node;
  }
  TreeNodeInfo element(TreeNodeInfo parent, uint32_t n) {
    TreeNodeInfo node = nullptr;
    if (t.DbgQueryArrayElementInfo(info, parent, n, &node) != 26)
      return nullptr;
    nodes.emplace_back(node);
    return node;
  }

  DbgTypeId six, table, inner, rec;
  TypeResultInfo info = nullptr;
  TreeNodeInfo root = nullptr;
  // Owns the nodes handed out by the element queries, so the raw pointers the tests hold stay
  // valid for the whole test. The root is not among them, as TearDown releases it through its own
  // entry.
  std::vector<std::unique_ptr<CobTreeNode>> nodes;
};

TEST_F(CobTree, GroupsOpenIntoMembersInOrder) {
  uint32_t count = 0;
  ASSERT_EQ(t.DbgQueryStructInfo(info, root, &count), 18);
  EXPECT_EQ(count, 3u);
  std::string name;
  TreeNodeInfo tab = member(root, 1, &name);
  ASSERT_NE(tab, nullptr);
  EXPECT_EQ(name, "TAB");
  EXPECT_EQ(tab->offset, 0u);
  TreeNodeInfo sub = member(root, 2, &name);
  EXPECT_EQ(name, "SUB");
  EXPECT_EQ(sub->offset, 60u);
  TreeNodeInfo filler = member(root, 3, &name);
  EXPECT_EQ(name, "<none>");
  EXPECT_EQ(filler->offset, 65u);
  // One below the first member and one past the last are both refused.
  EXPECT_EQ(member(root, 0), nullptr);
  EXPECT_EQ(member(root, 4), nullptr);
  TreeNodeInfo y = member(sub, 2, &name);
  EXPECT_EQ(name, "Y");
  // Offsets count from the start of the record, not from the parent: SUB at 60 plus Y at 2 is 62.
  EXPECT_EQ(y->offset, 62u);
  EXPECT_EQ(t.DbgQueryStructInfo(info, y, &count), 19);
  // The value of a nested member, at the stack item's base plus its offset.
  engine.poke(engine.base + 0x100 + 62, bytes_of({0x00, 0x12, 0x3D}));
  const char *text = nullptr;
  // The nibbles 0 0 1 2 3 are the digits and D is the minus sign; with two decimals this reads
  // -001.23, leading zeros kept. The bytes were stored after SetUp evaluated REC, so the text has
  // to reflect storage as it is now.
  EXPECT_EQ(t.DbgFormatTreeValue(y, 2, result_, &text), 38);
  EXPECT_STREQ(text, "-001.23");
  uint32_t address = 0;
  DbgTypeId type;
  EXPECT_EQ(t.DbgCalcStackItemAddress(nullptr, result_, y, &address, &type), 56);
  EXPECT_EQ(address, engine.base + 0x100 + 62);
  EXPECT_TRUE(same_type(type, six));
}

TEST_F(CobTree, TablesOpenIntoElements) {
  TreeNodeInfo tab = member(root, 1);
  uint32_t count = 0;
  // Starts at a nonzero value so that the 0 expected below must have been written by the query.
  uint32_t word = 7;
  ASSERT_EQ(t.DbgQueryArrayInfo(info, tab, &count, &word), 20);
  EXPECT_EQ(count, 20u);
  EXPECT_EQ(word, 0u);
  TreeNodeInfo first = element(tab, 1);
  TreeNodeInfo third = element(tab, 3);
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(first->offset, 0u);
  // Element 3 starts after two elements of 3 bytes.
  EXPECT_EQ(third->offset, 6u);
  EXPECT_TRUE(same_type(third->type, six)); // the alias is followed
  EXPECT_EQ(t.DbgQueryArrayInfo(info, root, &count, &word), 21);
  EXPECT_EQ(element(root, 1), nullptr);
  EXPECT_STREQ(t.DbgArrayElementFullName(nullptr, nullptr, "TAB", 3), "TAB(3)");
  EXPECT_STREQ(t.DbgArrayElementFullName(nullptr, nullptr, "TAB", 7), "TAB(7)");
  EXPECT_EQ(t.DbgArrayElementFullName(nullptr, nullptr, nullptr, 7), nullptr);
}

TEST_F(CobTree, SevenDimensions) {
  DbgTypeId level = engine.item("Ca1");
  // Each pass doubles the size, from 1 byte up to 128, with two elements at every level.
  for (int d = 0; d < 7; ++d)
    level = engine.array(level, 2 * cob_type_size(level));
  CobTreeNode top;
  top.type = level;
  TreeNodeInfo node = &top;
  uint32_t offset = 0;
  for (int d = 0; d < 7; ++d) {
    uint32_t count = 0;
    uint32_t word = 0;
    ASSERT_EQ(t.DbgQueryArrayInfo(info, node, &count, &word), 20) << d;
    EXPECT_EQ(count, 2u);
    node = element(node, 2);
    ASSERT_NE(node, nullptr);
    // The second element lies one element size further on: 64, then 32, down to 1. The sum after
    // seven levels is 127, the last byte of the 128.
    offset += 64u >> d;
    EXPECT_EQ(node->offset, offset);
  }
  uint32_t count = 0;
  uint32_t word = 0;
  // After seven steps the node is the single character item, which no longer opens as a table.
  EXPECT_EQ(t.DbgQueryArrayInfo(info, node, &count, &word), 21);
}

TEST_F(CobTree, ResultTypesAndRepresentations) {
  uint16_t count = 0;
  const uint16_t *kinds = nullptr;
  const uint16_t *reps = nullptr;
  // The position and the word start with values no query should leave behind, so the checks on
  // them show that they were set.
  uint16_t position = 9;
  const char *word = "x";
  ASSERT_EQ(t.DbgQueryResultType(info, root, &count, &kinds, &reps, &position, &word), 16);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(kinds[0], 2);
  EXPECT_EQ(word, nullptr);
  TreeNodeInfo tab = member(root, 1);
  ASSERT_EQ(t.DbgQueryResultType(info, tab, &count, &kinds, &reps, &position, &word), 16);
  EXPECT_EQ(kinds[0], 3);
  TreeNodeInfo x = member(member(root, 2), 1);
  ASSERT_EQ(t.DbgQueryResultType(info, x, &count, &kinds, &reps, &position, &word), 16);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(reps[0], 6);
  EXPECT_EQ(reps[1], 1);
  EXPECT_EQ(position, 0);
  // The position is an index into the offered pair: representation 1 stands second in {6, 1}, so
  // it moves from 0 to 1. The setting lasts across later queries.
  t.DbgSetDefaultRep(1, 1);
  ASSERT_EQ(t.DbgQueryResultType(info, x, &count, &kinds, &reps, &position, &word), 16);
  EXPECT_EQ(position, 1);
  t.DbgSetDefaultRep(1, 9); // not offered: the default stays
  ASSERT_EQ(t.DbgQueryResultType(info, x, &count, &kinds, &reps, &position, &word), 16);
  EXPECT_EQ(position, 1);
  TreeNodeInfo y = member(member(root, 2), 2);
  ASSERT_EQ(t.DbgQueryResultType(info, y, &count, &kinds, &reps, &position, &word), 16);
  EXPECT_EQ(reps[0], 2);
  EXPECT_EQ(reps[1], 1);
  // Primitive pairs.
  CobTreeNode primitive;
  primitive.type = prim(0x89);
  ASSERT_EQ(t.DbgQueryResultType(info, &primitive, &count, &kinds, &reps, &position, &word), 16);
  EXPECT_EQ(reps[0], 8);
  primitive.type = prim(0xA0);
  ASSERT_EQ(t.DbgQueryResultType(info, &primitive, &count, &kinds, &reps, &position, &word), 16);
  EXPECT_EQ(reps[0], 9);
  EXPECT_EQ(reps[1], 10);
  // A file description offers text only.
  CobTreeNode file;
  file.type = engine.item("Kis");
  ASSERT_EQ(t.DbgQueryResultType(info, &file, &count, &kinds, &reps, &position, &word), 16);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(reps[0], 6);
  engine.fail[cobfake::w_context_mode] = 3;
  EXPECT_EQ(t.DbgQueryResultType(info, x, &count, &kinds, &reps, &position, &word), 17);
}

TEST_F(CobTree, TypesAndTheirRepresentations) {
  uint32_t count = 0;
  const uint32_t *list = nullptr;
  EXPECT_EQ(t.DbgQueryTypes(&count, &list, 0), 50);
  ASSERT_EQ(count, 5u);
  // The order is part of the check: 17 comes before 16.
  EXPECT_EQ(std::vector<uint32_t>(list, list + 5), (std::vector<uint32_t>{1, 2, 4, 17, 16}));
  const struct {
    uint32_t type;
    uint16_t code;
    std::vector<uint32_t> reps;
  } cases[] = {{1, 52, {6, 1}},   {2, 52, {8, 1}}, {4, 52, {9, 10}}, {16, 52, {2, 1}},
               {17, 52, {16, 9}}, {3, 53, {}},     {8, 53, {}}};
  for (const auto &c : cases) {
    EXPECT_EQ(t.DbgQueryTypeRepresentations(c.type, &count, &list), c.code) << c.type;
    // Stops the test on a wrong count, since the range built below reads that many entries from
    // the list.
    ASSERT_EQ(count, c.reps.size());
    EXPECT_NE(list, nullptr);
    EXPECT_EQ(std::vector<uint32_t>(list, list + count), c.reps) << c.type;
  }
}

TEST_F(CobTree, TextsLastUntilTheNextCallOfTheSameEntry) {
  TreeNodeInfo sub = nullptr;
  const char *name = nullptr;
  ASSERT_EQ(t.DbgQueryStructElementInfo(info, root, 2, &sub, &name), 24);
  nodes.emplace_back(sub);
  // The pointer is kept without copying the text, because its lifetime is what is under test.
  const char *full = t.DbgArrayElementFullName(nullptr, nullptr, "TAB", 3);
  TreeNodeInfo y = member(sub, 2);
  engine.poke(engine.base + 0x100 + 62, bytes_of({0x00, 0x12, 0x3C}));
  const char *value = nullptr;
  ASSERT_EQ(t.DbgFormatTreeValue(y, 2, result_, &value), 38);
  // Other entries ran since: each text is still its own.
  EXPECT_STREQ(full, "TAB(3)");
  EXPECT_STREQ(value, "001.23");
  TreeNodeInfo x = nullptr;
  const char *x_name = nullptr;
  // This calls the same entry that supplied the name of SUB, so that earlier pointer is not read
  // again; the texts from the two other entries must survive it.
  ASSERT_EQ(t.DbgQueryStructElementInfo(info, sub, 1, &x, &x_name), 24);
  nodes.emplace_back(x);
  EXPECT_STREQ(x_name, "X");
  EXPECT_STREQ(value, "001.23");
  EXPECT_STREQ(full, "TAB(3)");
}

TEST_F(CobTree, RootNeedsARecord) {
  // A non-null start value shows that the failing call itself sets the node to null.
  TreeNodeInfo node = reinterpret_cast<TreeNodeInfo>(1);
  EXPECT_EQ(t.DbgBuildRootNodeInfo(nullptr, &node), 15);
  EXPECT_EQ(node, nullptr);
  t.DbgFreeTreeNodeInfo(nullptr);
}

} // namespace
