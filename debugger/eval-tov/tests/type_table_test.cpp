// The evaluator's type table: indices from 65535 down in chunks of 20, the
// entries it frees, and the listing DEBUGTOV asks for.
#include "tov_node_builder.hpp"
#include "tov_test_support.hpp"
#include "tov_type_table.hpp"
#include "tov_types.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// A file that cannot be opened reads as empty text and raises no error, which is why the golden
// text is checked for being non-empty before it is compared.
std::string file_text(const std::string &path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

TEST(TypeTable, IndicesRunDownFrom65535) {
  TovTypeTable table;
  EXPECT_EQ(table.get(65535), nullptr);
  EXPECT_EQ(table.get(70000), nullptr) << "above 65535 lies beyond every chunk";
  TovNodeBuilder nodes(table);
  DbgTypeId first = nodes.pointer(tov::primitive(128));
  EXPECT_EQ(first.index, 65535u);
  EXPECT_EQ(static_cast<void *>(first.table), static_cast<void *>(&table));
  ASSERT_NE(table.get(65535), nullptr);
  EXPECT_EQ(tov::kind_of(tov::node_of(first)), uint32_t(type_pointer));
  EXPECT_EQ(nodes.pointer(first).index, 65534u);
  // next_index tells which index the next node will get without using it up: two pointers took
  // 65535 and 65534.
  EXPECT_EQ(table.next_index(), 65533u);
}

// Position 65535 - i: chunk (p / 20), slot (p % 20). Entries put by index land
// where get finds them, also across chunk boundaries.
TEST(TypeTable, ChunkBoundaries) {
  TovTypeTable table;
  struct Case {
    // The indices lie on both sides of the boundaries: 65516 is position 19, the last slot of
    // chunk 0, and 65515 is position 20, slot 0 of chunk 1. 65496 and 65495 do the same for chunks
    // 1 and 2. Index 1 is position 65534, which is chunk 3276, slot 14.
    uint32_t index;
  } cases[] = {{65516}, {65515}, {65535}, {65496}, {65495}, {1}};
  for (const Case &c : cases) {
    void *node = tov_allocate(sizeof(List_Type));
    static_cast<List_Type *>(node)->kind = type_list;
    // The form serves as a mark to recognise the node by. Neighbours get different marks, 3 for
    // 65516 and 2 for 65515, so an entry that lands one slot off is noticed.
    static_cast<List_Type *>(node)->form = c.index % 7;
    table.set(std::make_unique<TovTypeEntry>(node), c.index);
  }
  for (const Case &c : cases) {
    auto *entry = static_cast<Record_Holder *>(table.get(c.index));
    ASSERT_NE(entry, nullptr) << c.index;
    EXPECT_EQ(static_cast<List_Type *>(entry->record())->form, c.index % 7) << c.index;
  }
  // Both lie in chunks that exist by now, next to filled slots, so an unused slot must read as
  // null too.
  EXPECT_EQ(table.get(65514), nullptr);
  EXPECT_EQ(table.get(2), nullptr);
  table.remove(65515);
  EXPECT_EQ(table.get(65515), nullptr);
  EXPECT_NE(table.get(65516), nullptr) << "slot 19 of the first chunk stays";
  // This reaches 65515 a second time, so remove has to accept a slot that is already empty.
  for (const Case &c : cases)
    table.remove(c.index);
}

// Every element of a LIST goes with it (LeakSanitizer watches the ASan build).
TEST(TypeTable, RemovingAListFreesItsElements) {
  TovTypeTable table;
  TovNodeBuilder nodes(table);
  for (uint32_t i = 0; i < 5; ++i)
    nodes.add_member("member" + std::to_string(i), tov::primitive(130), i * 4);
  // All three lists come from the same builder, yet each has its own elements. Two can therefore
  // be removed while the third stays whole until the table goes.
  DbgTypeId names = nodes.list(1);
  DbgTypeId types = nodes.list(3);
  DbgTypeId enumerators = nodes.list(2);
  auto *list = static_cast<List_Type *>(tov::node_of(names));
  ASSERT_NE(list->first, nullptr);
  table.remove(names.index);
  table.remove(types.index);
  EXPECT_EQ(table.get(names.index), nullptr);
  EXPECT_NE(table.get(enumerators.index), nullptr);
}

// At index 0 the counter has nothing left: a node is refused, as when it
// cannot be allocated, and the counter does not wrap.
TEST(TypeTable, ExhaustedCounterRefusesNodes) {
  TovTypeTable table;
  TovNodeBuilder nodes(table);
  // Indices 65535 down to 1 make exactly 65535 nodes. Index 0 is never handed out, so the counter
  // resting at 0 means that the table is full.
  for (uint32_t i = 0; i < 65535; ++i)
    ASSERT_FALSE(tov::is_null(nodes.pointer(tov::primitive(128)))) << i;
  EXPECT_EQ(table.next_index(), 0u);
  DbgTypeId refused = nodes.class_node("Late", 4, 0, DbgTypeId(), 0);
  EXPECT_TRUE(tov::is_null(refused));
  nodes.add_member("x", tov::primitive(130), 0);
  EXPECT_TRUE(tov::is_null(nodes.list(1))) << "a refused LIST frees its elements";
  EXPECT_EQ(table.next_index(), 0u);
  // The last node that was accepted sits at index 1, and the refusals after it have not disturbed
  // it.
  EXPECT_NE(table.get(1), nullptr);
}

// The listing goes to a file name without a folder, so each test runs in a scratch folder of its
// own. TearDown unsets the variable so that tables in later tests write nothing.
class Dump : public ::testing::Test {
protected:
  void TearDown() override { unsetenv("DEBUGTOV"); }
  tovtest::Scratch_Folder folder_;
};

// One table of every kind the evaluator builds, listed at its destruction.
void build_listing_table() {
  // The listing is written when this table is destroyed on return. The builders are declared after
  // it and so are gone by then, as they hold on to the table.
  TovTypeTable table;
  TovNodeBuilder nodes(table);
  TovNodeBuilder members(table);
  members.add_member("balance", tov::primitive(137), 0);
  members.add_member("number", tov::primitive(130), 8);
  // This name and the class name of 50 letters further down are too long for a 40-character
  // column, so the listing has to deal with both short and long names.
  members.add_member("a_member_name_that_is_much_longer_than_forty_characters", tov::primitive(128),
                     12);
  DbgTypeId names = members.list(1);
  DbgTypeId types = members.list(3);
  TovNodeBuilder values(table);
  // Enumerators have a name and a value but no type, hence the null id.
  values.add_member("Red", DbgTypeId(), 1);
  values.add_member("Green", DbgTypeId(), 2);
  values.add_member("Blue", DbgTypeId(), 3);
  DbgTypeId enumerators = values.list(2);
  nodes.enumeration("Colour", enumerators, 1, 3);
  DbgTypeId long_class = nodes.class_node(std::string(50, 'L'), 24, 3, types, 10);
  DbgTypeId short_class = nodes.class_node("Short_Name", 8, 0, DbgTypeId(), 10);
  nodes.class_def(short_class);
  nodes.class_member("balance", tov::primitive(137), 16);
  nodes.base_class(long_class);
  nodes.pointer(long_class);
  nodes.array(40, short_class, {});
  nodes.structure("Account_Data", 12, 3, types, names, 6);
  // A LIST without elements, from a builder that was given none, and with a form that no other
  // list here has.
  TovNodeBuilder(table).list(7);
}

TEST_F(Dump, MatchesTheGoldenListing) {
  // Set before the table is built and still set when it is destroyed, which is when the listing is
  // made.
  setenv("DEBUGTOV", "1", 1);
  build_listing_table();
  std::string golden = file_text(std::string(std::getenv("ORX_SOURCE_DIR")) +
                                 "/debugger/eval-tov/tests/golden/types_dump.txt");
  ASSERT_FALSE(golden.empty());
  EXPECT_EQ(file_text("tov_zemb_types.out"), golden);
  // A second table appends.
  build_listing_table();
  // Every table counts down from 65535 afresh, so the second listing is the same text as the first
  // and the file is exactly the golden text twice.
  EXPECT_EQ(file_text("tov_zemb_types.out"), golden + golden);
}

TEST_F(Dump, UnsetTouchesNoFile) {
  build_listing_table();
  // The folder is new for this test, so a file found here could only come from the table just
  // destroyed.
  EXPECT_FALSE(std::filesystem::exists("tov_zemb_types.out"));
}

} // namespace
